#include "platform/qt/error_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "platform/error_box.h"
#include "platform/qt/application.h"

namespace payout::platform {
namespace qt {
namespace {

// Past this many characters a text is not measured: no screen shows it whole in a label.
constexpr qsizetype kMeasuredLength = 4000;

QRect AvailableScreen(const QWidget* parent) {
  const QScreen* screen =
      parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

// Whether `text`, wrapped at `width` as the message box wraps it, is taller than `height`.
bool TallerThan(const QString& text, const QFont& font, int width, int height) {
  if (text.size() > kMeasuredLength) return true;
  const QFontMetrics metrics(font);
  const QRect area(0, 0, width, INT_MAX / 2);
  QRect needed = metrics.boundingRect(area, Qt::TextWordWrap, text);
  // A word wider than the box is broken anywhere.
  if (needed.width() > width) needed = metrics.boundingRect(area, Qt::TextWrapAnywhere, text);
  return needed.height() > height;
}

class MessageBoxDisplay final : public ErrorDisplay {
 public:
  void Show(const QString& caption, const QString& text) override {
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(caption, text, QApplication::activeWindow());
    box->exec();
  }
};

ErrorDisplay* g_display = nullptr;

ErrorDisplay& CurrentDisplay() {
  static MessageBoxDisplay real;
  return g_display ? *g_display : real;
}

// The steps of the error box on Qt (see platform/error_box.h).
struct Host {
  // Ends a drag or a half-done click, as a cancel-mode message would.
  static void CancelMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isDown()) button->setDown(false);
      }
    }
  }

  static std::string Title() {
    if (auto* app = Application::Instance()) return app->Title();
    return QGuiApplication::applicationDisplayName().toStdString();
  }

  static QPointer<QWidget> ActiveWindow() { return QApplication::activeWindow(); }
  static QPointer<QWidget> FocusedControl() { return QApplication::focusWidget(); }

  static void ShowModal(const std::string& caption, const std::string& text) {
    CurrentDisplay().Show(QString::fromStdString(caption),
                          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

  static void Activate(const QPointer<QWidget>& window) {
    if (window) window->activateWindow();
  }
  static void Refocus(const QPointer<QWidget>& control) {
    if (control) control->setFocus(Qt::ActiveWindowFocusReason);
  }
};

}  // namespace

void SetErrorDisplay(ErrorDisplay* display) noexcept { g_display = display; }

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& caption, const QString& text,
                                            QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, QString(),
                                           QMessageBox::Ok, parent);
  box->setWindowModality(Qt::ApplicationModal);
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(QMessageBox::Ok);
  // The message box wraps its label at about this width and grows with it.
  const QRect screen = AvailableScreen(parent);
  const int width = std::min(screen.width() / 2, 500);
  const int height = screen.height() / 2;
  if (!TallerThan(text, box->font(), width, height)) {
    box->setText(text);
    return box;
  }
  auto* area = new QPlainTextEdit(box.get());
  area->setReadOnly(true);
  area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  area->setPlainText(text);
  area->setFixedSize(width, height);
  // The area takes the label's place beside the icon; the label is told apart by its text.
  box->setText(QStringLiteral(" "));
  for (QLabel* label : box->findChildren<QLabel*>()) {
    if (label->text() != QLatin1String(" ") || !box->layout()) continue;
    if (QLayoutItem* replaced = box->layout()->replaceWidget(label, area)) {
      delete replaced;
      label->hide();
      return box;
    }
  }
  // No label where we expected one: the text whole in the box, however tall.
  delete area;
  box->setText(text);
  return box;
}

}  // namespace qt

void ShowErrorBox(std::string_view message) { ShowErrorBoxOn<qt::Host>(message); }

}  // namespace payout::platform
