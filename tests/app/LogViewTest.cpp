// SPDX-License-Identifier: MIT
// The coloured appends of the two logs: colours, face and size per fragment, text kept
// exactly, CR LF as one line break, markup kept as text, and the reader's caret.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <array>
#include <vector>

#include "AppTestSuites.h"
#include "app/LogView.h"

namespace velkor::app::testing {

namespace {

// One run of equal character format in a log, reduced to the fields the tests compare; the break
// entries Fragments adds leave family empty, size 0 and bold false.
struct Fragment {
  QString text;
  QColor colour;
  QString family;
  qreal pointSize = 0;
  bool bold = false;
};

std::vector<Fragment> Fragments(const QTextDocument& document) {
  std::vector<Fragment> fragments;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // A "\n" entry stands for each break between blocks, so the texts joined give the plain text;
    // it goes in only once the list holds something, so an empty first block adds nothing.
    if (!fragments.empty()) fragments.push_back({QStringLiteral("\n"), {}, {}, 0, false});
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      // Only the first family counts, an empty list gives an empty string, and bold means any
      // weight above Normal.
      const QStringList families = format.fontFamilies().toStringList();
      fragments.push_back({fragment.text(), format.foreground().color(), families.value(0), format.fontPointSize(),
                           format.fontWeight() > QFont::Normal});
    }
  }
  return fragments;
}

}  // namespace

class LogViewTest : public QObject {
  Q_OBJECT

 private slots:
  void paletteMapsWindowsColourValues_data() {
    QTest::addColumn<uint>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << uint(Colour::Red) << QColor(255, 0, 0);
    QTest::newRow("purple") << uint(Colour::Purple) << QColor(128, 0, 128);
    QTest::newRow("blue") << uint(Colour::Blue) << QColor(0, 0, 255);
    QTest::newRow("violet") << uint(Colour::Violet) << QColor(144, 0, 255);
    QTest::newRow("black") << uint(Colour::Black) << QColor(0, 0, 0);
  }

  void paletteMapsWindowsColourValues() {
    QFETCH(uint, value);
    QFETCH(QColor, colour);
    // Each value travels as uint and is cast back to Colour, so the row checks ToQColor on the
    // enum value itself.
    QCOMPARE(ToQColor(static_cast<Colour>(value)), colour);
  }

  void violetThenRedShowInTwoColoursWithNothingAdded() {
    QTextEdit log;
    AppendColouredText(log, QStringLiteral("可接任务"), Colour::Violet);
    AppendColouredText(log, QStringLiteral("已接手"), Colour::Red);
    // Two appends of different colours must stay two fragments with nothing between them, both in
    // the same face at 10 points and not bold.
    const std::vector<Fragment> fragments = Fragments(*log.document());
    QCOMPARE(fragments.size(), std::size_t{2});
    QCOMPARE(fragments[0].text, QStringLiteral("可接任务"));
    QCOMPARE(fragments[0].colour, QColor(144, 0, 255));
    QCOMPARE(fragments[1].text, QStringLiteral("已接手"));
    QCOMPARE(fragments[1].colour, QColor(255, 0, 0));
    for (const Fragment& fragment : fragments) {
      QCOMPARE(fragment.family, QStringLiteral("宋体"));
      QCOMPARE(fragment.pointSize, 10.0);
      QVERIFY(!fragment.bold);
    }
    QCOMPARE(log.toPlainText(), QStringLiteral("可接任务已接手"));
  }

  void crLfIsOneLineBreak() {
    QTextEdit log;
    AppendColouredText(log, QStringLiteral("准备就绪，开始扫描。。。。\r\n"), Colour::Red);
    AppendColouredText(log, QStringLiteral("一\r\n二\r\n"), Colour::Blue);
    QCOMPARE(log.toPlainText(), QStringLiteral("准备就绪，开始扫描。。。。\n一\n二\n"));
    // Three CR LF pairs give three breaks and so four blocks: the three lines and the empty block
    // after the last break.
    QCOMPARE(log.document()->blockCount(), 4);
  }

  void markupStaysText() {
    QTextEdit log;
    const QString page = QStringLiteral("<b>粗</b> &amp; <a href='x'>链接</a>\r\n");
    // Tags and the &amp; entity must come out as the very characters given, and no fragment may
    // turn bold from the <b> tag.
    AppendColouredText(log, page, Colour::Black);
    QCOMPARE(log.toPlainText(), QStringLiteral("<b>粗</b> &amp; <a href='x'>链接</a>\n"));
    for (const Fragment& fragment : Fragments(*log.document())) QVERIFY(!fragment.bold);
  }

  void appendsGoToTheEndWhereverTheReaderStands() {
    QTextEdit log;
    AppendColouredText(log, QStringLiteral("第一行\r\n"), Colour::Red);
    QTextCursor reader = log.textCursor();
    // The reader selects the second character of the first line; the next append must still land
    // after the last line and leave that selection where it is.
    reader.setPosition(1);
    reader.setPosition(2, QTextCursor::KeepAnchor);
    log.setTextCursor(reader);
    AppendColouredText(log, QStringLiteral("第二行\r\n"), Colour::Blue);
    QCOMPARE(log.toPlainText(), QStringLiteral("第一行\n第二行\n"));
    // The reader's selection is left alone.
    QCOMPARE(log.textCursor().selectionStart(), 1);
    QCOMPARE(log.textCursor().selectionEnd(), 2);
  }

  void caretAtTheEndFollowsTheNewText() {
    QTextEdit log;
    AppendColouredText(log, QStringLiteral("一\r\n"), Colour::Red);
    AppendColouredText(log, QStringLiteral("二"), Colour::Red);
    QVERIFY(log.textCursor().atEnd());
    // characterCount also counts the final paragraph separator, so the last position a caret can
    // take is characterCount - 1.
    QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
  }

  void aLogKeepsItsNewest20000Lines() {
    QTextEdit log;
    QString many;
    for (int i = 0; i < 20050; ++i) many += QStringLiteral("第%1行\r\n").arg(i);
    AppendColouredText(log, many, Colour::Violet);
    AppendColouredText(log, QStringLiteral("最后\r\n"), Colour::Red);
    // 20,000 whole lines and the empty line after the last break.
    QCOMPARE(log.document()->blockCount(), 20001);
    QCOMPARE(log.document()->firstBlock().text(), QStringLiteral("第51行"));
    // The last block is the empty one after the final break, so the last written line is the block
    // before it.
    QCOMPARE(log.document()->lastBlock().previous().text(), QStringLiteral("最后"));
    QVERIFY(log.textCursor().atEnd());
  }

  void aReaderKeepsTheLinesOnViewAndTheSelectionWhenOldLinesGo() {
    QTextEdit log;
    log.resize(320, 200);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    constexpr int kKept = 60;
    for (int i = 0; i < 100; ++i) AppendColouredText(log, QStringLiteral("第%1行\r\n").arg(i), Colour::Black, kKept);
    QCOMPARE(log.document()->blockCount(), kKept + 1);
    QCOMPARE(log.document()->firstBlock().text(), QStringLiteral("第40行"));

    // The reader selects the start of 第70行 and scrolls it to the top of the view.
    QTextCursor reader(log.document()->findBlockByNumber(30));
    reader.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
    log.setTextCursor(reader);
    QScrollBar& bar = *log.verticalScrollBar();
    // The view starts 3 pixels inside that line, so the check also sees whether a part-line offset
    // survives the trim.
    bar.setValue(qRound(log.document()->documentLayout()->blockBoundingRect(reader.block()).top()) + 3);
    const QString onTop = log.cursorForPosition(QPoint(1, 1)).block().text();
    const int topY = log.cursorRect(QTextCursor(log.document()->findBlockByNumber(30))).top();
    QCOMPARE(onTop, QStringLiteral("第70行"));

    for (int i = 100; i < 110; ++i) AppendColouredText(log, QStringLiteral("第%1行\r\n").arg(i), Colour::Red, kKept);
    QCOMPARE(log.document()->blockCount(), kKept + 1);
    QCOMPARE(log.document()->firstBlock().text(), QStringLiteral("第50行"));
    QCOMPARE(log.cursorForPosition(QPoint(1, 1)).block().text(), onTop);
    const QTextBlock line70 = log.document()->findBlockByNumber(20);
    QCOMPARE(line70.text(), QStringLiteral("第70行"));
    QCOMPARE(log.cursorRect(QTextCursor(line70)).top(), topY);  // not a pixel moved
    QCOMPARE(log.textCursor().selectedText(), QStringLiteral("第7"));
    QCOMPARE(log.textCursor().block().text(), QStringLiteral("第70行"));
    QVERIFY(!log.document()->isUndoRedoEnabled());
  }

  void aBurstAppendsWhatTheAppendsOneByOneWould_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<bool>("readerSelects");
    // The pieces mix a two-line piece, one with markup and no line break, and single lines, so a
    // burst has pieces that end mid-line and pieces that a cap of 3 pushes out.
    const QStringList mixed = {QStringLiteral("甲：此任务可以接手...开始判断任务配置\r\n"),
                               QStringLiteral("此人是您黑名单的人员\r\n继续扫描......\r\n"), QStringLiteral("<b>乙</b>"),
                               QStringLiteral("丙\r\n"), QStringLiteral("丁\r\n")};
    QTest::newRow("within the cap") << mixed << kLogMaxLines << false;
    QTest::newRow("beyond the cap") << mixed << 3 << false;
    QTest::newRow("beyond the cap, a reader's selection") << mixed << 3 << true;
  }

  void aBurstAppendsWhatTheAppendsOneByOneWould() {
    QFETCH(QStringList, texts);
    QFETCH(int, maxLines);
    QFETCH(bool, readerSelects);
    const std::array<Colour, 3> colours = {Colour::Violet, Colour::Black, Colour::Red};
    std::vector<ColouredText> burst;
    for (int i = 0; i < texts.size(); ++i) burst.push_back({texts[i], colours[static_cast<std::size_t>(i) % 3]});
    QTextEdit oneByOne;
    QTextEdit together;
    // Both logs start from the same two old lines; in the selecting row the reader selects the
    // first character of the second old line, the block before the empty last one.
    for (QTextEdit* log : {&oneByOne, &together}) {
      AppendColouredText(*log, QStringLiteral("旧一\r\n旧二\r\n"), Colour::Blue, maxLines);
      if (!readerSelects) continue;
      QTextCursor reader(log->document()->lastBlock().previous());
      reader.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
      log->setTextCursor(reader);
    }
    for (const ColouredText& piece : burst) AppendColouredText(oneByOne, piece.text, piece.colour, maxLines);
    // The burst goes in through one call; every comparison below requires it to match the pieces
    // appended one at a time.
    AppendColouredTexts(together, burst, maxLines);

    QCOMPARE(together.toPlainText(), oneByOne.toPlainText());
    QCOMPARE(together.document()->blockCount(), oneByOne.document()->blockCount());
    const std::vector<Fragment> expected = Fragments(*oneByOne.document());
    const std::vector<Fragment> got = Fragments(*together.document());
    // Equal fragment counts show the burst splits and merges runs as the single appends do;
    // boldness is not compared here.
    QCOMPARE(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      QCOMPARE(got[i].text, expected[i].text);
      QCOMPARE(got[i].colour, expected[i].colour);
      QCOMPARE(got[i].family, expected[i].family);
      QCOMPARE(got[i].pointSize, expected[i].pointSize);
    }
    QCOMPARE(together.textCursor().selectedText(), oneByOne.textCursor().selectedText());
    QCOMPARE(together.textCursor().position(), oneByOne.textCursor().position());
    // In both logs the caret ends at the end only when no reader selection was set.
    QCOMPARE(together.textCursor().atEnd(), !readerSelects);
  }

  void clearedLogStartsAgainAtTheTop() {
    QTextEdit log;
    AppendColouredText(log, QStringLiteral("旧\r\n"), Colour::Red);
    log.clear();
    AppendColouredText(log, QStringLiteral("新"), Colour::Violet);
    const std::vector<Fragment> fragments = Fragments(*log.document());
    // After clear() the new text is the sole fragment, in violet, with no empty block left before
    // it.
    QCOMPARE(fragments.size(), std::size_t{1});
    QCOMPARE(fragments[0].text, QStringLiteral("新"));
    QCOMPARE(fragments[0].colour, QColor(144, 0, 255));
  }
};

std::unique_ptr<QObject> MakeLogViewTest() { return std::make_unique<LogViewTest>(); }

}  // namespace velkor::app::testing

#include "LogViewTest.moc"
