#include "platform/qt/application.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMetaObject>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "errors/errors.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/last_resort.h"
#include "platform/qt/display_check.h"
#include "platform/qt/error_box.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/session_end.h"
#include "user_locale/user_locale.h"

namespace payout::platform {
namespace qt {
namespace {

std::string g_program_name = "payout-rate";
int g_argc = 1;
char* g_argv[] = {g_program_name.data(), nullptr};

std::string ModuleName(const char* program_path) {
  if (!program_path || !*program_path) return "payout-rate";
  return std::filesystem::path(program_path).filename().string();
}

// What Qt says while the application object is made: shown once it is made, or, when Qt gives
// up, left out of the report, which says in our words what is missing.
std::string g_startup_messages;

// Qt ends the process with a fatal message when its platform plugin fails to start (a DISPLAY
// with no server behind it, say); this turns that into the last-resort report and exit code 1.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type != QtFatalMsg) {
    g_startup_messages += qFormatLogMessage(type, context, message).toStdString() + "\n";
    return;
  }
  // Only now is the display worth a connection of its own, to name what is wrong.
  std::string text = message.trimmed().toStdString();
  if (auto problem = DisplayProblem(DisplayProbe::kConnecting)) text = *problem;
  // The application object is half built: no box can be shown.
  PrintLastResort(LastResortText("EOSError", g_program_name,
                                 reinterpret_cast<const void*>(&StartupMessageHandler), text));
  std::_Exit(1);
}

// The form fits its layout to the screen's density by the rule the layout was made for (see
// Form); Qt scaling the window as well, or instead, would give other sizes. Qt reads these when
// the application object is made; in Qt 6 the variable is the only switch, since
// Qt::AA_DisableHighDpiScaling no longer does anything.
void TurnOffQtScaling() {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

int& PrepareArguments(const char* program_path) {
  g_program_name = ModuleName(program_path);
  g_argv[0] = g_program_name.data();
  g_argc = 1;
  if (auto problem = DisplayProblem(DisplayProbe::kWithoutConnecting)) throw EOSError(*problem);
  TurnOffQtScaling();
  qInstallMessageHandler(StartupMessageHandler);
  return g_argc;
}

// The classic look the layout was made for: sunken boxes, raised buttons, the button face.
void UseClassicLook(QApplication& app) {
  const auto q = [](Color color) { return QColor(color.red, color.green, color.blue); };
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) app.setStyle(style);
  QPalette palette = app.palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, q(kBtnFace));
    palette.setColor(group, QPalette::Button, q(kBtnFace));
    palette.setColor(group, QPalette::Base, q(kWindow));
    palette.setColor(group, QPalette::WindowText, q(kWindowText));
    palette.setColor(group, QPalette::ButtonText, q(kWindowText));
    palette.setColor(group, QPalette::Text, q(kWindowText));
    palette.setColor(group, QPalette::Highlight, q(kHighlight));
    palette.setColor(group, QPalette::HighlightedText, q(kHighlightText));
  }
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(QPalette::Disabled, role, q(kGrayText));
  app.setPalette(palette);
}

// Six images: 16, 32 and 48 pixels, each in 32-bit colour with transparency and in 256 colours.
QIcon ProgramIcon() {
  QIcon icon;
  for (const IconImage& image : ProgramIconImages()) {
    icon.addPixmap(
        QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(image.pixels), image.width,
                                  image.height, QImage::Format_ARGB32_Premultiplied)));
  }
  return icon;
}

}  // namespace

Application::Application(const char* program_path)
    : QApplication(PrepareArguments(program_path), g_argv) {
  qInstallMessageHandler(nullptr);
  if (!g_startup_messages.empty()) std::fputs(g_startup_messages.c_str(), stderr);
  g_startup_messages.clear();
  UseClassicLook(*this);
}

Application::~Application() = default;

Application* Application::Instance() noexcept {
  return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::SetTitle(std::string title) {
  title_ = std::move(title);
  setApplicationDisplayName(QString::fromStdString(title_));
}

int Application::Run(QWidget& main_form) {
  const SessionEndSignals session_end;
  // The window manager reads the icon's images and draws them into the frame when it maps the
  // window; given after the first frame, that work no longer delays it. Every window has the
  // icon from then on, error boxes included.
  AfterFirstFrame(main_form, [] { QApplication::setWindowIcon(ProgramIcon()); });
  main_form.show();
  exec();
  return 0;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  return Guarded([&] { return QApplication::notify(receiver, event); }, true);
}

bool Application::event(QEvent* event) {
  // The announcement of changed system settings: later commands use the new separator.
  if (event->type() == QEvent::LocaleChange) SetNumberFormat(ReadLocaleNumberFormat());
  return QApplication::event(event);
}

namespace {

// Watches one window for its first paint, then runs its action from the message loop.
class FirstFrameWatch final : public QObject {
 public:
  FirstFrameWatch(QWidget& window, std::function<void()> action)
      : QObject(&window), window_(window), action_(std::move(action)) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window minimised before it is first drawn (a window manager's rule, say) paints nothing
    // until it is restored; its task-bar button is on screen already.
    if (event->type() == QEvent::Paint ||
        (event->type() == QEvent::WindowStateChange && window_.isMinimized())) {
      watched->removeEventFilter(this);
      // Queued: the paint being handled now is flushed to the display before the loop takes
      // the next event.
      QMetaObject::invokeMethod(
          this,
          [this] {
            const std::function<void()> action = std::move(action_);
            deleteLater();
            action();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget& window_;
  std::function<void()> action_;
};

}  // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> action) {
  new FirstFrameWatch(window, std::move(action));
}

}  // namespace qt

int RunApplication(const char* program_path, const std::string& title,
                   const std::function<std::unique_ptr<MainForm>()>& create_main_form) {
  using namespace qt;
  // Outside the run, so that a failure after it was made is still shown in a box.
  std::unique_ptr<Application> application;
  return RunOrReport(ModuleName(program_path), reinterpret_cast<const void*>(&RunApplication), [&] {
    application = std::make_unique<Application>(program_path);
    application->SetTitle(title);
    // The name of the installed desktop entry, so that task bars match the window to its menu
    // entry and show the entry's icon for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.quorvel.PayoutRate"));
    std::unique_ptr<MainForm> main_form = create_main_form();
    return application->Run(dynamic_cast<QWidget&>(main_form->Window()));
  });
}

}  // namespace payout::platform
