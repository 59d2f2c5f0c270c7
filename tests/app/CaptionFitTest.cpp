// SPDX-License-Identifier: MIT
// Every caption of the main window readable at the design geometry, with each CJK font a
// Linux desktop has: the text of each label, check box, button, list item and combo item
// fits the room its control gives it, and no field set into a caption's gap covers a word
// of it. Run at the scale factor the environment sets (QT_SCALE_FACTOR 1, 1.5 and 2 are
// separate CTest entries), since text is measured in the pixels of that scale.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/CellAlignedCaption.h"
#include "app/WindowFont.h"

namespace velkor::app::testing {

namespace {

// The CJK fonts Linux desktops bring, by Debian package, with the families each installs;
// each package alone stands for a desktop that has only it.
struct CjkPackage {
  const char* name;
  QStringList families;
};
const CjkPackage kDesktopCjkPackages[] = {
    {"fonts-noto-cjk", {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans Mono CJK SC")}},
    {"fonts-wqy-microhei", {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Micro Hei Mono")}},
    {"fonts-wqy-zenhei",
     {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Zen Hei Mono"),
      QStringLiteral("WenQuanYi Zen Hei Sharp")}},
};

// A caption's words as drawn: from the pen's start to the end of their ink (a full-width
// colon's blank half after its dot may be cut off without a word being lost), in the
// caption widget's coordinates. Captions with gaps are drawn in 宋体's cells; the check of
// the drawn pixels below holds the window to that.
struct Run {
  QString text;
  double left = 0;
  double right = 0;
};

QList<Run> Runs(const QString& caption, const QFontMetricsF& metrics, double origin, bool inCells) {
  QList<Run> runs;
  const QList<CaptionRun> placed =
      inCells ? CellAlignedRuns(caption, metrics) : QList<CaptionRun>{{caption, 0}};
  for (const CaptionRun& run : placed) {
    const QString text = run.text.trimmed();
    if (text.isEmpty()) continue;
    const double left = origin + run.left + metrics.horizontalAdvance(run.text.left(run.text.indexOf(text)));
    runs.append({text, left, left + metrics.tightBoundingRect(text).right()});
  }
  return runs;
}

QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// A caption as drawn: its widget, the room the style gives the text (widget coordinates),
// where the text begins and its vertical extent.
struct DrawnCaption {
  QWidget* widget;
  QString text;
  QRectF room;
  double origin;
  bool inCells;   // a caption with gaps, drawn in 宋体's cells
  QRect exclude;  // the check box's indicator, not text
};

class Measure {
 public:
  explicit Measure(QWidget& window) : m_window(window) {}

  // Every reason a caption is not wholly readable, one line each.
  [[nodiscard]] QStringList Problems() {
    QStringList problems;
    for (const DrawnCaption& caption : Captions()) {
      const QFontMetricsF metrics(caption.widget->font());
      const QString name = caption.widget->objectName();
      const QList<Run> runs = Runs(caption.text, metrics, caption.origin, caption.inCells);
      if (caption.inCells) problems += InkOutsideRuns(caption, runs);
      // The text is centred on its line, as the controls draw it; what must fit is its ink.
      const double baseline = caption.room.center().y() - metrics.height() / 2 + metrics.ascent();
      for (const Run& run : runs) {
        const QRectF ink = metrics.tightBoundingRect(run.text);
        const double inkTop = baseline + ink.top();
        const double inkBottom = baseline + ink.bottom();
        if (inkTop < -0.5 || inkBottom > caption.widget->height() + 0.5) {
          problems << QStringLiteral("%1: \"%2\" drawn from %3 to %4 px, the control is %5 px high")
                          .arg(name, run.text)
                          .arg(inkTop)
                          .arg(inkBottom)
                          .arg(caption.widget->height());
        }
        if (run.left < caption.room.left() - 0.5 || run.right > caption.room.right() + 0.5) {
          problems << QStringLiteral("%1: \"%2\" spans %3..%4, room %5..%6")
                          .arg(name, run.text)
                          .arg(run.left)
                          .arg(run.right)
                          .arg(caption.room.left())
                          .arg(caption.room.right());
        }
        const QRectF drawn = QRectF(run.left, inkTop, run.right - run.left, inkBottom - inkTop)
                                 .translated(caption.widget->mapTo(&m_window, QPoint(0, 0)));
        for (QWidget* field : Fields()) {
          if (!field->isVisible() || field == caption.widget) continue;
          const QRectF covered(field->mapTo(&m_window, QPoint(0, 0)), field->size());
          // Touching is not covering: a pixel of overlap at the anti-aliased edge is none.
          if (covered.adjusted(1, 1, -1, -1).intersects(drawn)) {
            problems << QStringLiteral("%1: \"%2\" is covered by %3").arg(name, run.text, field->objectName());
          }
        }
      }
    }
    return problems;
  }

 private:
  std::vector<DrawnCaption> Captions() {
    std::vector<DrawnCaption> captions;
    for (QLabel* label : m_window.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      const QRectF room = label->contentsRect();
      captions.push_back({label, label->text(), room, room.left(), HasGaps(label->text()), QRect()});
    }
    for (QCheckBox* box : m_window.findChildren<QCheckBox*>()) {
      if (!box->isVisible()) continue;
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      captions.push_back({box, WithoutMnemonic(box->text()), room, static_cast<double>(room.left()),
                          HasGaps(box->text()), indicator});
    }
    for (QPushButton* button : m_window.findChildren<QPushButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      QStyleOptionButton option;
      option.initFrom(button);
      const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      const QString text = WithoutMnemonic(button->text());
      const double width = QFontMetricsF(button->font()).horizontalAdvance(text);
      captions.push_back({button, text, room, room.center().x() - width / 2, false, QRect()});
    }
    return captions;
  }

  static bool HasGaps(const QString& caption) { return caption.contains(QStringLiteral("  ")); }

  // The caption widget drawn alone: every pixel of its ink must lie on one of its words as
  // laid out (a pixel of slack for anti-aliasing), else the words are not where they count.
  static QStringList InkOutsideRuns(const DrawnCaption& caption, const QList<Run>& runs) {
    // Without the background the parent shows through: what is left is the caption's ink.
    const double scale = caption.widget->devicePixelRatioF();
    QImage shot((QSizeF(caption.widget->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(scale);
    shot.fill(Qt::transparent);
    caption.widget->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    QStringList problems;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (qAlpha(shot.pixel(x, y)) < 128) continue;
        const double at = (x + 0.5) / scale;
        if (!caption.exclude.isNull() && at >= caption.exclude.left() - 2 && at <= caption.exclude.right() + 2) continue;
        bool onRun = false;
        for (const Run& run : runs) onRun = onRun || (at >= run.left - 1.5 && at <= run.right + 1.5);
        if (!onRun) {
          problems << QStringLiteral("%1: ink at x %2 lies on none of its words").arg(caption.widget->objectName()).arg(at);
          return problems;
        }
      }
    }
    return problems;
  }

  // What a caption's words may not lie under: the fields and buttons of the window.
  std::vector<QWidget*> Fields() {
    std::vector<QWidget*> fields;
    for (QWidget* widget : m_window.findChildren<QWidget*>()) {
      if (qobject_cast<QLineEdit*>(widget) != nullptr && qobject_cast<QComboBox*>(widget->parentWidget()) == nullptr) {
        fields.push_back(widget);
      } else if (qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QListWidget*>(widget) != nullptr ||
                 qobject_cast<QPushButton*>(widget) != nullptr) {
        fields.push_back(widget);
      }
    }
    return fields;
  }

  QWidget& m_window;
};

// The zone list's items and the shop combo's items in the room their control gives them.
QStringList ItemProblems(const MainWindowForm& form) {
  QStringList problems;
  QListWidget* zones = form.zones;
  for (int row = 0; row < zones->count(); ++row) {
    QListWidgetItem* item = zones->item(row);
    QStyleOptionViewItem option;
    option.initFrom(zones->viewport());
    option.rect = zones->visualItemRect(item);
    option.font = zones->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = item->text();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.widget = zones;
    const QRect room = zones->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, zones);
    // The item view keeps a text margin on either side of the text.
    const int margin = zones->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, zones) + 1;
    const double width = QFontMetricsF(zones->font()).horizontalAdvance(item->text());
    // The text goes from the room's left to its right, or to the list's visible edge.
    const int visible = std::min(room.right() + 1, zones->viewport()->width()) - room.left();
    if (width + 2 * margin > visible + 0.5) {
      problems << QStringLiteral("选择列表框_收货区: \"%1\" needs %2 px, room %3 px from %4")
                      .arg(item->text())
                      .arg(width + 2 * margin, 0, 'f', 2)
                      .arg(visible)
                      .arg(room.left());
    }
  }
  QComboBox* shop = form.shopArea;
  QStyleOptionComboBox option;
  option.initFrom(shop);
  option.editable = false;
  const QRect field = shop->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, shop);
  for (int index = 0; index < shop->count(); ++index) {
    const double width = QFontMetricsF(shop->font()).horizontalAdvance(shop->itemText(index));
    if (width > field.width() + 0.5) {
      problems << QStringLiteral("组合框_店铺: \"%1\" needs %2 px, room %3 px").arg(shop->itemText(index)).arg(width).arg(field.width());
    }
  }
  return problems;
}

}  // namespace

class CaptionFitTest : public QObject {
  Q_OBJECT

 private slots:
  void everyCaptionFitsItsControl_data() {
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<int>("page");
    bool any = false;
    for (const CjkPackage& package : kDesktopCjkPackages) {
      if (!QFontDatabase::hasFamily(package.families.front())) continue;
      any = true;
      for (int page = 0; page < 4; ++page) {
        QTest::addRow("%s, page %d", package.name, page) << package.families << page;
      }
    }
    if (!any) QTest::addRow("no CJK font installed") << QStringList() << -1;
  }

  void everyCaptionFitsItsControl() {
    QFETCH(QStringList, families);
    QFETCH(int, page);
    if (page < 0) QSKIP("no CJK font of a Linux desktop is installed (fonts-noto-cjk, fonts-wqy-*)");
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    // A desktop whose only CJK font is this package: the window's choice among what it has.
    window.setFont(WindowFont(families));
    QVERIFY2(families.contains(QFontInfo(window.font()).family()), qPrintable(QFontInfo(window.font()).family()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(MainWindow::kDesignWidth, MainWindow::kDesignHeight));
    window.form().tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();

    QStringList problems = Measure(window).Problems();
    if (page == 0) problems += ItemProblems(window.form());
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("at scale %1 with %2:\n  ")
                                                .arg(window.windowHandle()->devicePixelRatio())
                                                .arg(QFontInfo(window.font()).family()) +
                                            problems.join(QStringLiteral("\n  "))));
  }
};

std::unique_ptr<QObject> MakeCaptionFitTest() { return std::make_unique<CaptionFitTest>(); }

}  // namespace velkor::app::testing

#include "CaptionFitTest.moc"
