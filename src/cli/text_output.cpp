#include "cli/text_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace payout::cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // The input must not be empty, since byte(0) is read; JsonString only calls this at an existing
  // byte of 0x80 or above.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F 80 is refused because its second byte is below A0; E0 A0 80 gives 3.
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size is checked first, so a sequence cut short by the end of the text gives 0, not a read
  // past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

std::string Table::Text() const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    // A single-cell title row sets no width and gets no padding (pad 0 below), so it may be wider
    // than the table.
    if (row.size() < 2) continue;
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  std::string text;
  for (const auto& row : rows_) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // No underflow: every multi-cell row fed widths[i], so widths[i] >= Width(row[i]).
      const std::size_t pad = row.size() < 2 ? 0 : widths[i] - Width(row[i]);
      // With widths {4, 3} and the row {"ab", "7"}, "ab" is padded to "ab  ", then 2 + 2 spaces
      // and "7" give "ab      7".
      if (i < left_columns_) {
        if (i > 0) line.append(2, ' ');
        line += row[i];
        line.append(pad, ' ');
      } else {
        line.append(pad + 2, ' ');
        line += row[i];
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += '\n';
  }
  return text;
}

std::string JsonNumber(market::Real value) {
  // JSON has no NaN or infinity, so they become null.
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", market::kRealDigits, value);
  return text;
}

// Control bytes escaped; a byte that is not part of well-formed UTF-8 becomes U+FFFD, so the
// output is always valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else if (u >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      // A bad lead byte, or a bad or missing continuation byte, consumes only the one byte, and
      // the scan resumes at the next.
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      // `i` has already advanced, so this skips the shared ++i.
      continue;
    } else {
      out += c;
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace payout::cli
