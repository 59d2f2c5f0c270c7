// SPDX-License-Identifier: MIT
// The frames of the edit boxes and of the zone list drawn whole at the scale factor the
// environment sets (QT_SCALE_FACTOR 1, 1.5 and 2 are separate CTest entries): in a screen
// shot of the window each of their four sides shows a line darker than the panel.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/CrispFrameStyle.h"

namespace velkor::app::testing {

namespace {

// How much darker than the panel a pixel of a frame line is at least (Fusion's outline is
// the window colour darkened by 140 %, about 70 levels; anti-aliased halves are lighter).
constexpr int kDarker = 30;

// Whether one of the two outermost pixel lines of a side, in its middle three quarters,
// is dark all along. `along` steps along the side, `inward` from the edge into the control.
bool SideDrawn(const QImage& shot, QPoint edgeStart, QPoint along, QPoint inward, int length, int panel) {
  for (int depth = 0; depth < 2; ++depth) {
    int dark = 0;
    const int from = length / 8;
    const int to = length - length / 8;
    for (int i = from; i < to; ++i) {
      const QPoint at = edgeStart + along * i + inward * depth;
      if (!shot.rect().contains(at)) continue;
      if (qGray(shot.pixel(at)) <= panel - kDarker) ++dark;
    }
    if (dark == to - from) return true;
  }
  return false;
}

}  // namespace

class FrameLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(new CrispFrameStyle); }
  void cleanupTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

  void everyFrameHasItsFourSides_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("任务配置") << 0;
  }
  void everyFrameHasItsFourSides() {
    QFETCH(int, page);
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.form().tabs->setCurrentIndex(page);
    // No caret or focus colour in the picture.
    window.setFocus();
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    const double scale = shot.devicePixelRatio();
    const int panel = qGray(window.palette().window().color().rgb());

    QStringList missing;
    std::vector<QWidget*> framed;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) framed.push_back(edit);
    framed.push_back(window.form().zones);
    for (QWidget* control : framed) {
      // The combo box's own edit box and hidden pages' boxes are not drawn as boxes here.
      if (!control->isVisible() || qobject_cast<QComboBox*>(control->parentWidget()) != nullptr) continue;
      const QRectF logical(control->mapTo(&window, QPoint(0, 0)), control->size());
      const int left = static_cast<int>(std::ceil(logical.left() * scale - 1e-6));
      const int top = static_cast<int>(std::ceil(logical.top() * scale - 1e-6));
      // The whole screen pixels of the control (a QRectF ends at left + width).
      const int right = static_cast<int>(std::floor(logical.right() * scale + 1e-6)) - 1;
      const int bottom = static_cast<int>(std::floor(logical.bottom() * scale + 1e-6)) - 1;
      const int width = right - left + 1;
      const int height = bottom - top + 1;
      const struct {
        const char* side;
        bool drawn;
      } sides[] = {
          {"left", SideDrawn(shot, {left, top}, {0, 1}, {1, 0}, height, panel)},
          {"right", SideDrawn(shot, {right, top}, {0, 1}, {-1, 0}, height, panel)},
          {"top", SideDrawn(shot, {left, top}, {1, 0}, {0, 1}, width, panel)},
          {"bottom", SideDrawn(shot, {left, bottom}, {1, 0}, {0, -1}, width, panel)},
      };
      for (const auto& side : sides) {
        if (!side.drawn) missing << control->objectName() + QLatin1Char(' ') + QString::fromLatin1(side.side);
      }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("at scale %1 these frame lines are missing: ").arg(scale) +
                                           missing.join(QStringLiteral(", "))));
  }
};

std::unique_ptr<QObject> MakeFrameLinesTest() { return std::make_unique<FrameLinesTest>(); }

}  // namespace velkor::app::testing

#include "FrameLinesTest.moc"
