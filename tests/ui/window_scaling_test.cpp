// The window on a screen of another density: the offscreen screen reports the density that the
// run configures (one run per density), Qt leaves the pixels alone, and the form fits its layout
// by the text height of its font. The expected sizes are those of DejaVu Sans, the window font.
#include <QFontInfo>
#include <QScreen>

#include "widget_test_support.h"

using payout::TForm1;
using payout::test::Widget;
namespace platform = payout::platform;

namespace {

struct Density {
  int pixels_per_inch;
  int font_height;
  int text_height;
  QSize client;
  QRect edit1;  // stored 40, 24, 46, 21: the height from the font
  QRect label9;
  QRect button1;
};

const Density kDensities[] = {
    {120, 14, 16, {319, 245}, {49, 30, 57, 24}, {10, 197, 297, 21}, {197, 69, 60, 27}},
    {144, 17, 20, {398, 306}, {62, 37, 71, 28}, {12, 246, 371, 26}, {246, 86, 75, 34}},
    {192, 22, 25, {498, 383}, {77, 46, 88, 33}, {15, 308, 463, 33}, {308, 108, 94, 42}},
};

}  // namespace

class WindowScalingTest : public QObject {
  Q_OBJECT

 private slots:
  void layoutFollowsTheScreen();
};

void WindowScalingTest::layoutFollowsTheScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  QVERIFY(screen);
  // Qt's own scaling is off: the screen's density is reported as it is, and not turned into a
  // device pixel ratio.
  QCOMPARE(screen->devicePixelRatio(), 1.0);
  const int pixels_per_inch = qRound(screen->logicalDotsPerInchY());
  const Density* density = nullptr;
  for (const Density& d : kDensities)
    if (d.pixels_per_inch == pixels_per_inch) density = &d;
  QVERIFY2(density, qPrintable(QStringLiteral("no expectations for %1 dpi").arg(pixels_per_inch)));

  TForm1 form;
  QCOMPARE(QFontInfo(Widget(form).font()).family(), QStringLiteral("DejaVu Sans"));
  QCOMPARE(Widget(form).font().pixelSize(), density->font_height);
  QCOMPARE(QFontMetrics(Widget(form).font()).height(), density->text_height);
  QCOMPARE(Widget(form).size(), density->client);
  QCOMPARE(Widget(form).minimumSize(), density->client);
  QCOMPARE(Widget(form).maximumSize(), density->client);
  QCOMPARE(Widget(form.Edit1)->geometry(), density->edit1);
  QCOMPARE(Widget(form.Label9)->geometry(), density->label9);
  QCOMPARE(Widget(form.Button1)->geometry(), density->button1);
  for (platform::qt::Edit* edit :
       {Widget(form.Edit1), Widget(form.Edit2), Widget(form.Edit3), Widget(form.Edit4),
        Widget(form.Edit5), Widget(form.Edit6), Widget(form.Edit7), Widget(form.Edit8)}) {
    QCOMPARE(edit->height(), density->text_height + 8);
    QCOMPARE(edit->font().pixelSize(), density->font_height);
  }

  // Shown, it keeps its size.
  Widget(form).show();
  QVERIFY(QTest::qWaitForWindowExposed(&Widget(form)));
  QCOMPARE(Widget(form).size(), density->client);
}

PAYOUT_UI_TEST_MAIN(WindowScalingTest)
#include "window_scaling_test.moc"
