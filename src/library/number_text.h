// Numbers given for texts, as the packages write them in messages.
#pragma once

#include <string>

namespace payout::library {

// A number as Python writes it, the shortest text that reads back to it ("2.1", "2.0", "1e+16",
// "inf", "nan"): how a number given for a text appears in messages.
std::string NumberText(double value);

}  // namespace payout::library
