// Keyboard behaviour on Qt alone: the key map, the clipboard and input methods in the boxes, and
// a refused focus move. The keys that every home shares are in tests/scenarios/window.json.
#include <QClipboard>
#include <QInputMethodEvent>

#include "platform/qt/key_map.h"
#include "widget_test_support.h"

using payout::test::ErrorRecorder;
using payout::test::PressKey;
using payout::test::ShowForm;
using payout::test::Widget;
namespace platform = payout::platform;
using platform::KeyRoute;

Q_DECLARE_METATYPE(platform::KeyRoute)

class KeysTest : public QObject {
  Q_OBJECT

 private slots:
  void keyMap_data();
  void keyMap();
  void editingShortcutsDoNothingInOddsBoxes();
  void editingShortcutsWorkInTargetBox();
  void inputMethodTextIsFiltered();
  void refusedFocusMoveIsShown();
};

// Each row gives a key, its modifiers and the text that the platform would attach to the press,
// then the route and the exact bytes that MapKeyPress must produce. The route is the only
// expectation when the codes are empty.
void KeysTest::keyMap_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<KeyRoute>("route");
  QTest::addColumn<QByteArray>("codes");
  // The modifiers are stored as plain ints so they fit an int column. keyMap turns them back into
  // Qt::KeyboardModifiers.
  const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
            alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
  const auto chars = KeyRoute::kCharacters;
  const auto editing = KeyRoute::kEditing;
  const auto accelerator = KeyRoute::kAccelerator;
  QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << chars << QByteArray("5");
  QTest::newRow("keypad digit") << int(Qt::Key_7) << keypad << "7" << chars << QByteArray("7");
  QTest::newRow("point") << int(Qt::Key_Period) << none << "." << chars << QByteArray(".");
  QTest::newRow("shifted letter") << int(Qt::Key_A) << shift << "A" << chars << QByteArray("A");
  QTest::newRow("space") << int(Qt::Key_Space) << none << " " << chars << QByteArray(" ");
  // Backspace makes its code with or without Shift, while Ctrl+Backspace has no text and still
  // makes a different code. The result therefore depends on the modifier, not only on the text.
  QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << chars
                             << QByteArray("\x08");
  QTest::newRow("Shift+Backspace")
      << int(Qt::Key_Backspace) << shift << "\b" << chars << QByteArray("\x08");
  QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "" << chars
                                  << QByteArray("\x7f");
  // Return and keypad Enter both make the same code, and Shift does not change it. Ctrl+Return
  // makes a different code and is given no text.
  QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << chars << QByteArray("\r");
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << "\r" << chars
                                << QByteArray("\r");
  QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << "\r" << chars
                                << QByteArray("\r");
  QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << "" << chars << QByteArray("\n");
  QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << chars << QByteArray("\x1b");
  // X11 gives Ctrl+letter the control code as text, QTest the letter: both make the code.
  QTest::newRow("Ctrl+C as X11 sends it")
      << int(Qt::Key_C) << ctrl << "\x03" << chars << QByteArray("\x03");
  QTest::newRow("Ctrl+C as QTest sends it")
      << int(Qt::Key_C) << ctrl << "c" << chars << QByteArray("\x03");
  // Adding Shift to Ctrl+C changes nothing: the letter alone picks the code, even with no text.
  QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << (ctrl | shift) << "" << chars
                                << QByteArray("\x03");
  QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "" << chars << QByteArray("\x01");
  QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << "" << chars << QByteArray("\x08");
  QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "" << chars << QByteArray("\x16");
  QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "" << chars << QByteArray("\x18");
  QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "" << chars << QByteArray("\x1a");
  QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << "" << chars << QByteArray("\x1b");
  // With Ctrl, a digit has no control code, so the key goes to editing with no bytes, even though
  // it carries text.
  QTest::newRow("Ctrl+digit makes none")
      << int(Qt::Key_5) << ctrl << "5" << editing << QByteArray();
  QTest::newRow("Left") << int(Qt::Key_Left) << none << "" << editing << QByteArray();
  QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << editing << QByteArray();
  QTest::newRow("F5") << int(Qt::Key_F5) << none << "" << editing << QByteArray();
  // Delete goes to editing and makes no bytes, even though some platforms send it with a text. The
  // route wins over the text.
  QTest::newRow("Delete, which X11 gives a text")
      << int(Qt::Key_Delete) << none << "\x7f" << editing << QByteArray();
  // Tab and Shift+Tab are routed to editing, not to characters, so they reach focus handling
  // rather than the box's text.
  QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << editing << QByteArray();
  QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << "" << editing << QByteArray();
  // Alt sends a key to the accelerator route whether or not it has text, and with Ctrl too.
  QTest::newRow("Alt+digit") << int(Qt::Key_5) << alt << "5" << accelerator << QByteArray();
  QTest::newRow("Alt+letter without text")
      << int(Qt::Key_F) << alt << "" << accelerator << QByteArray();
  QTest::newRow("Ctrl+Alt+letter")
      << int(Qt::Key_Q) << (ctrl | alt) << "@" << accelerator << QByteArray();
  // Alt with a navigation key stays on the editing route, not the accelerator one, so the kind of
  // key is checked before Alt.
  QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << "" << editing << QByteArray();
  // For text beyond ASCII the expected codes are the text's UTF-8 bytes. The Chinese row also
  // shows that the key code is ignored when the text is present.
  QTest::newRow("Latin-1 letter") << int(Qt::Key_Eacute) << none << "é" << chars
                                  << QByteArray("\xc3\xa9");
  QTest::newRow("Chinese character")
      << int(Qt::Key_unknown) << none << "中" << chars << QByteArray("\xe4\xb8\xad");
}

void KeysTest::keyMap() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, text);
  QFETCH(KeyRoute, route);
  QFETCH(QByteArray, codes);
  const platform::KeyChars made =
      platform::qt::MapKeyPress(key, Qt::KeyboardModifiers(modifiers), text);
  QCOMPARE(made.route, route);
  // Both sides are compared as spaced hex, so a failure prints the bytes readably. Two empty
  // arrays compare equal.
  QCOMPARE(QByteArray::fromStdString(made.codes).toHex(' '), codes.toHex(' '));
}

// The clipboard is seeded with "9" so that any copy or cut would be seen as a change. After "12"
// is typed and selected, Ctrl+C and Ctrl+X must leave the clipboard as it was.
void KeysTest::editingShortcutsDoNothingInOddsBoxes() {
  const auto form = ShowForm();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("9"));
  QTest::keyClicks(Widget(form->Edit1), "12");
  Widget(form->Edit1)->selectAll();
  for (Qt::Key key : {Qt::Key_C, Qt::Key_X})
    QTest::keyClick(Widget(form->Edit1), key, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("9"));
  // Pasted other than by typing, the text is not filtered.
  Widget(form->Edit1)->paste();
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("9"));
}

// The target box starts at 0.895. Copy puts that text on the clipboard and cut empties the box.
// Two pastes then give 0.8950.895, one undo takes back only the second paste, and Escape leaves
// the text alone.
void KeysTest::editingShortcutsWorkInTargetBox() {
  const auto form = ShowForm();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("9"));
  Widget(form->Edit5)->setFocus(Qt::OtherFocusReason);
  Widget(form->Edit5)->selectAll();
  QTest::keyClick(Widget(form->Edit5), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("0.895"));
  QTest::keyClick(Widget(form->Edit5), Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit5)->text(), QString());
  QTest::keyClick(Widget(form->Edit5), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(Widget(form->Edit5), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.8950.895"));
  QTest::keyClick(Widget(form->Edit5), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
  QTest::keyClick(Widget(form->Edit5), Qt::Key_Escape);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
}

// The same commit event goes to both boxes. In Edit1 only digits and the first point survive, so
// 1a.5.中 becomes 1.5. Edit5 is cleared of its 0.895 first, and then takes the whole string
// unchanged.
void KeysTest::inputMethodTextIsFiltered() {
  const auto form = ShowForm();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("1a.5.中"));
  QCoreApplication::sendEvent(Widget(form->Edit1), &commit);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("1.5"));
  Widget(form->Edit5)->clear();
  QCoreApplication::sendEvent(Widget(form->Edit5), &commit);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("1a.5.中"));
}

// The focus move of Enter is refused for a target that cannot take the focus; nothing in the
// window disables one, so the test does.
void KeysTest::refusedFocusMoveIsShown() {
  // The recorder lives for the whole test, so the box raised during PressKey lands in its list
  // instead of blocking the loop.
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit2)->setEnabled(false);
  // The focus starts on Edit1, and Return tries to move it to the now-disabled Edit2. That gives
  // exactly one error box, and the focus stays where it was.
  PressKey(Qt::Key_Return);
  QCOMPARE(errors.boxes.size(), std::size_t{1});
  QCOMPARE(errors.boxes[0].text, QStringLiteral("Cannot focus a disabled or invisible window."));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
}

PAYOUT_UI_TEST_MAIN(KeysTest)
#include "keys_test.moc"
