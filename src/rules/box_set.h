// The eight box texts of the window, the only state the commands work on.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace payout {

enum class Box { kEdit1, kEdit2, kEdit3, kEdit4, kEdit5, kEdit6, kEdit7, kEdit8 };

inline constexpr int kBoxCount = 8;

// "Edit1" ... "Edit8".
std::string_view BoxName(Box box) noexcept;

// The texts of Edit1..Edit8, read and written by box name. A box text is an 8-bit string; the
// window keeps them as UTF-8. Every read is a new read.
class BoxSet {
 public:
  virtual ~BoxSet() = default;
  virtual std::string Read(Box box) const = 0;
  virtual void Write(Box box, std::string_view text) = 0;
};

// The initial text of Edit5, the target payout rate; also the terminal's default target. An
// array, so the window's layout table can hold it as its text.
inline constexpr char kInitialTargetText[] = "0.895";

// A box set without a window: every text empty but Edit5, which holds "0.895".
class TextBoxSet final : public BoxSet {
 public:
  TextBoxSet();
  std::string Read(Box box) const override;
  void Write(Box box, std::string_view text) override;
  // Without a copy, for callers that only look.
  const std::string& Text(Box box) const noexcept;
  // Back to the initial texts, keeping the buffers.
  void Reset();

 private:
  std::array<std::string, kBoxCount> texts_;
};

}  // namespace payout
