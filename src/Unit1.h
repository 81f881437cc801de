// The main window: its layout, its controls and the handlers that bind them to the commands and
// the odds key filter.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/form.h"

namespace payout {

// The application title; the window's caption is the same text.
extern const char kApplicationTitle[];

class TForm1 final : public platform::MainForm {
 public:
  TForm1();

  platform::Form& Window() override { return *window_; }

 private:
  std::unique_ptr<platform::Form> window_;

 public:
  // The controls, in creation order; owned by the window.
  platform::Label* Label1;
  platform::Label* Label2;
  platform::Label* Label3;
  platform::Label* Label4;
  platform::Label* Label5;
  platform::Label* Label6;
  platform::Label* Label7;
  platform::Label* Label8;
  platform::Label* Label9;
  platform::Edit* Edit1;
  platform::Edit* Edit2;
  platform::Edit* Edit3;
  platform::Edit* Edit4;
  platform::Button* Button1;
  platform::Edit* Edit5;
  platform::Button* Button2;
  platform::Edit* Edit6;
  platform::Edit* Edit7;
  platform::Edit* Edit8;

  // The payout rate of Edit1..Edit3 into Edit4.
  void Button1Click(platform::Control* sender);
  // The odds of Edit1..Edit3 at the target rate of Edit5 into Edit6..Edit8.
  void Button2Click(platform::Control* sender);
  // The odds boxes take digits, one decimal separator, Backspace and Enter; Enter walks on
  // towards Button1.
  void Edit1KeyPress(platform::Control* sender, std::uint8_t& key);
  void Edit2KeyPress(platform::Control* sender, std::uint8_t& key);
  void Edit3KeyPress(platform::Control* sender, std::uint8_t& key);
};

}  // namespace payout
