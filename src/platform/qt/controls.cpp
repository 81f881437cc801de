#include "platform/qt/controls.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <limits>

#include "platform/centring.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/key_codes.h"
#include "platform/qt/application.h"
#include "platform/qt/key_map.h"

namespace payout::platform::qt {

bool CanFocus(const QWidget& control) {
  return control.isEnabled() && control.isVisibleTo(control.window());
}

void FocusControl(QWidget& control, Qt::FocusReason reason) {
  if (!CanFocus(control)) throw EInvalidOperation();
  control.setFocus(reason);
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) edit->selectAll();
}

Label::Label(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(true);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
}

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // The box has no length limit of its own; QLineEdit's default would cut at 32767.
  setMaxLength(std::numeric_limits<int>::max());
}

void Edit::SetText(std::string_view text) {
  setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // A box whose text is set shows it from its first character; QLineEdit leaves the caret at
  // the end, which scrolls a long text out on the left, and a disabled box cannot be scrolled
  // back.
  setCursorPosition(0);
}

void Edit::keyPressEvent(QKeyEvent* event) {
  const KeyChars chars = MapKeyPress(*event);
  if (chars.route == KeyRoute::kAccelerator) {
    event->ignore();
    return;
  }
  if (!on_key_press_ || chars.route == KeyRoute::kEditing) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  TypeCharacters(chars.codes);
}

void Edit::inputMethodEvent(QInputMethodEvent* event) {
  if (!on_key_press_ || event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // The committed text goes through the handler like typing; the composition goes on as is.
  QInputMethodEvent end_composition;
  QLineEdit::inputMethodEvent(&end_composition);
  TypeCharacters(CommitStringCodes(event->commitString()));
  if (!event->preeditString().isEmpty()) {
    QInputMethodEvent composition(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composition);
  }
  event->accept();
}

void Edit::TypeCharacters(const std::string& codes) {
  // Bytes let through, held back until their UTF-8 sequence is whole.
  std::string pending;
  const auto flush = [&] {
    if (pending.empty()) return;
    insert(QString::fromUtf8(pending.data(), static_cast<qsizetype>(pending.size())));
    pending.clear();
  };
  for (const char code : codes) {
    const auto byte = static_cast<std::uint8_t>(code);
    // The handler reads the box: everything typed before this character must be in it.
    if ((byte & 0xC0) != 0x80) flush();
    std::uint8_t key = byte;
    try {
      on_key_press_(this, key);
    } catch (...) {
      flush();
      ShowCurrentException();
      return;
    }
    if (key == 0) continue;
    if (key == kBackspaceCode) {
      flush();
      backspace();
    } else if (IsIgnoredControlCode(key)) {
      // A single-line box does nothing with other control characters, Enter included.
      flush();
    } else {
      pending.push_back(static_cast<char>(key));
    }
  }
  flush();
}

Button::Button(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (on_click_) Guarded([this] { on_click_(this); });
  });
}

void Button::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Only a press counts: the Enter that moved the focus here is released on us, not pressed.
      if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) click();
      event->accept();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      // With Alt the arrows belong to the window's accelerators, which it has none of.
      if (modifiers & Qt::AltModifier) {
        event->ignore();
        return;
      }
      if (auto* form = dynamic_cast<Form*>(window())) {
        const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
        form->SelectNext(this, forward ? Direction::kForward : Direction::kBackward);
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QPushButton::keyPressEvent(event);
}

void Button::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  setDefault(true);
}

void Button::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  // The window losing activation keeps its active button.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
    setDefault(false);
}

namespace {

// The density the layout is fitted to: the primary screen's, which the window opens on.
int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 0;
}

// A line of text is as high as its font's character cell, whatever its characters.
int TextHeight(QFont font, int pixel_height) {
  font.setPixelSize(pixel_height);
  return QFontMetrics(font).height();
}

// No "MS Sans Serif" here: a sans face in its place, and a CJK face for the characters it lacks,
// as the system would substitute one for a DEFAULT_CHARSET font.
QFont WindowFont(const FontDesc& desc) {
  QFont font;
  if (desc.face == "MS Sans Serif") {
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
  } else {
    font.setFamilies({QString::fromStdString(desc.face), QStringLiteral("WenQuanYi Micro Hei")});
  }
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QColor ToQColor(Color color) { return QColor(color.red, color.green, color.blue); }

QString FromUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

}  // namespace

Form::Form(const FormLayout& layout)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      scale_(layout.stored, ScreenPixelsPerInch(),
             [font = WindowFont(layout.font)](int pixel_height) {
               return TextHeight(font, pixel_height);
             }) {
  setObjectName(FromUtf8(layout.name));
  setWindowTitle(FromUtf8(layout.caption));
  QFont scaled = WindowFont(layout.font);
  scaled.setPixelSize(scale_.FontHeight());
  setFont(scaled);
  setFixedSize(scale_.Scale(layout.client_size.width), scale_.Scale(layout.client_size.height));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(layout.color));
  setPalette(palette);
  setAutoFillBackground(true);
}

void Form::Configure(QWidget& control, const ControlLayout& layout) {
  control.setObjectName(FromUtf8(layout.name));
  PlaceControl(control, layout.place);
  control.setEnabled(layout.enabled);
  if (layout.accessible_name) control.setAccessibleName(FromUtf8(layout.accessible_name));
  if (layout.tab_order != kNoTabStop) SetTabOrder(control, layout.tab_order);
}

platform::Label& Form::AddLabel(const ControlLayout& layout) {
  auto* label = new Label(this);
  label->setText(FromUtf8(layout.text));
  if (layout.color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(*layout.color));
    label->setPalette(palette);
  }
  Configure(*label, layout);
  return *label;
}

platform::Edit& Form::AddEdit(const ControlLayout& layout) {
  // A new QLineEdit lays its empty text out once in the application's font before it takes the
  // window's. With the window's font as the application's for that moment, start-up loads no
  // font that the window never shows.
  const QFont application_font = QGuiApplication::font();
  QGuiApplication::setFont(font());
  auto* edit = new Edit(this);
  QGuiApplication::setFont(application_font);
  edit->SetText(layout.text ? layout.text : "");
  Configure(*edit, layout);
  return *edit;
}

platform::Button& Form::AddButton(const ControlLayout& layout) {
  auto* button = new Button(this);
  button->setText(FromUtf8(layout.text));
  Configure(*button, layout);
  return *button;
}

void Form::PlaceControl(QWidget& control, const Rect& stored) const {
  const Rect place = scale_.Scale(stored);
  const int height = dynamic_cast<const Edit*>(&control) ? scale_.EditHeight() : place.height;
  control.setGeometry(place.left, place.top, place.width, height);
}

void Form::SetTabOrder(QWidget& control, int tab_order) { cycle_.Add(&control, tab_order); }

std::vector<QWidget*> Form::TabOrderList() const { return cycle_.Controls(); }

void Form::SelectNext(QWidget* current, Direction direction) {
  QWidget* next =
      cycle_.Next(current, direction, [](const QWidget& control) { return CanFocus(control); });
  if (!next) return;
  FocusControl(*next,
               direction == Direction::kForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool Form::focusNextPrevChild(bool next) {
  Guarded([&] { SelectNext(focusWidget(), next ? Direction::kForward : Direction::kBackward); });
  return true;
}

void Form::setVisible(bool visible) {
  // Placed before its system window exists, the window is made where it belongs: on X11 no move
  // to tell the server and no round trip to learn where the window went.
  if (visible && !shown_once_) Centre();
  QWidget::setVisible(visible);
}

void Form::showEvent(QShowEvent* event) {
  if (!shown_once_) {
    shown_once_ = true;
    // Again with the system window: where it has a frame before it is mapped, the frame counts.
    Centre();
    Guarded([&] { SelectNext(nullptr, Direction::kForward); });
    // Asking for the frame costs the X server several round trips: not before the first frame.
    AfterFirstFrame(*this, [this] {
      drawn_once_ = true;
      CentreWithFrame();
    });
  }
  QWidget::showEvent(event);
}

bool Form::event(QEvent* event) {
  const bool result = QWidget::event(event);
  if (drawn_once_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                      event->type() == QEvent::WindowActivate)) {
    CentreWithFrame();
  }
  return result;
}

// The window manager adds its frame only once the window is mapped; the first time we learn its
// size, the centring is done again for the outer size.
void Form::CentreWithFrame() {
  if (centred_with_frame_ || !windowHandle() || windowHandle()->frameMargins().isNull()) return;
  centred_with_frame_ = true;
  Centre();
}

void Form::Centre() {
  const QScreen* desktop = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!desktop) return;
  const QSize size = frameGeometry().size();
  const Point at = DesktopCentre({desktop->virtualSize().width(), desktop->virtualSize().height()},
                                 {size.width(), size.height()});
  move(at.x, at.y);
}

}  // namespace payout::platform::qt

namespace payout::platform {

std::unique_ptr<Form> CreateForm(const FormLayout& layout) {
  return std::make_unique<qt::Form>(layout);
}

}  // namespace payout::platform
