// The compute and convert commands over arbitrary box texts: only the error kinds they may
// raise, only the boxes they may write, all or none of the converted odds, and the unit clean
// for the next command after any outcome.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "numtext/number_format.h"
#include "rules/commands.h"

namespace {

using payout::Box;
using payout::fuzz::Check;
using Texts = std::array<std::string, payout::kBoxCount>;

Texts Snapshot(const payout::TextBoxSet& boxes) {
  Texts texts;
  for (int i = 0; i < payout::kBoxCount; ++i) texts[i] = boxes.Text(static_cast<Box>(i));
  return texts;
}

bool SameExcept(const Texts& a, const Texts& b, std::initializer_list<int> written) {
  for (int i = 0; i < payout::kBoxCount; ++i) {
    bool may_change = false;
    for (const int w : written) may_change = may_change || w == i;
    if (!may_change && a[i] != b[i]) return false;
  }
  return true;
}

// Runs one command; true when it raised an error, after checking the error's kind.
template <class Command>
bool Raised(Command command, std::string_view input) {
  try {
    command();
    return false;
  } catch (const payout::EConvertError& error) {
    const std::string& m = error.Message();
    Check(
        m.size() >= 2 && m.front() == '\'' && m.ends_with("' is not a valid floating point value"),
        "a conversion error quotes a text", input);
  } catch (const payout::EZeroDivide&) {
  } catch (const payout::EInvalidOp&) {
  } catch (const payout::EOverflow&) {
  } catch (...) {
    Check(false, "only the error kinds of the commands", input);
  }
  return true;
}

}  // namespace

// The input: a byte choosing the separator, then the eight box texts split at zero bytes;
// missing texts keep their initial ones.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  payout::InitFloatEnvironment();
  payout::SetNumberFormat({(data[0] & 1) ? ',' : '.'});
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  payout::TextBoxSet boxes;
  std::string_view rest = input.substr(1);
  for (int i = 0; i < payout::kBoxCount && !rest.empty(); ++i) {
    const std::size_t end = rest.find('\0');
    boxes.Write(static_cast<Box>(i), rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  const Texts before = Snapshot(boxes);
  payout::ComputeOutcome refused;
  const bool compute_failed = Raised([&] { refused = payout::RunCompute(boxes); }, input);
  const Texts computed = Snapshot(boxes);
#if PAYOUT_EXTENDED_X87
  Check(payout::fuzz::UnitIsClean() || !compute_failed, "an error leaves the unit clean", input);
#endif
  if (compute_failed || refused) {
    Check(computed == before, "a failed or refused compute changes no box", input);
  } else {
    Check(SameExcept(before, computed, {3}), "compute writes only Edit4", input);
  }

  const bool convert_failed = Raised([&] { payout::RunConvert(boxes); }, input);
  const Texts converted = Snapshot(boxes);
  if (convert_failed) {
#if PAYOUT_EXTENDED_X87
    Check(payout::fuzz::UnitIsClean(), "an error leaves the unit clean", input);
#endif
    Check(converted == computed, "a failed convert changes no box", input);
  } else {
    Check(SameExcept(computed, converted, {5, 6, 7}), "convert writes only Edit6 to Edit8", input);
  }

  // After anything, the next command computes normally.
  payout::ClearFloatFlags();
  boxes.Reset();
  boxes.Write(Box::kEdit1, "2.10");
  boxes.Write(Box::kEdit2, "3.20");
  boxes.Write(Box::kEdit3, "3.40");
  payout::SetNumberFormat({'.'});
  payout::RunCompute(boxes);
  Check(boxes.Text(Box::kEdit4) == "0.9235", "the next command computes normally", input);
  return 0;
}
