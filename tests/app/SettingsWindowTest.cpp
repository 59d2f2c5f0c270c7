// SPDX-License-Identifier: MIT
// The settings controls and the settings file: the first start, "保存配置" with its
// checks and boxes, the file's contents, a restart, a file that cannot be written and
// the password kept out of the file.
#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <chrono>
#include <fstream>
#include <sstream>

#include "AppTestSuites.h"
#include "TypeText.h"
#include "WindowFixture.h"
#include "grabbing/PacingMemory.h"
#include "text/Encoding.h"

namespace velkor::app::testing {

namespace {

// These are the object names of the ten line edits.
// firstStartShowsEveryFieldEmptyAndNothingChecked checks each one for an empty text, so a new edit
// field belongs here.
const QStringList kTextFields = {
    QStringLiteral("编辑框_用户名"),     QStringLiteral("编辑框_密码"),         QStringLiteral("编辑框_小号"),
    QStringLiteral("编辑框_担保金大于等于"), QStringLiteral("编辑框_担保金小于等于"), QStringLiteral("编辑框_要抢任务数"),
    QStringLiteral("编辑框_次数"),       QStringLiteral("编辑框_提示音路径"),   QStringLiteral("编辑框_过滤"),
    QStringLiteral("编辑框_延迟")};

// These are the object names of the nine check boxes that must start unchecked. The delay box is
// among them even though its value is never stored.
const QStringList kCheckBoxes = {
    QStringLiteral("选择框_自动过滤"),       QStringLiteral("选择框_任务提示"),       QStringLiteral("选择框_确认支付"),
    QStringLiteral("选择框_马上带字好评"),   QStringLiteral("选择框_马上不带字好评"), QStringLiteral("选择框_一天后带字好评"),
    QStringLiteral("选择框_二天后带字好评"), QStringLiteral("选择框_三天后带字好评"), QStringLiteral("选择框_延迟")};

// The settings file's lines, as text.
QStringList FileLines(const std::filesystem::path& file) {
  // The file is read in binary so the CRLF line ends survive, then converted from GBK before
  // splitting.
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  QString text = QString::fromStdString(text::GbkToUtf8(bytes.str()));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // The file ends with CRLF, which leaves an empty last piece. Dropping it lets tests compare the
  // exact list of lines.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

std::string FileBytes(const std::filesystem::path& file) {
  // Raw bytes, unconverted, for the byte-for-byte checks that a refused save left the earlier file
  // unchanged.
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Type(WindowFixture& fixture, const QString& field, const QString& text) {
  auto* edit = fixture.Find<QLineEdit>(field);
  // Clearing first makes the field hold exactly text afterwards. An empty text therefore leaves
  // the field empty, which the deposit rows rely on.
  edit->clear();
  TypeText(edit, text);
}

// Fills the five fields whose absence produces a box on save: user name, password, taker account
// and both deposit bounds. Tests then change or clear one of them.
void FillRequiredFields(WindowFixture& fixture) {
  Type(fixture, QStringLiteral("编辑框_用户名"), QStringLiteral("张三"));
  Type(fixture, QStringLiteral("编辑框_密码"), QStringLiteral("pw"));
  Type(fixture, QStringLiteral("编辑框_小号"), QStringLiteral("taker"));
  Type(fixture, QStringLiteral("编辑框_担保金大于等于"), QStringLiteral("10"));
  Type(fixture, QStringLiteral("编辑框_担保金小于等于"), QStringLiteral("100"));
}

void ClickSave(WindowFixture& fixture) {
  // The save button is found by its object name. One click runs the field checks, the possible
  // boxes and the write.
  QTest::mouseClick(fixture.Find<QPushButton>(QStringLiteral("按钮_登陆")), Qt::LeftButton);
}

// Each box becomes "title|text" in the order it appeared, so a single QCOMPARE checks the count,
// the order and the wording.
QStringList BoxTexts(const RecordingDialogs& dialogs) {
  QStringList texts;
  for (const auto& box : dialogs.boxes) texts << box.title + QLatin1Char('|') + box.text;
  return texts;
}

}  // namespace

// Every slot builds its own WindowFixture, so no test sees another's settings file, keyring
// entries or dialog records.
class SettingsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartShowsEveryFieldEmptyAndNothingChecked() {
    WindowFixture fixture;
    // The fixture starts without a settings file. The same check after the controls are inspected
    // shows that merely opening the window wrote nothing.
    QVERIFY(!std::filesystem::exists(fixture.settingsFile()));
    for (const QString& name : kTextFields) QCOMPARE(fixture.Find<QLineEdit>(name)->text(), QString());
    for (const QString& name : kCheckBoxes) QVERIFY2(!fixture.Find<QCheckBox>(name)->isChecked(), qPrintable(name));
    QCOMPARE(fixture.Find<QComboBox>(QStringLiteral("组合框_店铺"))->currentText(), QStringLiteral("选择店铺"));
    auto* zones = fixture.Find<QListWidget>(QStringLiteral("选择列表框_收货区"));
    for (int i = 0; i < zones->count(); ++i) QCOMPARE(zones->item(i)->checkState(), Qt::Unchecked);
    // Opening the window writes nothing.
    QVERIFY(!std::filesystem::exists(fixture.settingsFile()));
    QVERIFY(fixture.dialogs.boxes.empty());
  }

  void savedChoicesComeBackAfterARestart() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    Type(fixture, QStringLiteral("编辑框_要抢任务数"), QStringLiteral("3"));
    Type(fixture, QStringLiteral("编辑框_次数"), QStringLiteral("2"));
    Type(fixture, QStringLiteral("编辑框_提示音路径"), QStringLiteral("/tmp/铃声.wav"));
    Type(fixture, QStringLiteral("编辑框_过滤"), QStringLiteral("李四，王五,赵六"));
    fixture.Find<QComboBox>(QStringLiteral("组合框_店铺"))->setCurrentIndex(1);
    auto* zones = fixture.Find<QListWidget>(QStringLiteral("选择列表框_收货区"));
    zones->item(0)->setCheckState(Qt::Checked);
    zones->item(2)->setCheckState(Qt::Checked);
    fixture.Find<QCheckBox>(QStringLiteral("选择框_确认支付"))->setChecked(true);
    fixture.Find<QCheckBox>(QStringLiteral("选择框_马上带字好评"))->setChecked(true);
    ClickSave(fixture);

    // Exactly one box appears, with no icon. The success box is the only feedback of a good save.
    QCOMPARE(BoxTexts(fixture.dialogs), QStringList{QStringLiteral("保存配置成功|保存配置成功！")});
    QCOMPARE(fixture.dialogs.boxes[0].icon, Dialogs::Icon::None);
    const QStringList lines = FileLines(fixture.settingsFile());
    // The key order is fixed and booleans are written as 真 or 假. Each of the four zones gets its
    // own numbered key, and the password line is empty because the default fixture has a keyring.
    const QStringList expected = {
        QStringLiteral("[保存配置]"),      QStringLiteral("用户名=张三"),     QStringLiteral("密码="),
        QStringLiteral("店铺=1"),          QStringLiteral("小号=taker"),      QStringLiteral("担保金大于=10"),
        QStringLiteral("担保金小于=100"),  QStringLiteral("要抢任务数=3"),    QStringLiteral("收货区0=真"),
        QStringLiteral("收货区1=假"),      QStringLiteral("收货区2=真"),      QStringLiteral("收货区3=假"),
        QStringLiteral("次数=2"),          QStringLiteral("自动过滤=假"),     QStringLiteral("任务提示=假"),
        QStringLiteral("确认支付=真"),     QStringLiteral("马上带字好评=真"), QStringLiteral("马上不带字好评=假"),
        QStringLiteral("一天后带字好评=假"), QStringLiteral("二天后带字好评=假"), QStringLiteral("三天后带字好评=假"),
        QStringLiteral("提示音路径=/tmp/铃声.wav"), QStringLiteral("过滤内容=李四，王五,赵六")};
    QCOMPARE(lines, expected);
    // With a keyring the password is kept there, never in the file.
    QCOMPARE(fixture.passwords().entries().size(), std::size_t{1});

    // After the reopen, every value must come back from the file, and the password from the
    // keyring.
    fixture.Reopen();
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_用户名"))->text(), QStringLiteral("张三"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_密码"))->text(), QStringLiteral("pw"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_小号"))->text(), QStringLiteral("taker"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_担保金大于等于"))->text(), QStringLiteral("10"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_担保金小于等于"))->text(), QStringLiteral("100"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_要抢任务数"))->text(), QStringLiteral("3"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_次数"))->text(), QStringLiteral("2"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_提示音路径"))->text(), QStringLiteral("/tmp/铃声.wav"));
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_过滤"))->text(), QStringLiteral("李四，王五,赵六"));
    QCOMPARE(fixture.Find<QComboBox>(QStringLiteral("组合框_店铺"))->currentIndex(), 1);
    zones = fixture.Find<QListWidget>(QStringLiteral("选择列表框_收货区"));
    QCOMPARE(zones->item(0)->checkState(), Qt::Checked);
    QCOMPARE(zones->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(zones->item(2)->checkState(), Qt::Checked);
    QCOMPARE(zones->item(3)->checkState(), Qt::Unchecked);
    QVERIFY(fixture.Find<QCheckBox>(QStringLiteral("选择框_确认支付"))->isChecked());
    QVERIFY(fixture.Find<QCheckBox>(QStringLiteral("选择框_马上带字好评"))->isChecked());
    QVERIFY(!fixture.Find<QCheckBox>(QStringLiteral("选择框_自动过滤"))->isChecked());
    // The live copy the engine reads follows the loaded controls.
    QCOMPARE(fixture.live().ShopArea(), 1);
    QVERIFY(fixture.live().Zone(2));
    // The live copy holds text as GBK bytes, so it is compared with the converted string, not the
    // UTF-8 one.
    QCOMPARE(fixture.live().Text(&settings::Settings::userName), text::Utf8ToGbk("张三"));
  }

  void requiredFieldStopsTheSaveWithItsMessage_data() {
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QString>("message");
    // Only the first missing field in the order user name, password, taker account is reported.
    // Each row fills exactly the fields before the one it expects to be asked for.
    QTest::newRow("nothing filled: only the user name is asked for")
        << QStringList{} << QStringLiteral("请添写你的用户名！");
    QTest::newRow("no password") << QStringList{QStringLiteral("编辑框_用户名"), QStringLiteral("编辑框_小号")}
                                 << QStringLiteral("请添写你的密码！");
    QTest::newRow("no taker account") << QStringList{QStringLiteral("编辑框_用户名"), QStringLiteral("编辑框_密码")}
                                      << QStringLiteral("您好的小号没有添写哟！");
  }

  void requiredFieldStopsTheSaveWithItsMessage() {
    QFETCH(QStringList, filled);
    QFETCH(QString, message);
    WindowFixture fixture;
    // Every filled field gets the same text "x". Its content does not matter, only that the field
    // is not empty.
    for (const QString& field : filled) Type(fixture, field, QStringLiteral("x"));
    ClickSave(fixture);
    QCOMPARE(BoxTexts(fixture.dialogs), QStringList{QStringLiteral("信息：|") + message});
    // A refused save creates no file.
    QVERIFY(!std::filesystem::exists(fixture.settingsFile()));
  }

  void requiredFieldLeavesAnExistingFileUntouched() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    ClickSave(fixture);
    const std::string before = FileBytes(fixture.settingsFile());
    fixture.Find<QLineEdit>(QStringLiteral("编辑框_用户名"))->clear();
    // The blacklist change proves the refused save wrote nothing at all, not merely an unchanged
    // file.
    Type(fixture, QStringLiteral("编辑框_过滤"), QStringLiteral("changed"));
    // Clearing the first save's success box leaves only the refusal in the comparison.
    fixture.dialogs.boxes.clear();
    ClickSave(fixture);
    QCOMPARE(BoxTexts(fixture.dialogs), QStringList{QStringLiteral("信息：|请添写你的用户名！")});
    QCOMPARE(FileBytes(fixture.settingsFile()), before);
  }

  // Filled, so not "请添写你的用户名！"; but the file would give it back empty, so refused.
  void aSingleBlankCountsAsFilledAndIsRefused() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    // A single blank passes the empty-field check, so the refusal comes from the later whitespace
    // check, which names the field in its message.
    Type(fixture, QStringLiteral("编辑框_用户名"), QStringLiteral(" "));
    ClickSave(fixture);
    QCOMPARE(BoxTexts(fixture.dialogs),
             QStringList{QStringLiteral("信息：|配置没有保存：\n“用户名”的开头或结尾有空白，保存后读回时会被去掉，"
                                        "请删去这些空白。")});
  }

  void depositWarningGoesBeforeTheSave_data() {
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QStringList>("boxes");
    const QString saved = QStringLiteral("保存配置成功|保存配置成功！");
    // The deposit boxes only warn: the save goes on and its success box follows. With both bounds
    // empty, only the lower bound is named.
    QTest::newRow("lower empty") << QString() << QStringLiteral("100")
                                 << QStringList{QStringLiteral("信息：|请设置担保金最小单位！"), saved};
    QTest::newRow("upper empty") << QStringLiteral("10") << QString()
                                 << QStringList{QStringLiteral("信息：|请设置担保金最大单位！"), saved};
    QTest::newRow("both empty: only the lower bound is asked for")
        << QString() << QString() << QStringList{QStringLiteral("信息：|请设置担保金最小单位！"), saved};
    QTest::newRow("both filled") << QStringLiteral("10") << QStringLiteral("100") << QStringList{saved};
  }

  void depositWarningGoesBeforeTheSave() {
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QStringList, boxes);
    WindowFixture fixture;
    FillRequiredFields(fixture);
    Type(fixture, QStringLiteral("编辑框_担保金大于等于"), lower);
    Type(fixture, QStringLiteral("编辑框_担保金小于等于"), upper);
    ClickSave(fixture);
    QCOMPARE(BoxTexts(fixture.dialogs), boxes);
    const QStringList lines = FileLines(fixture.settingsFile());
    // An empty bound is still saved, as a key with nothing after the equals sign.
    QVERIFY(lines.contains(QStringLiteral("担保金大于=") + lower));
    QVERIFY(lines.contains(QStringLiteral("担保金小于=") + upper));
  }

  void unwritableFileGivesAFailureBoxInsteadOfSuccess() {
    WindowFixture fixture;
    // A directory where the file should be: no user, not even root, can write it.
    std::filesystem::create_directory(fixture.settingsFile());
    FillRequiredFields(fixture);
    ClickSave(fixture);
    QCOMPARE(fixture.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.boxes[0].title, QStringLiteral("信息："));
    // Only the start of the text is fixed. What follows may vary with the system's error, so it is
    // printed when the check fails.
    QVERIFY2(fixture.dialogs.boxes[0].text.startsWith(QStringLiteral("保存配置失败！")),
             qPrintable(fixture.dialogs.boxes[0].text));
    // The failed save leaves the directory in place.
    QVERIFY(std::filesystem::is_directory(fixture.settingsFile()));
  }

  void passwordInTheFileIsLoggedOnce() {
    // Without a keyring, the password goes into the file itself.
    WindowFixture fixture(/*keyringAvailable=*/false);
    FillRequiredFields(fixture);
    ClickSave(fixture);
    // A second save checks that the notice about the file is written only once per window, not
    // once per save.
    ClickSave(fixture);
    QVERIFY(FileLines(fixture.settingsFile()).contains(QStringLiteral("密码=pw")));
    const QString log = fixture.Find<QTextEdit>(QStringLiteral("超级编辑框1"))->toPlainText();
    QCOMPARE(log.count(QStringLiteral("Configuration.dll")), 1);
    // The notice names the file but never the password.
    QVERIFY(!log.contains(QStringLiteral("pw")));
  }

  void delayFieldsStartEmptyInEveryRun() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    Type(fixture, QStringLiteral("编辑框_延迟"), QStringLiteral("5"));
    fixture.Find<QCheckBox>(QStringLiteral("选择框_延迟"))->setChecked(true);
    ClickSave(fixture);
    fixture.Reopen();
    // The delay field and its check box are not stored, so a reopen gives them back empty and
    // unchecked, and the live copy has the delay off.
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("编辑框_延迟"))->text(), QString());
    QVERIFY(!fixture.Find<QCheckBox>(QStringLiteral("选择框_延迟"))->isChecked());
    QVERIFY(!fixture.live().Flag(&settings::Settings::delayEnabled));
  }

  void storedShopValueSelectsItsItem_data() {
    QTest::addColumn<QByteArray>("stored");  // GBK bytes of the value
    QTest::addColumn<int>("selection");
    // Rows map stored values to selections: "2" gives 2; text that is not a number, or nothing,
    // gives the first item; -1 or an index past the last item gives no selection.
    QTest::newRow("paipai") << QByteArray("2") << 2;
    QTest::newRow("not a number: the first item") << QByteArray("abc") << 0;
    QTest::newRow("empty: the first item") << QByteArray() << 0;
    QTest::newRow("nothing selected") << QByteArray("-1") << -1;
    QTest::newRow("no such item: nothing selected") << QByteArray("9") << -1;
  }

  void storedShopValueSelectsItsItem() {
    QFETCH(QByteArray, stored);
    QFETCH(int, selection);
    WindowFixture fixture;
    {
      // The file is written by hand, byte for byte, with the row's value, which bypasses the
      // window's own save checks. The inner scope closes the stream so the bytes are on disk
      // before Reopen reads them.
      std::ofstream file(fixture.settingsFile(), std::ios::binary);
      file << "[\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3]\r\n\xB5\xEA\xC6\xCC=" << stored.toStdString() << "\r\n";
    }
    fixture.Reopen();
    QCOMPARE(fixture.Find<QComboBox>(QStringLiteral("组合框_店铺"))->currentIndex(), selection);
    // The live copy takes the same index as the combo box, including -1.
    QCOMPARE(fixture.live().ShopArea(), selection);
  }

  // What GBK cannot hold would come back as "?": refused before anything is written.
  void aCharacterGbkLacksIsRefusedNamingItsField() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    ClickSave(fixture);
    const std::string before = FileBytes(fixture.settingsFile());
    fixture.dialogs.boxes.clear();
    // The taker account gets a character that GBK cannot encode. The earlier successful save
    // provides the file that must stay byte-identical.
    Type(fixture, QStringLiteral("编辑框_小号"), QStringLiteral("Jörg"));
    ClickSave(fixture);
    QCOMPARE(fixture.dialogs.boxes.size(), std::size_t{1});
    const QString box = fixture.dialogs.boxes[0].text;
    QVERIFY2(box.startsWith(QStringLiteral("配置没有保存：")), qPrintable(box));
    // The refusal quotes the offending character itself.
    QVERIFY2(box.contains(QStringLiteral("ö")), qPrintable(box));
    QCOMPARE(FileBytes(fixture.settingsFile()), before);
  }

  // A pasted text keeps to one line: a break becomes a space, in the blacklist a comma.
  void pastedLineBreaksNeverReachTheFile() {
    WindowFixture fixture;
    auto* user = fixture.Find<QLineEdit>(QStringLiteral("编辑框_用户名"));
    auto* blacklist = fixture.Find<QLineEdit>(QStringLiteral("编辑框_过滤"));
    QApplication::clipboard()->setText(QStringLiteral("张\r\n三\n"));
    user->setFocus();
    user->paste();
    // The pasted text "张\r\n三\n" gives "张 三": CRLF counts as a single break that becomes one
    // space, and the trailing break is dropped.
    QCOMPARE(user->text(), QStringLiteral("张 三"));
    QApplication::clipboard()->setText(QStringLiteral("李四\n王五\r\n赵六"));
    blacklist->paste();
    // In the blacklist each break becomes a comma, and the live copy takes the joined text at
    // once, with no save.
    QCOMPARE(blacklist->text(), QStringLiteral("李四,王五,赵六"));
    QCOMPARE(fixture.live().Text(&settings::Settings::publisherBlacklist), text::Utf8ToGbk("李四,王五,赵六"));
  }

  // The menu item 自适应刷新 is on by default (a file without the section reads as on), live
  // at once, and saved with the page in its own section once the user turns it off.
  void adaptivePacingIsLiveAndSavedInItsOwnSection() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    auto* item = fixture.window().form().adaptivePacingAction;
    // On by default: the menu item is checked and the live flag is set before any save.
    QVERIFY(item->isChecked());
    QVERIFY(fixture.live().Flag(&settings::Settings::adaptivePacing));
    ClickSave(fixture);
    // While the item stays on, the save writes no [高级] section at all.
    QVERIFY(!FileLines(fixture.settingsFile()).contains(QStringLiteral("[高级]")));
    // trigger() toggles the item as a user would, and the live flag follows without a save.
    item->trigger();
    QVERIFY(!fixture.live().Flag(&settings::Settings::adaptivePacing));
    ClickSave(fixture);
    const QStringList lines = FileLines(fixture.settingsFile());
    // The section comes last in the file, so the final two lines are its header and its single
    // key.
    QCOMPARE(lines.mid(lines.size() - 2), QStringList({QStringLiteral("[高级]"), QStringLiteral("自适应刷新=假")}));
    fixture.Reopen();
    QVERIFY(!fixture.window().form().adaptivePacingAction->isChecked());
    QVERIFY(!fixture.live().Flag(&settings::Settings::adaptivePacing));
  }

  // Turned on, the menu item says in a notice line where the pacing will start: from the
  // gap the run directory remembers for this platform, or back to back.
  void adaptivePacingSaysTheGapItStartsFrom() {
    WindowFixture fixture;
    auto* item = fixture.window().form().adaptivePacingAction;
    auto* log = fixture.window().form().activityLog;
    // The item starts on, so this first trigger turns it off and writes nothing to the log.
    item->trigger();  // turned off: nothing to say
    QCOMPARE(log->toPlainText(), QString());
    item->trigger();
    QCOMPARE(log->toPlainText(),
             QStringLiteral("自适应刷新：还没有学得的间隔，先连续刷新，第一次被限流时按此前一秒的刷新次数定下间隔\n"));
    // Turned off again, so the next trigger produces a fresh notice in the cleared log.
    item->trigger();
    log->clear();
    // Learned 5 minutes 10 seconds ago, which the notice rounds down to "5 分钟前".
    const auto learnedAt = std::chrono::system_clock::now() - std::chrono::minutes(5) - std::chrono::seconds(10);
    // The gap is stored for the fixture's platform address in its run directory, so turning the
    // item on finds it.
    QVERIFY(grabbing::PacingMemory(fixture.runDirectory(), "http://127.0.0.1:9", [&] { return learnedAt; })
                .Remember({std::chrono::milliseconds(120), 1}));
    item->trigger();
    // A 120 ms gap is 1000 / 120 ≈ 8.3 refreshes a second, shown with one decimal.
    QCOMPARE(log->toPlainText(), QStringLiteral("自适应刷新：从上次学得的间隔 120 毫秒（约 8.3 次/秒）开始（5 分钟前学得）\n"));
  }

  // The file gives back at most 10,239 bytes of a value: a longer blacklist is refused
  // rather than cut short at the next start, and the file keeps what it held.
  void longBlacklistIsRefused() {
    WindowFixture fixture;
    FillRequiredFields(fixture);
    ClickSave(fixture);
    const std::string before = FileBytes(fixture.settingsFile());
    QString blacklist;
    // The entries "名0," up to "名2999," take 3 GBK bytes each plus 10,890 digit bytes in all. That
    // makes 19,890 GBK bytes, well above the limit.
    for (int i = 0; i < 3000; ++i) blacklist += QStringLiteral("名%1,").arg(i);
    // setText skips typing 3000 entries one key at a time.
    fixture.Find<QLineEdit>(QStringLiteral("编辑框_过滤"))->setText(blacklist);
    fixture.dialogs.boxes.clear();
    ClickSave(fixture);
    // Each entry is one byte shorter in GBK than in UTF-8, since 名 takes 3 bytes in UTF-8 and 2 in
    // GBK. Subtracting 3000 therefore gives the GBK length the message reports: 19,890.
    const int bytes = static_cast<int>(blacklist.toUtf8().size()) - 3000;  // 名 is 3 bytes in UTF-8, 2 in GBK
    QCOMPARE(BoxTexts(fixture.dialogs),
             QStringList{QStringLiteral("信息：|配置没有保存：\n“发布方黑名单”太长（%1 字节），配置文件最多只能读回 "
                                        "10239 字节。")
                             .arg(bytes)});
    // The refused save leaves the file from the first save exactly as it was.
    QCOMPARE(FileBytes(fixture.settingsFile()), before);
  }
};

// Gives the suite runner a fresh instance of this test object.
std::unique_ptr<QObject> MakeSettingsWindowTest() { return std::make_unique<SettingsWindowTest>(); }

}  // namespace velkor::app::testing

#include "SettingsWindowTest.moc"
