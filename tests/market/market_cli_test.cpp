// market, reprice and market-batch through the real binary: outputs, exit statuses, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.h"

namespace payout {
namespace {

using testing::RunProgram;

// One row of the parameterized suite: the arguments after the program path, the bytes given as
// standard input, and the expected exit status and streams. The name becomes the test's suffix
// through the lambda at the end of the instantiation, so it may hold only letters, digits and
// underscores.
struct CliCase {
  const char* name;
  std::vector<std::string> args;
  const char* input;
  // In the cases below, 0 is success. 1 is a refused market or, in market-batch, a record error
  // after which reading goes on. 2 is a usage error or a batch error that stops reading.
  int status;
  const char* out;  // the whole of stdout, or nullptr to skip
  // Always compared, even when stdout is skipped: an empty string asserts that nothing was written
  // to stderr.
  const char* err;  // the whole of stderr
};

// Holds no state: each case runs the binary afresh in the TEST_P body.
class MarketCliTest : public ::testing::TestWithParam<CliCase> {};

// Two usage lines expected after the one-line error of each refused option of market. They must
// match the program's text byte for byte, trailing newline included.
#define MARKET_USAGE                                                \
  "Usage: payoutcalc market [OPTIONS] [NAME=]ODDS [NAME=]ODDS...\n" \
  "Payout rate, overround and hold of a market, and its fair odds by six margin methods.\n"
// market-batch's usage, with the --jobs lines. Those lines appear in the refusals of
// --header/--outcomes and of --jobs, so a change to the option text must be made here too.
#define MARKET_BATCH_USAGE                                                                  \
  "Usage: payoutcalc market-batch [OPTIONS] TARGET [FILE]\n"                                \
  "reprice for every record of a CSV file (or standard input): one market per record.\n"    \
  "The CSV dialect is batch's (payoutcalc batch --help); the header is written for empty\n" \
  "input too.\n"                                                                            \
  "  --jobs N           answer on N threads (default: the cores this process may use);\n"   \
  "                     the output, the messages and the exit status are those of --jobs 1\n"

// Runs the program under LC_ALL=C, so the child uses the C locale. That keeps the decimal point
// and system error messages such as "No such file or directory" in the form expected below.
TEST_P(MarketCliTest, ExitStatusAndStreams) {
  const CliCase& c = GetParam();
  const auto result = RunProgram(PAYOUTCALC, c.args, c.input, {"LC_ALL=C"});
  // Streams stderr on a status mismatch, since the program's message usually tells why.
  EXPECT_EQ(result.status, c.status) << result.err;
  // A null out skips stdout: the cases use it for JSON, for usage refusals, and for a batch that
  // stops partway with part of its output written.
  if (c.out != nullptr) {
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_EQ(result.err, c.err);
}

// Each CliCase becomes one test named Commands/MarketCliTest.ExitStatusAndStreams/<name>. The
// cases cover reprice tables, value errors (status 1), option errors with their usage (status 2)
// and market-batch records. In batch_record_errors_are_rows, a bad record is still an output row
// with empty values and its error, while stderr names the record and line. A record with the wrong
// field count, or an unterminated quote, ends the run with status 2.
INSTANTIATE_TEST_SUITE_P(
    Commands, MarketCliTest,
    ::testing::Values(
        CliCase{"reprice_posted_to_the_ladder",
                {"reprice", "--round", "ladder", "--mode", "target", "0.95", "H=2.10", "D=3.20",
                 "A=3.40"},
                "",
                0,
                "multiplicative at payout 0.950000 (the market's is 0.923525)\n"
                "pᵢ = πᵢ / Σ\n"
                "\n"
                "                odds    fair odds    at 0.9500  ladder, target\n"
                "H              2.100        2.274        2.160            2.18\n"
                "D              3.200        3.465        3.292            3.25\n"
                "A              3.400        3.682        3.497            3.50\n"
                "payout      0.923525     1.000000     0.950000        0.950460\n"
                "parameter             Σ/k 1.08281  Σ/k 1.05263\n"
                "iterations                      0            0\n",
                ""},
        CliCase{"reprice_fractional_in_american_out",
                {"reprice", "--method", "power", "--in", "fractional", "--out", "american",
                 "--round", "2", "0.90", "5/4", "9/4", "11/5"},
                "",
                0,
                "power at payout 0.900000 (the market's is 0.939288)\n"
                "pᵢ = πᵢ^λ, λ solved for Σpᵢ = 1\n"
                "\n"
                "                odds  fair odds  at 0.9000  grid 2dp, nearest\n"
                "1               +125    +136.49    +117.49               +117\n"
                "2               +225     +249.4    +209.36               +209\n"
                "3               +220     +243.7     +204.8               +205\n"
                "payout      0.939288   1.000000   0.900000           0.899019\n"
                "parameter             λ 1.06143  λ 1.10777\n"
                "iterations                    7         13\n",
                ""},
        CliCase{"negative_american_odds_are_values",
                {"market", "--in", "american", "--json", "-150", "+120", "+300"},
                "",
                0,
                nullptr,
                ""},
        CliCase{"odds_not_above_one",
                {"market", "2.10", "1.00", "3.40"},
                "",
                1,
                "",
                "outcome 2: decimal odds '1.00' are not above 1.\n"},
        CliCase{"not_a_number",
                {"reprice", "0.95", "2.10", "abc", "3.40"},
                "",
                1,
                "",
                "outcome 2: decimal odds 'abc' are not a number.\n"},
        CliCase{"bad_target",
                {"reprice", "x", "2.10", "3.20"},
                "",
                1,
                "",
                "target payout 'x' is not a number above 0.\n"},
        CliCase{"shin_above_one",
                {"reprice", "--method", "shin", "1.02", "2.10", "3.20", "3.40"},
                "",
                1,
                "",
                "shin undefined: Shin's model cannot give a payout above 1.\n"},
        CliCase{"converted_odds_below_one",
                {"reprice", "--method", "additive", "0.80", "1.5", "3", "5", "7", "9", "11", "13",
                 "15", "17", "19"},
                "",
                1,
                "",
                "outcome 10: additive gives odds -423.614 at payout 0.8, not above 1.\n"},
        CliCase{"empty_market",
                {"market"},
                "",
                2,
                "",
                "payoutcalc: too few arguments\n"
                "Usage: payoutcalc market [OPTIONS] [NAME=]ODDS [NAME=]ODDS...\n"
                "Payout rate, overround and hold of a market, and its fair odds by six margin "
                "methods.\n"},
        CliCase{"unknown_method",
                {"reprice", "--method", "magic", "0.9", "2", "2"},
                "",
                2,
                nullptr,
                "payoutcalc: bad value for --method: 'magic'\n"
                "Usage: payoutcalc reprice [OPTIONS] TARGET [NAME=]ODDS [NAME=]ODDS...\n"
                "The odds at the TARGET payout rate under one method's margin, optionally "
                "rounded.\n"},
        CliCase{"option_of_another_command",
                {"market", "--round", "2", "2.0", "2.0"},
                "",
                2,
                nullptr,
                "payoutcalc: unknown option: --round\n"
                "Usage: payoutcalc market [OPTIONS] [NAME=]ODDS [NAME=]ODDS...\n"
                "Payout rate, overround and hold of a market, and its fair odds by six margin "
                "methods.\n"},
        // The options: values inline or next, flags without, each refusal with its usage.
        CliCase{"flag_given_a_value",
                {"market", "--json=yes", "2", "2"},
                "",
                2,
                "",
                "payoutcalc: --json takes no value\n" MARKET_USAGE},
        CliCase{"value_missing_at_the_end",
                {"market", "2", "2", "--decimals"},
                "",
                2,
                "",
                "payoutcalc: missing value for --decimals\n" MARKET_USAGE},
        CliCase{"count_out_of_range",
                {"market", "--decimals", "19", "2", "2"},
                "",
                2,
                "",
                "payoutcalc: bad value for --decimals: '19'\n" MARKET_USAGE},
        CliCase{"values_inline_and_after_double_dash",
                {"market-batch", "--outcomes=2", "--jobs=1", "--round=2", "--", "0.95"},
                "1.90,1.90\n",
                0,
                "payout,odds1,odds2,new_payout,error\n0.950000,1.90,1.90,0.950000,\n",
                ""},
        CliCase{"header_and_outcomes_exclude_each_other",
                {"market-batch", "--header", "--outcomes", "2", "0.95"},
                "",
                2,
                "",
                "payoutcalc: --header and --outcomes exclude each other\n" MARKET_BATCH_USAGE},
        CliCase{
            "jobs_refused_by_its_own_rule",
            {"market-batch", "0.95", "--jobs", "00001"},
            "",
            2,
            "",
            "payoutcalc: --jobs takes a whole number from 1 to 1024: 00001\n" MARKET_BATCH_USAGE},
        CliCase{"jobs_of_another_command",
                {"reprice", "--jobs", "2", "0.95", "2", "2"},
                "",
                2,
                "",
                "payoutcalc: unknown option: --jobs\n"
                "Usage: payoutcalc reprice [OPTIONS] TARGET [NAME=]ODDS [NAME=]ODDS...\n"
                "The odds at the TARGET payout rate under one method's margin, optionally "
                "rounded.\n"},
        CliCase{"batch_with_header_and_keys",
                {"market-batch", "--header", "--id", "--round", "2", "0.95"},
                "match,home,draw,away\n"
                "m1,2.10,3.20,3.40\n"
                "\"m,2\",1.80,3.60,4.50\r\n"
                "\n"
                "m3,2.50,3.30,2.90\n",
                0,
                "match,payout,home,draw,away,new_payout,error\n"
                "m1,0.923525,2.16,3.29,3.50,0.950003,\n"
                "\"m,2\",0.947368,1.81,3.61,4.51,0.951272,\n"
                "m3,0.954328,2.49,3.29,2.89,0.950951,\n",
                ""},
        CliCase{"batch_counts_columns",
                {"market-batch", "--outcomes", "2", "--method", "shin", "0.95"},
                "1.90,1.90\n1.50,2.50\n",
                0,
                "payout,odds1,odds2,new_payout,error\n"
                "0.950000,1.900,1.900,0.950000,\n"
                "0.937500,1.516,2.545,0.950000,\n",
                ""},
        CliCase{"batch_record_errors_are_rows",
                {"market-batch", "0.95"},
                "2.10,3.20,3.40\n2.10,x,3.40\n2.10,3.20,0.99\n",
                1,
                "payout,odds1,odds2,odds3,new_payout,error\n"
                "0.923525,2.160,3.292,3.497,0.950000,\n"
                ",,,,,outcome 2: decimal odds 'x' are not a number\n"
                ",,,,,outcome 3: decimal odds '0.99' are not above 1\n",
                "payoutcalc: market-batch: record 2 (line 2): outcome 2: decimal odds 'x' are "
                "not a number\n"
                "payoutcalc: market-batch: record 3 (line 3): outcome 3: decimal odds '0.99' are "
                "not above 1\n"},
        CliCase{"batch_mismatched_columns",
                {"market-batch", "0.95"},
                "2.10,3.20,3.40\n2.10,3.20\n2.10,3.20,3.40\n",
                2,
                "payout,odds1,odds2,odds3,new_payout,error\n"
                "0.923525,2.160,3.292,3.497,0.950000,\n",
                "payoutcalc: market-batch: record 2 (line 2): 2 fields, expected 3\n"},
        CliCase{"batch_unterminated_quote",
                {"market-batch", "0.95"},
                "2.10,3.20,3.40\n\"2.10,3.20,3.40\n",
                2,
                nullptr,
                "payoutcalc: market-batch: line 2: unterminated quoted field\n"},
        CliCase{"batch_missing_file",
                {"market-batch", "0.95", "/nonexistent/markets.csv"},
                "",
                2,
                "",
                "payoutcalc: market-batch: cannot open /nonexistent/markets.csv: No such file or "
                "directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Odds 2.10, 4.00 and 4.50 give a booksum of 0.476190 + 0.25 + 0.222222 = 0.948413. So 1/Σ is
// 1.054393, above 1, and the sure gain is 1 − 0.948413 = 0.051587. The same booksum below 1 is why
// one method is reported undefined.
TEST(MarketCli, AnalysisShowsEveryMethodAndTheSureGain) {
  const auto result = RunProgram(PAYOUTCALC, {"market", "2.10", "4.00", "4.50"}, "", {"LC_ALL=C"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Fragments, not the whole output: the payout line, the sure gain, outcome 1's row across the
  // methods with a dash for the one that has no value, and the line giving the reason.
  for (const char* line :
       {"payout     1/Σ          1.054393  (105.44%)\n", "  sure gain    0.051587\n",
        "  1            2.100           1.992         2.027       2.026          –       2.012  "
        "         2.035\n",
        "                undefined: Shin's model needs a booksum of at least 1 (z >= 0)\n"}) {
    // On a miss, prints the fragment sought and the whole stdout.
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
  }
}

// Memory stays bounded: a record without end (here one unterminated quote) is refused.
TEST(MarketCli, BatchRefusesARecordOverOneMebibyte) {
  // One good record, then an opening quote and 2^20 = 1048576 digits with no closing quote or
  // newline. Record 2 thus reaches 1048577 bytes and passes the limit before it could end.
  const std::string input = "2.10,3.20,3.40\n\"" + std::string(std::size_t{1} << 20, '1');
  const auto result = RunProgram(PAYOUTCALC, {"market-batch", "0.95"}, input, {"LC_ALL=C"});
  // Status 2, as for any reading error that stops the batch.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "payoutcalc: market-batch: line 2: the record is longer than 1048576 bytes\n");
}

// 2000 records of ten outcomes each behind an id column. The output must keep exactly one line per
// record, however many outcomes a market has.
TEST(MarketCli, BatchIsOneRecordPerMarketForAnyWidth) {
  std::string input = "id,a,b,c,d,e,f,g,h,i,j\n";
  std::string expected_first;
  for (int i = 0; i < 2000; ++i) {
    input += "r" + std::to_string(i) + ",1.5,3,5,7,9,11,13,15,17,19\n";
  }
  // --header reads the first line as column names. --id keeps the first column as each record's
  // key, written before the payout.
  const auto result =
      RunProgram(PAYOUTCALC, {"market-batch", "--header", "--id", "--method", "odds-ratio", "0.80"},
                 input, {"LC_ALL=C"});
  EXPECT_EQ(result.status, 0) << result.err;
  // 2001 newlines: one header plus 2000 records. A dropped record or one split over lines would
  // change the count.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2001);
  // The output header is the input's with payout inserted after the key and new_payout and error
  // appended.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "id,payout,a,b,c,d,e,f,g,h,i,j,new_payout,error");
  // The last record's line is present and ends with a newline, so the output is not cut short
  // after the final record.
  EXPECT_EQ(result.out.substr(result.out.rfind("r1999,")).back(), '\n');
}

// JSON stays valid UTF-8 whatever the names hold: a byte outside a well-formed sequence is
// U+FFFD, a well-formed character stays as it is.
TEST(MarketCli, JsonReplacesInvalidUtf8) {
#ifdef PAYOUT_UNDER_TEST_IS_WINDOWS
  // The check needs raw invalid bytes in argv, which this platform cannot deliver.
  GTEST_SKIP() << "Windows arguments are UTF-16: a Windows program is never given these bytes";
#endif
  // Three names, with odds 2, 3 and 4. The first is a lone 0xff byte. The second is the pair 0xc0
  // 0xaf, which is no well-formed UTF-8 sequence since 0xc0 never begins one. The third is a
  // well-formed three-byte sequence followed by a lead byte 0xe8 with nothing after it.
  const auto result =
      RunProgram(PAYOUTCALC, {"market", "--json", "\xff=2", "\xc0\xaf=3", "\xe8\x83\x9c\xe8=4"}, "",
                 {"LC_ALL=C"});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* name : {"{\"name\": \"\\ufffd\",", "{\"name\": \"\\ufffd\\ufffd\",",
                           "{\"name\": \"\xe8\x83\x9c\\ufffd\","}) {
    EXPECT_NE(result.out.find(name), std::string::npos) << name;
  }
  // No raw 0xff reaches the output.
  EXPECT_EQ(result.out.find('\xff'), std::string::npos);
}

// The significant digits of the program's market numbers, read from its JSON for 1/3: 21 for the
// x87 format (x86-64), 36 for binary128 (aarch64). The program may be another processor's.
std::size_t MarketDigitsOfProgram() {
  // In a market of 3 and 3, each implied probability is 1/3, so every digit after "0." is
  // significant and their count is the precision of the program's number format.
  const auto result = RunProgram(PAYOUTCALC, {"market", "--json", "3", "3"}, "", {"LC_ALL=C"});
  const std::string key = "\"implied\": 0.";
  const std::size_t start = result.out.find(key);
  // A missing key gives 0, which the caller's ASSERT then rejects.
  if (start == std::string::npos) return 0;
  const std::size_t digits = start + key.size();
  // Counts the digits from just after "0." up to the first non-digit.
  return result.out.find_first_not_of("0123456789", digits) - digits;
}

// Tables write odds of 10^15 and more in the general form, so that no column is pushed off the
// screen; JSON keeps every digit (issue 17).
TEST(MarketCli, LongOddsInTheGeneralFormAndWholeInJson) {
  // The string "1" followed by 100 zeros, that is odds of 10^100.
  const std::string huge = "1" + std::string(100, '0');
  const auto table = RunProgram(PAYOUTCALC, {"market", "2", huge}, "", {"LC_ALL=C"});
  EXPECT_EQ(table.status, 0) << table.err;
  // With odds 2 and 10^100 the booksum is about 0.5, so the long shot's fair odds are 10^100 × 0.5
  // = 5E99. Both odds are written in E form, and outcome 2's row continues with 4.000.
  EXPECT_NE(table.out.find("\n  2            1E100            5E99     4.000"), std::string::npos)
      << table.out;
  // The widest line in characters; end reaches npos on the last line, and substr then takes the
  // rest.
  std::size_t widest = 0;
  for (std::size_t start = 0, end; start < table.out.size(); start = end + 1) {
    end = table.out.find('\n', start);
    // Characters, not bytes: a continuation byte of UTF-8 adds none.
    const auto line = table.out.substr(start, end - start);
    // Counts every byte that is not a 10xxxxxx continuation byte, so a multibyte character such as
    // the dash counts once.
    widest = std::max<std::size_t>(
        widest, std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  }
  // Every table line stays under 125 characters.
  EXPECT_LT(widest, 125U) << table.out;
  const auto json = RunProgram(PAYOUTCALC, {"market", "--json", "2", huge}, "", {"LC_ALL=C"});
  EXPECT_EQ(json.status, 0) << json.err;
  // The long shot's odds as held (the format's nearest to 1e100), with every digit.
  const std::size_t digits = MarketDigitsOfProgram();
  // Only the two precisions named above have an expected value.
  ASSERT_TRUE(digits == 21 || digits == 36) << digits;
  // 1e100 as the program's format holds it, written with all 21 or 36 significant digits.
  EXPECT_NE(json.out.find(digits == 21 ? "\"odds\": 9.99999999999999999967e+99,"
                                       : "\"odds\": 9.99999999999999999999999999999999963e+99,"),
            std::string::npos)
      << json.out;
}

// A cell that the output format cannot hold is "–", named under the table; the rest of the
// table stands and the command succeeds (issue 17: one method's fair odds of about 1e17 had no
// fraction and cost the whole table).
TEST(MarketCli, ACellTheFormatCannotHoldLeavesTheRestOfTheTable) {
  // Odds 1.50, 1.999, 1.01, 3.00 and 1.005 asked for in fractional form. Some methods give fair
  // odds too close to 1 for a fraction with a denominator at most 10^15.
  const std::vector<std::string> market{"market", "--out", "fractional", "1.50",
                                        "1.999",  "1.01",  "3.00",       "1.005"};
  const auto table = RunProgram(PAYOUTCALC, market, "", {"LC_ALL=C"});
  // Unwritable cells do not fail the command: status 0 and an empty stderr.
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.err, "");
  // Outcome 1's row has one dash, outcome 3's row is complete, and notes below the table name
  // outcome and method with the value and why it cannot be written. The table's next section
  // follows the notes.
  for (const char* part :
       {"  1              1/2        4190/991    3927/802          –    1829/366   20627/278  ",
        "  3            1/100        2243/890     109/106    848/525    1247/657     555/374  ",
        // The value with every digit the format holds: as many as x87's or binary128's.
        "\n– 1, power: odds 10306667368640", "\n– 2, power: odds 1", "\n– 4, power: odds 1",
        " cannot be written as fractional: above 10^15/1\nmultiplicative  "}) {
    EXPECT_NE(table.out.find(part), std::string::npos) << part << "\n" << table.out;
  }

  // The option goes in at position 1, right after the command name.
  std::vector<std::string> json_args = market;
  json_args.insert(json_args.begin() + 1, "--json");
  const auto json = RunProgram(PAYOUTCALC, json_args, "", {"LC_ALL=C"});
  EXPECT_EQ(json.status, 0) << json.err;
  // fair_odds_text keeps one entry per outcome, with null where a cell cannot be written, and a
  // parallel list of reasons.
  EXPECT_NE(json.out.find("\"fair_odds_text\": [null, null, \"848/525\", null, \"525/848\"], "
                          "\"fair_odds_text_reasons\": [\"odds 10306667368640"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"fair_odds_text\": [\"1829/366\", "), std::string::npos);

  // reprice: the market's, the fair and the new odds of a long shot have no fraction.
  const auto reprice = RunProgram(
      PAYOUTCALC, {"reprice", "--out", "fractional", "0.95", "1.5", "3", "10000000000000000000"},
      "", {"LC_ALL=C"});
  // Odds 1.5, 3 and 10^19 sum to about 1, so the market's payout is 1.000000. At 0.95, outcome 1's
  // odds become 1.5 × 0.95 = 1.425, written as the profit fraction 0.425 = 17/40.
  EXPECT_EQ(reprice.status, 0);
  EXPECT_EQ(reprice.err, "");
  // Outcome 3's three odds cells are dashes with a note for each, while outcome 1's fractions and
  // the payout row stand.
  for (const char* part :
       {"\n1                1/2        1/2        17/40\n",
        "\n3                  –          –  "
        "          –\n",
        "\npayout      1.000000   1.000000     0.950000\n", "\n– 3, odds: odds 1",
        "\n– 3, fair odds: odds ", "\n– 3, at 0.9500: odds 9"}) {
    EXPECT_NE(reprice.out.find(part), std::string::npos) << part << "\n" << reprice.out;
  }
  // Never a wrapped integer in place of the fraction.
  EXPECT_EQ(reprice.out.find("-9223372036854775808"), std::string::npos);
  // Same run in JSON: text and reason come in pairs, with one of the two null.
  const auto reprice_json = RunProgram(
      PAYOUTCALC,
      {"reprice", "--json", "--out", "fractional", "0.95", "1.5", "3", "10000000000000000000"}, "",
      {"LC_ALL=C"});
  EXPECT_EQ(reprice_json.status, 0) << reprice_json.err;
  // Outcome 1's new odds have a text and a null reason.
  EXPECT_NE(reprice_json.out.find("\"odds_at_target_text\": \"17/40\", "
                                  "\"odds_at_target_text_reason\": null"),
            std::string::npos)
      << reprice_json.out;
  // Outcome 3's new odds have a null text and a reason starting with the value.
  EXPECT_NE(reprice_json.out.find("\"odds_at_target_text\": null, "
                                  "\"odds_at_target_text_reason\": \"odds 9"),
            std::string::npos)
      << reprice_json.out;

  // market-batch: the field stays empty, the error field names it, the record's other fields
  // and the next records stand, with one thread or several.
  for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
    // Run once with one thread and once with two: the bytes expected are the same either way.
    const auto batch = RunProgram(PAYOUTCALC, {"market-batch", jobs, "--out", "fractional", "0.95"},
                                  "1.5,3,10000000000000000000\n2.10,3.20,3.40\n", {"LC_ALL=C"});
    // Status 0: a cell that cannot be written empties only that field and is not a record error.
    EXPECT_EQ(batch.status, 0) << jobs;
    EXPECT_EQ(batch.err, "") << jobs;
    // Output before the reason: payout 1.000000, then 1.425 as 17/40 and 3 × 0.95 = 2.85 as 37/20,
    // an empty third cell and new_payout 0.950000. The error field starts with the reason.
    EXPECT_EQ(batch.out.substr(0, batch.out.find("outcome 3: odds 9")),
              "payout,odds1,odds2,odds3,new_payout,error\n1.000000,17/40,37/20,,0.950000,")
        << jobs;
    // The next record, 2.10, 3.20, 3.40 with payout 0.923525, is answered in full after the
    // reason's line ends.
    EXPECT_NE(batch.out.find(" cannot be written as fractional: above 10^15/1\n"
                             "0.923525,688/593,1359/593,1481/593,0.950000,\n"),
              std::string::npos)
        << jobs << "\n"
        << batch.out;
  }
}

// A price that rounds to zero at the decimals asked shows its sign and size (issue 17: Malay
// -0.00043 was written 0.000 or -0.000).
TEST(MarketCli, TinyPricesKeepTheirSign) {
  // Each case gives arguments and a row fragment that must appear in the table.
  const struct {
    std::vector<std::string> args;
    const char* row;
  } cases[] = {
      {{"market", "--out", "malay", "1.5", "2317.5", "3"},
       "\n  2          -0.0004         -0.0004        -0.0003    -0.0004        -0.0003     "
       "-0.0004         -0.0003\n"},
      {{"market", "--out", "hongkong", "1.25", "1.0004"},
       "\n  2           0.0004           0.800 "},
      {{"market", "--out", "malay", "--decimals", "0", "1.4", "3.5"}, "\n  1              0.4 "},
  };
  // In Malay form, decimal odds 2317.5 are −1/2316.5 ≈ −0.000432, written −0.0004 with an extra
  // decimal rather than as a zero. With --decimals 0, 1.4 is still shown as 0.4.
  for (const auto& c : cases) {
    const auto result = RunProgram(PAYOUTCALC, c.args, "", {"LC_ALL=C"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(c.row), std::string::npos) << c.row << "\n" << result.out;
    // The spaces on both sides match only a cell that is exactly a rounded zero, not −0.0004.
    EXPECT_EQ(result.out.find(" 0.000 "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("-0.000 "), std::string::npos) << result.out;
  }
}

// market-batch reads the odds it writes, the general form of long odds included: its output fed
// back in is a market at the target (to the payout's six decimals, so with nine of the odds).
TEST(MarketCli, BatchReadsBackItsOwnCells) {
  // Each record has a long shot (1E20, about 4.3E81, 1E15), so some output odds come back in the
  // general form.
  const std::string input = "1.9,2.1,1E20\n1.5,3.3,4.33680868994202E81\n2.5,1.8,1E15\n";
  for (const char* method : {"multiplicative", "power", "odds-ratio"}) {
    // Nine decimals of odds, so the read-back payout is still 0.950000 at six decimals.
    const auto first =
        RunProgram(PAYOUTCALC, {"market-batch", "--decimals", "9", "--method", method, "0.95"},
                   input, {"LC_ALL=C"});
    // ASSERT, since the second run needs the first run's output.
    ASSERT_EQ(first.status, 0) << first.err;
    // At least one cell in E form, or the read-back of that form goes untested.
    ASSERT_NE(first.out.find('E'), std::string::npos) << first.out;  // a cell in the general form
    // The odds cells of each line, between the payout and the new payout.
    std::string cells;
    // Skips the header, then takes each line's text between the payout and the new payout. The
    // line ends in the empty error field's comma, so rfind from size−2 finds the comma before
    // new_payout. For example, "0.923525,2.1,3.2,3.4,0.950000," gives "2.1,3.2,3.4".
    for (std::size_t start = first.out.find('\n') + 1; start < first.out.size();) {
      const std::size_t end = first.out.find('\n', start);
      const std::string line = first.out.substr(start, end - start);
      const std::size_t from = line.find(',') + 1;
      cells += line.substr(from, line.rfind(',', line.size() - 2) - from) + "\n";
      start = end + 1;
    }
    const auto second =
        RunProgram(PAYOUTCALC, {"market-batch", "--decimals", "9", "--method", method, "0.95"},
                   cells, {"LC_ALL=C"});
    ASSERT_EQ(second.status, 0) << method << ": " << second.err;
    std::size_t answered = 0;
    // Counts the rows whose payout is 0.950000. Each data row follows a newline, and the header's
    // first field is not a number.
    for (std::size_t at = second.out.find("\n0.950000,"); at != std::string::npos;
         at = second.out.find("\n0.950000,", at + 1)) {
      ++answered;
    }
    // All three records, read back, are markets already at the target.
    EXPECT_EQ(answered, 3U) << method << ": " << cells << second.out;
  }
}

// A NUL in a field is kept in the record's error and shown as \x00 on the terminal.
TEST(MarketCli, BatchMessagesKeepEveryByte) {
  // The 13-byte length keeps the NUL, where a plain char* constructor would stop at it.
  const auto result = RunProgram(PAYOUTCALC, {"market-batch", "0.95"},
                                 std::string("2\0.1,3.2,3.4\n", 13), {"LC_ALL=C"});
  // Status 1: a record error, so reading went on to the end.
  EXPECT_EQ(result.status, 1);
  // On stderr the NUL is escaped as \x00.
  EXPECT_EQ(result.err,
            "payoutcalc: market-batch: record 1 (line 1): outcome 1: decimal odds '2\\x00.1' are "
            "not a number\n");
  // sizeof − 1 keeps the NUL and drops the terminator: the error field on stdout holds the raw
  // byte.
  const char kError[] = "decimal odds '2\0.1' are not a number\n";
  EXPECT_NE(result.out.find(std::string(kError, sizeof kError - 1)), std::string::npos);
}

// A record wider than any market is refused before its fields are looked at.
TEST(MarketCli, BatchRefusesMoreOutcomesThanAMarketHolds) {
  // 100001 copies of "2," and a final "2" make 100002 fields, two more than the limit of 100000.
  std::string input;
  for (int i = 0; i < 100001; ++i) input += "2,";
  input += "2\n";
  const auto result = RunProgram(PAYOUTCALC, {"market-batch", "0.95"}, input, {"LC_ALL=C"});
  // Status 2: a too-wide record stops the batch like a wrong field count.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "payoutcalc: market-batch: record 1 (line 1): 100002 fields: a market has at most "
            "100000 outcomes\n");
}

}  // namespace
}  // namespace payout
