// The caption of an error box.
#pragma once

#include <string>
#include <string_view>

namespace payout::platform {

// The title cut to at most 255 bytes, on a UTF-8 character boundary.
//   300 x "a" -> 255 x "a"; 254 x "a" + "赔" (3 bytes) -> 254 x "a".
std::string ErrorBoxCaption(std::string_view title);

}  // namespace payout::platform
