#include "platform/error_caption.h"

#include <algorithm>

namespace payout::platform {
namespace {
constexpr std::size_t kMaxCaptionBytes = 255;
}

std::string ErrorBoxCaption(std::string_view title) {
  std::size_t size = std::min(title.size(), kMaxCaptionBytes);
  // Never cut a UTF-8 sequence in two: step back over continuation bytes.
  if (size < title.size()) {
    while (size > 0 && (static_cast<unsigned char>(title[size]) & 0xC0) == 0x80) --size;
  }
  return std::string(title.substr(0, size));
}

}  // namespace payout::platform
