// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grabbing/ListPageParser.h"
#include "grabbing/PublisherHistory.h"
#include "grabbing/TaskGrabber.h"
#include "http/RequestEngine.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace velkor::grabbing {
namespace {

using testing::RecordingWindow;
using Kind = RecordingWindow::Kind;

// Converts UTF-8 literals to GBK, the encoding the rendered pages and the log texts use.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// A missing fixture fails the test here but still returns an empty page.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VELKOR_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Renders two tasks with the fake platform's template and cuts them back out; the second uses the
// list-item form of the publish time, its own link id and a taken status.
TEST(ListPageTemplate, EveryFieldComesBackFromThePlatformsMarkup) {
  fake::TaskSpec plain;
  plain.orderNumber = "VK20100621";
  plain.praiseCell = "马上<b>不</b>带字好评";
  plain.publisher = "张三";
  plain.deposit = "99.90";
  plain.publishTime = "2010-6-21 9:05:00";
  plain.acceptPath = "k_jieshou.asp?id=7";
  fake::TaskSpec listItem = plain;
  listItem.orderNumber = "VK2";
  listItem.publisher = "li_si";
  listItem.status = "已被接手";
  listItem.publishTimeAsListItem = true;
  listItem.linkId = "8";
  listItem.acceptPath = "pjieshou.asp?id=8";
  const std::string page = fake::RenderListPage({plain, listItem});

  std::vector<TaskRecord> tasks;
  // The cursors carry the walk's position from one CutNextTask call to the next, so each page
  // needs a fresh set.
  WalkCursors cursors;
  while (auto t = CutNextTask(page, cursors)) tasks.push_back(*t);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].orderNumber, "VK20100621");
  // The praise cut keeps the closing "</p>" and the CRLF after it.
  EXPECT_EQ(tasks[0].praiseText, G("马上<b>不</b>带字好评</p>\r\n"));
  EXPECT_EQ(tasks[0].publisher, G("张三"));
  EXPECT_EQ(tasks[0].deposit, "99.90");
  EXPECT_EQ(tasks[0].publishTime, "2010-6-21 9:05:00");
  // The first spec sets no status, and the template's default is the waiting text.
  EXPECT_EQ(tasks[0].status, G("等待任务接手人"));
  EXPECT_EQ(tasks[0].acceptPath, "k_jieshou.asp?id=7");
  EXPECT_EQ(tasks[1].orderNumber, "VK2");
  EXPECT_EQ(tasks[1].publisher, "li_si");
  EXPECT_EQ(tasks[1].publishTime, "2010-6-21 9:05:00");
  EXPECT_EQ(tasks[1].status, G("已被接手"));
  EXPECT_EQ(tasks[1].acceptPath, "pjieshou.asp?id=8");
}

// The walk and the rules without a platform: every task here is rejected before any
// request, and the request engine points at nothing.
class ListPageHandlerTest : public ::testing::Test {
 protected:
  // Requests go to port 1 on the loopback address, and every listing's publisher is blacklisted,
  // so no test here reaches the network.
  ListPageHandlerTest()
      : m_context{m_window, m_requests, "http://127.0.0.1:1", m_stop, platform::Pacing{}},
        m_history(m_dir.path(),
                  [] {
                    // The history and the grabber are given the same fixed day, so records made
                    // through either count for the other.
                    return LocalDate{2010, 6, 21};
                  }),
        m_grabber(m_context, m_history, m_dir.path(), [] {
          return LocalDate{2010, 6, 21};
        }) {
    m_window.Edit([](settings::Settings& s) {
      s.publisherBlacklist = "seller";  // every task's publisher: no task gets as far as a request
      s.depositMin = "0";
      s.depositMax = "1000";
    });
  }

  std::vector<std::string> Logs() const { return m_window.LogTexts(); }

  // Members are built in this order: m_context needs the window, the engine and the stop flag
  // above it, and the history needs m_dir.
  testing::TempDir m_dir;
  RecordingWindow m_window;
  http::RequestEngine m_requests;
  // Zero means run; a test assigns 1 to raise the stop before the walk.
  StopFlag m_stop{0};
  platform::WorkContext m_context;
  PublisherHistory m_history;
  TaskGrabber m_grabber;
};

// Every listing has the same order number, accept path and blacklisted publisher; only the praise
// cell and the status vary.
fake::TaskSpec Listing(const char* praise, const char* status = "等待任务接手人") {
  fake::TaskSpec listing;
  listing.orderNumber = "VK1";
  listing.praiseCell = praise;
  listing.publisher = "seller";
  listing.status = status;
  listing.acceptPath = "k_jieshou.asp?id=1";
  return listing;
}

// Each enabled mode found in the cell gives one announcement followed by one blacklist line, so
// two modes give 4 logs, in that order.
TEST_F(ListPageHandlerTest, ACellWithTwoModesIsJudgedForEachEnabledModeInOrder) {
  m_window.Edit([](settings::Settings& s) {
    s.praiseNowText = true;
    s.praiseDay2Text = true;
    s.praiseDay1Text = true;
  });
  // Modes 1 and 4 stand in the cell; mode 3 is enabled but absent.
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评 2天后带字好评")}));
  const auto logs = Logs();
  ASSERT_EQ(logs.size(), 4u);
  const std::string announced = G("此任务可以接手...开始判断任务配置\r\n");
  EXPECT_NE(logs[0].find(announced), std::string::npos);
  EXPECT_NE(logs[1].find(G("此人是您黑名单的人员")), std::string::npos);
  EXPECT_NE(logs[2].find(announced), std::string::npos);
  EXPECT_NE(logs[3].find(G("此人是您黑名单的人员")), std::string::npos);
}

// The first and third listings' modes are off and the second is not waiting, so nothing is judged
// and nothing is logged.
TEST_F(ListPageHandlerTest, TasksThatDoNotWaitOrWhoseModeIsOffAreSkippedSilently) {
  m_window.Edit([](settings::Settings& s) { s.praiseNowNoText = true; });
  m_grabber.HandleListPage(
      fake::RenderListPage({Listing("马上带字好评"), Listing("马上<b>不</b>带字好评", "已被接手"), Listing("3天后带字好评")}));
  EXPECT_TRUE(Logs().empty());
}

// The status cut on this page comes out empty, so the task never counts as waiting.
TEST_F(ListPageHandlerTest, AStatusWrittenInCapitalPIsNeverJudged) {
  m_window.Edit([](settings::Settings& s) { s.praiseNowText = true; });
  m_grabber.HandleListPage(ReadFixture("list_page_status_in_capital_P.html"));
  EXPECT_TRUE(Logs().empty());
}

// With the name listed twice, separated by a full-width comma, the log holds one announcement and
// two blacklist lines.
TEST_F(ListPageHandlerTest, BlacklistNameThatStandsTwiceLogsTwice) {
  m_window.Edit([](settings::Settings& s) {
    s.praiseNowText = true;
    s.publisherBlacklist = G("seller，seller");
  });
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评")}));
  ASSERT_EQ(Logs().size(), 3u);
}

// One record for "seller" with a limit of 1 puts the publisher at its limit, so both rules fire.
TEST_F(ListPageHandlerTest, BlacklistAndDailyLimitBothReportInThatOrder) {
  (void)m_history.AppendPublisherRecord("seller");
  m_window.Edit([](settings::Settings& s) {
    s.praiseNowText = true;
    s.autoFilter = true;
    s.perPublisherLimit = "1";
  });
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评")}));
  // CallsOf keeps each log call's colour: the announcement, the blacklist line in black, then the
  // daily-limit line in purple.
  const auto calls = m_window.CallsOf(Kind::Log);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].colour, Colour::Black);
  EXPECT_EQ(calls[2].colour, Colour::Purple);
  EXPECT_NE(calls[2].text.find(G("此人的任务已接手过，条件性放弃扫描此任务。\r\n继续扫描......\r\n")),
            std::string::npos);
}

// Only the first announcement is logged: its blacklist line is not written, and the second listing
// is never reached.
TEST_F(ListPageHandlerTest, ARaisedStopEndsTheWalkAfterTheCurrentJudgement) {
  m_window.Edit([](settings::Settings& s) { s.praiseNowText = true; });
  m_stop = 1;
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评"), Listing("马上带字好评")}));
  // The first task is announced (the blacklist loop sees the stop), the second never.
  EXPECT_EQ(Logs().size(), 1u);
}

}  // namespace
}  // namespace velkor::grabbing
