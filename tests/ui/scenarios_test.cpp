// The window's shared scenarios (tests/scenarios/window.json) on Qt: real key events to the
// control that has the focus, the boxes read from the widgets, the error box as the recorder
// saw it. Every row runs as one data row of `scenario`, so the log names each one.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

#include "widget_test_support.h"

using payout::test::ErrorRecorder;
using payout::test::ShowForm;
using payout::test::Widget;

namespace {

// Names this home in the scenarios' skip and only fields.
constexpr const char* kHome = "qt";

// The key starts as Key_unknown with no modifiers. ParseKey only adds modifiers, so each parse
// needs a fresh Key.
struct Key {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers;
};

// A key as the scenarios name it ("Shift+Tab", "Control+C", "NumpadEnter").
bool ParseKey(const QString& name, Key& out) {
  // The last part is the key and any before it are modifiers. An unknown modifier, a lowercase
  // letter, or any other single character makes the parse fail. For example, "Control+C" gives
  // Ctrl with the code of 'C', which equals Qt::Key_C because Qt's letter and digit keys use their
  // ASCII codes.
  QStringList parts = name.split(QLatin1Char('+'));
  const QString key = parts.takeLast();
  for (const QString& modifier : parts) {
    if (modifier == QLatin1String("Shift"))
      out.modifiers |= Qt::ShiftModifier;
    else if (modifier == QLatin1String("Control"))
      out.modifiers |= Qt::ControlModifier;
    else if (modifier == QLatin1String("Alt"))
      out.modifiers |= Qt::AltModifier;
    else
      return false;
  }
  // "Enter" is the main Return key and "NumpadEnter" the keypad's Enter, so scenarios can tell
  // them apart.
  static const QHash<QString, Qt::Key> named{{"Tab", Qt::Key_Tab},
                                             {"Enter", Qt::Key_Return},
                                             {"NumpadEnter", Qt::Key_Enter},
                                             {"Escape", Qt::Key_Escape},
                                             {"Backspace", Qt::Key_Backspace},
                                             {"Delete", Qt::Key_Delete},
                                             {"Home", Qt::Key_Home},
                                             {"End", Qt::Key_End},
                                             {"Space", Qt::Key_Space},
                                             {"ArrowLeft", Qt::Key_Left},
                                             {"ArrowRight", Qt::Key_Right},
                                             {"ArrowUp", Qt::Key_Up},
                                             {"ArrowDown", Qt::Key_Down}};
  if (named.contains(key)) {
    out.key = named.value(key);
  } else if (key.size() == 1 && (key[0].isDigit() || (key[0] >= 'A' && key[0] <= 'Z'))) {
    out.key = Qt::Key(key[0].unicode());
  } else {
    return false;
  }
  // Qt names Shift+Tab a key of its own; the keypad's Enter carries the keypad modifier.
  if (out.key == Qt::Key_Tab && out.modifiers & Qt::ShiftModifier) out.key = Qt::Key_Backtab;
  if (out.key == Qt::Key_Enter) out.modifiers |= Qt::KeypadModifier;
  return true;
}

QJsonObject LoadScenarios() {
  QFile file(QStringLiteral(PAYOUT_WINDOW_SCENARIOS));
  // qFatal ends the run, so no test runs without its scenarios. Both an unreadable file and a top
  // level that is not an object stop here.
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", PAYOUT_WINDOW_SCENARIOS);
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (!document.isObject())
    qFatal("%s: %s", PAYOUT_WINDOW_SCENARIOS, qPrintable(error.errorString()));
  return document.object();
}

// The order Edit1 to Edit8 fixes the order of each snapshot, so two snapshots compare box by box.
QStringList BoxNames() {
  QStringList names;
  for (int i = 1; i <= 8; ++i) names << QStringLiteral("Edit%1").arg(i);
  return names;
}

}  // namespace

class ScenariosTest : public QObject {
  Q_OBJECT

 private slots:
  void scenario_data();
  void scenario();

 private:
  // One row: the window, the recorder, and what the steps have seen so far.
  struct Run {
    // The form and recorder belong to the scenario function; Run only points at them for the
    // duration of one row.
    payout::TForm1* form = nullptr;
    ErrorRecorder* errors = nullptr;
    // Counts the error boxes already matched by error steps. Boxes beyond it are new.
    std::size_t errors_seen = 0;
    // The box texts when the row began or after its last set step; the unchanged check compares
    // against this.
    QStringList snapshot;
  };

  QStringList Texts(const Run& run) const;
  bool Act(Run& run, const QJsonObject& step, QString& failure);
  bool Check(const Run& run, const QJsonObject& expect, QString& failure);
};

void ScenariosTest::scenario_data() {
  QTest::addColumn<QJsonObject>("row");
  // Each row is tagged "group: name" so the log names each failing scenario.
  for (const QJsonValue row : LoadScenarios().value(QLatin1String("scenarios")).toArray()) {
    const QJsonObject object = row.toObject();
    const QString name = object.value(QLatin1String("group")).toString() + QLatin1String(": ") +
                         object.value(QLatin1String("name")).toString();
    QTest::newRow(qPrintable(name)) << object;
  }
}

QStringList ScenariosTest::Texts(const Run& run) const {
  QStringList texts;
  for (const QString& box : BoxNames())
    texts << Widget(*run.form).findChild<QLineEdit*>(box)->text();
  return texts;
}

void ScenariosTest::scenario() {
  QFETCH(QJsonObject, row);
  // A row with a skip reason for this home is skipped and reported with that reason.
  const QString skip = row.value(QLatin1String("skip")).toObject().value(kHome).toString();
  if (!skip.isEmpty()) QSKIP(qPrintable(skip));

  // Its destructor puts the point back as the separator even when QFAIL or QSKIP returns early.
  // That is why it is declared before the row's separator is set.
  struct RestoreFormat {
    ~RestoreFormat() { payout::SetNumberFormat(payout::NumberFormat{'.'}); }
  } restore;
  const QString separator = row.value(QLatin1String("separator")).toString(QStringLiteral("."));
  // Only the first character of the separator is used, and it is taken as Latin-1; rows without a
  // separator use a point.
  payout::SetNumberFormat(payout::NumberFormat{separator.toLatin1().at(0)});
  ErrorRecorder errors;
  const auto form = ShowForm();
  Run run{form.get(), &errors, 0, {}};
  run.snapshot = Texts(run);
  // A real box takes the focus while it is open; the window must give it back.
  errors.while_open = [&] {
    QWidget* other = Widget(*form).findChild<QWidget*>(
        QApplication::focusWidget() == Widget(form->Edit1) ? "Edit2" : "Edit1");
    other->setFocus(Qt::OtherFocusReason);
  };

  const QJsonArray steps = row.value(QLatin1String("steps")).toArray();
  for (int i = 0; i < steps.size(); ++i) {
    const QJsonObject step = steps[i].toObject();
    const QJsonValue only = step.value(QLatin1String("only"));
    // Steps naming other homes in "only" are skipped here but still counted, so step numbers match
    // the file.
    if (!only.isUndefined() && !only.toArray().contains(QJsonValue(kHome))) continue;
    QString failure;
    const bool done = step.contains(QLatin1String("expect"))
                          ? Check(run, step.value(QLatin1String("expect")).toObject(), failure)
                          : Act(run, step, failure);
    // The message gives the 1-based step number, the step as compact JSON, and what went wrong.
    if (!done)
      QFAIL(
          qPrintable(QStringLiteral("step %1 %2: %3")
                         .arg(i + 1)
                         .arg(QString::fromUtf8(QJsonDocument(step).toJson(QJsonDocument::Compact)))
                         .arg(failure)));
  }
}

bool ScenariosTest::Act(Run& run, const QJsonObject& step, QString& failure) {
  QWidget& window = Widget(*run.form);
  // QJsonObject iterates its keys in sorted order, not as written, so one step holding several
  // actions runs them in that order.
  for (auto it = step.begin(); it != step.end(); ++it) {
    const QString action = it.key();
    if (action == QLatin1String("only") || action == QLatin1String("note")) continue;
    if (action == QLatin1String("set")) {
      const QJsonObject texts = it.value().toObject();
      for (auto box = texts.begin(); box != texts.end(); ++box) {
        auto* edit = window.findChild<QLineEdit*>(box.key());
        if (!edit) return failure = QStringLiteral("no box ") + box.key(), false;
        edit->setText(box.value().toString());
      }
      // The snapshot is taken again so that a later unchanged check measures only what followed
      // the set.
      run.snapshot = Texts(run);
    } else if (action == QLatin1String("focus")) {
      QWidget* control = window.findChild<QWidget*>(it.value().toString());
      if (!control) return failure = QStringLiteral("no such control"), false;
      control->setFocus(Qt::OtherFocusReason);
      // Setting the focus can fail silently, for example on a disabled box, so the result is read
      // back.
      if (QApplication::focusWidget() != control)
        return failure = QStringLiteral("focus refused"), false;
    } else if (action == QLatin1String("press")) {
      Key key;
      if (!ParseKey(it.value().toString(), key))
        return failure = QStringLiteral("unknown key"), false;
      payout::test::PressKey(key.key, key.modifiers);
    } else if (action == QLatin1String("type")) {
      // Each character to whatever has the focus when it is typed.
      for (const QChar c : it.value().toString()) {
        // ASCII goes through keyClick. Other characters go as Key_unknown carrying the character
        // as text, which is how the Chinese row of the key map is sent.
        if (c.unicode() < 0x80)
          QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
        else
          QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                              QString(c), Qt::NoModifier);
      }
    } else if (action == QLatin1String("show")) {
      payout::platform::ShowErrorBox(it.value().toString().toStdString());
    } else if (action == QLatin1String("error")) {
      const auto& boxes = run.errors->boxes;
      // Exactly one box must have appeared since the last error step. None, or more than one,
      // fails with the count.
      if (boxes.size() != run.errors_seen + 1)
        return failure = QStringLiteral("%1 new error boxes").arg(boxes.size() - run.errors_seen),
               false;
      // The counter moves past this box before its text and caption are checked.
      const auto& box = boxes[run.errors_seen++];
      if (box.text != it.value().toString())
        return failure = QStringLiteral("shown: ") + box.text, false;
      if (box.caption != QString::fromUtf8(payout::kApplicationTitle))
        return failure = QStringLiteral("caption: ") + box.caption, false;
    } else {
      return failure = QStringLiteral("unknown step ") + action, false;
    }
  }
  return true;
}

bool ScenariosTest::Check(const Run& run, const QJsonObject& expect, QString& failure) {
  QWidget& window = Widget(*run.form);
  // The focus is read once before the loop, so every expectation in a step sees the same focus.
  QWidget* focus = QApplication::focusWidget();
  for (auto it = expect.begin(); it != expect.end(); ++it) {
    const QString what = it.key();
    if (what == QLatin1String("focus")) {
      const QString name = focus ? focus->objectName() : QStringLiteral("(none)");
      if (name != it.value().toString()) return failure = QStringLiteral("focus on ") + name, false;
    } else if (what == QLatin1String("texts")) {
      const QJsonObject texts = it.value().toObject();
      for (auto box = texts.begin(); box != texts.end(); ++box) {
        auto* edit = window.findChild<QLineEdit*>(box.key());
        if (!edit) return failure = QStringLiteral("no box ") + box.key(), false;
        const QString text = edit->text();
        if (text != box.value().toString())
          return failure = QStringLiteral("%1 holds '%2'").arg(box.key(), text), false;
      }
    } else if (what == QLatin1String("selection")) {
      auto* edit = qobject_cast<QLineEdit*>(focus);
      if (!edit) return failure = QStringLiteral("the focus is on no box"), false;
      // Without a selection the range is empty at the cursor; a cursor after the third character
      // expects [3, 3].
      const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
      const QJsonArray want = it.value().toArray();
      if (start != want[0].toInt() || end != want[1].toInt())
        return failure = QStringLiteral("selection [%1, %2]").arg(start).arg(end), false;
    } else if (what == QLatin1String("unchanged")) {
      // All eight boxes are compared, not just those the row set.
      if (Texts(run) != run.snapshot)
        return failure = QStringLiteral("boxes hold ") + Texts(run).join(QLatin1Char('|')), false;
    } else if (what == QLatin1String("no_error")) {
      // Any box since the last error step fails, and the newest box's text is reported.
      if (run.errors->boxes.size() != run.errors_seen)
        return failure = QStringLiteral("error box: ") + run.errors->boxes.back().text, false;
    } else if (what == QLatin1String("default")) {
      QString name;
      // If several buttons are default the last one found is named. With none, the name is empty,
      // so a row expecting an empty string asserts that no default button exists.
      for (auto* button : window.findChildren<QPushButton*>())
        if (button->isDefault()) name = button->objectName();
      if (name != it.value().toString())
        return failure = QStringLiteral("default button ") + name, false;
    } else {
      return failure = QStringLiteral("unknown expectation ") + what, false;
    }
  }
  return true;
}

PAYOUT_UI_TEST_MAIN(ScenariosTest)
#include "scenarios_test.moc"
