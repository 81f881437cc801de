// The names of methods, grids, rounding modes, odds formats and statuses: what the terminal, the
// packages and the market page take and write.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "market/margin.h"
#include "market/names.h"
#include "market/odds_format.h"
#include "market/rounding.h"

namespace payout::market {
namespace {

// Every row's name reads back as its own value (so no two rows share a name), and texts next to
// a name (another case, a prefix, a blank more, nothing) read as no value at all.
template <class Row, std::size_t N>
void ExpectNamesReadBack(const std::array<Row, N>& rows) {
  for (const Row& row : rows) {
    const std::string name(NameOf(rows, row.value));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(ValueOf(rows, name), row.value) << name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& near :
         {upper, name + " ", " " + name, name.substr(0, name.size() - 1)}) {
      if (near != name) {
        EXPECT_FALSE(ValueOf(rows, near).has_value()) << "'" << near << "'";
      }
    }
  }
  EXPECT_FALSE(ValueOf(rows, "").has_value());
}

TEST(Names, EveryTableReadsItsOwnNamesBackAndNothingNearThem) {
  ExpectNamesReadBack(MethodTable());
  ExpectNamesReadBack(kGrids);
  ExpectNamesReadBack(kRoundingModes);
  ExpectNamesReadBack(kOddsFormats);
  ExpectNamesReadBack(kStatuses);
}

}  // namespace
}  // namespace payout::market
