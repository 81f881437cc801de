#include "platform/error_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/application.h"
#include "rules/error_text.h"

namespace payout::platform {
namespace {

constexpr std::size_t kMaxCaptionBytes = 255;

class MessageBoxDisplay final : public ErrorDisplay {
 public:
  void Show(const QString& caption, const QString& text) override {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  }
};

ErrorDisplay* g_display = nullptr;

ErrorDisplay& CurrentDisplay() {
  static MessageBoxDisplay real;
  return g_display ? *g_display : real;
}

// Ends a drag or a half-done click, as a cancel-mode message would.
void CancelMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (button->isDown()) button->setDown(false);
    }
  }
}

std::string ApplicationTitle() {
  if (auto* app = Application::Instance()) return app->Title();
  return QGuiApplication::applicationDisplayName().toStdString();
}

}  // namespace

void SetErrorDisplay(ErrorDisplay* display) noexcept { g_display = display; }

QString ErrorBoxCaption(const std::string& title) {
  std::size_t size = std::min(title.size(), kMaxCaptionBytes);
  // Never cut a UTF-8 sequence in two: step back over continuation bytes.
  if (size < title.size()) {
    while (size > 0 && (static_cast<unsigned char>(title[size]) & 0xC0) == 0x80) --size;
  }
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(size));
}

void ShowErrorBox(std::string_view message) {
  CancelMouseCapture();
  const std::string text = ErrorBoxText(message);
  const QPointer<QWidget> window = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  CurrentDisplay().Show(ErrorBoxCaption(ApplicationTitle()),
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (window) window->activateWindow();
  // The same control again, so no AutoSelect: the box's text and selection stay as they were.
  if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace payout::platform
