#include "platform/qt/error_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/error_caption.h"
#include "platform/qt/application.h"
#include "rules/error_text.h"

namespace payout::platform {
namespace qt {
namespace {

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
  return QString::fromStdString(platform::ErrorBoxCaption(title));
}

}  // namespace qt

void ShowErrorBox(std::string_view message) {
  using namespace qt;
  CancelMouseCapture();
  const std::string text = ErrorBoxText(message);
  const QPointer<QWidget> window = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  CurrentDisplay().Show(qt::ErrorBoxCaption(ApplicationTitle()),
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (window) window->activateWindow();
  // The same control again, so no AutoSelect: the box's text and selection stay as they were.
  if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace payout::platform
