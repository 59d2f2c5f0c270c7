// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/TaskGrabber.h"
#include "grabbing/PublisherHistory.h"
#include "http/RequestEngine.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace velkor::engine {
namespace {

using testing::RecordingEvents;
using Kind = RecordingEvents::Kind;

// Log texts and settings compare in GBK, so every expected piece of text is converted from its
// UTF-8 literal first.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Reads the fixture in binary so its bytes reach the parser unchanged; a missing file fails the
// test but still returns an empty page.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VELKOR_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The walk and the rules without a platform: every task here is rejected before any
// request, and the request engine points at nothing.
class ListPageHandlerTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, which this list relies on: the context needs the
  // events, settings and requests, the history needs the directory, the keeper needs the history.
  // The history and the grabber get the same fixed day, so the day's counts agree.
  ListPageHandlerTest()
      : m_context(m_events, m_settings, m_requests, "http://127.0.0.1:1", Pacing{}),
        m_history(m_dir.path(),
                  [] {
                    return grabbing::LocalDate{2010, 6, 21};
                  }),
        m_keeper(m_history, m_events),
        m_grabber(
            m_context, m_keeper, [] { return grabbing::LocalDate{2010, 6, 21}; },
            grabbing::PacingMemory(m_dir.path(), "http://127.0.0.1:1")) {
    // The walk ends as soon as the stop is raised, so each test starts with it cleared.
    m_context.stop.Clear();
    m_settings.Edit([](settings::Settings& s) {
      s.publisherBlacklist = "seller";  // every task's publisher: no task gets as far as a request
      // The range 0 to 1000 lets the listing's deposit pass; raising the minimum to 100 later
      // turns that into a rejection.
      s.depositMin = "0";
      s.depositMax = "1000";
    });
  }

  std::vector<std::string> Logs() const { return m_events.LogTexts(); }

  testing::TempDir m_dir;
  RecordingEvents m_events;
  LiveSettings m_settings;
  http::RequestEngine m_requests;
  WorkContext m_context;
  grabbing::PublisherHistory m_history;
  HistoryKeeper m_keeper;
  TaskGrabber m_grabber;
};

// Every listing has order number VK1, so two calls describe the same task unless the order number
// is changed afterwards. Only the default waiting status gets judged.
fake::TaskSpec Listing(const char* praise, const char* status = "等待任务接手人") {
  fake::TaskSpec listing;
  listing.orderNumber = "VK1";
  listing.praiseCell = praise;
  listing.publisher = "seller";
  listing.status = status;
  listing.acceptPath = "k_jieshou.asp?id=1";
  return listing;
}

TEST_F(ListPageHandlerTest, ACellWithTwoEnabledModesIsJudgedOnce) {
  m_settings.Edit([](settings::Settings& s) {
    s.praiseNowText = true;
    s.praiseDay2Text = true;
    s.praiseDay1Text = true;
  });
  // Modes 1 and 4 stand in the cell; mode 3 is enabled but absent.
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评 2天后带字好评")}));
  const auto logs = Logs();
  // One line says the task can be taken and one gives the blacklist verdict; judging each enabled
  // mode separately would double both.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find(G("此任务可以接手...开始判断任务配置\r\n")), std::string::npos);
  EXPECT_NE(logs[1].find(G("此人是您黑名单的人员")), std::string::npos);
}

TEST_F(ListPageHandlerTest, TasksThatDoNotWaitOrWhoseModeIsOffAreSkippedSilently) {
  m_settings.Edit([](settings::Settings& s) { s.praiseNowNoText = true; });
  m_grabber.HandleListPage(fake::RenderListPage(
      {Listing("马上带字好评"), Listing("马上<b>不</b>带字好评", "已被接手"), Listing("3天后带字好评")}));
  EXPECT_TRUE(Logs().empty());
}

TEST_F(ListPageHandlerTest, AStatusWrittenInCapitalPIsNeverJudged) {
  m_settings.Edit([](settings::Settings& s) { s.praiseNowText = true; });
  m_grabber.HandleListPage(ReadFixture("list_page_status_in_capital_P.html"));
  EXPECT_TRUE(Logs().empty());
}

TEST_F(ListPageHandlerTest, BlacklistNameThatStandsTwiceLogsTwice) {
  m_settings.Edit([](settings::Settings& s) {
    s.praiseNowText = true;
    s.publisherBlacklist = G("seller，seller");
  });
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评")}));
  // The full-width comma separates two equal names, and each match logs its own line: the opening
  // line plus two blacklist lines makes 3.
  ASSERT_EQ(Logs().size(), 3u);
}

TEST_F(ListPageHandlerTest, BlacklistAndDailyLimitBothReportInThatOrder) {
  (void)m_history.Record("seller");
  m_settings.Edit([](settings::Settings& s) {
    s.praiseNowText = true;
    s.autoFilter = true;
    s.perPublisherLimit = "1";
  });
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评")}));
  const auto calls = m_events.CallsOf(Kind::Log);
  // The opening line, then black for the blacklist, then purple for the daily limit.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].colour, Colour::Black);
  EXPECT_EQ(calls[2].colour, Colour::Purple);
  EXPECT_NE(calls[2].text.find(G("此人的任务已接手过，条件性放弃扫描此任务。\r\n继续扫描......\r\n")),
            std::string::npos);
}

TEST_F(ListPageHandlerTest, ARaisedStopEndsTheWalkBeforeTheNextTask) {
  m_settings.Edit([](settings::Settings& s) { s.praiseNowText = true; });
  // Raised before the walk starts, so not even the first task is judged or logged.
  m_context.StopBecause(WorkEnd::StoppedByUser);
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评"), Listing("马上带字好评")}));
  EXPECT_TRUE(Logs().empty());
}

TEST_F(ListPageHandlerTest, ATaskSeenAgainWithTheSameVerdictWritesNothing) {
  m_settings.Edit([](settings::Settings& s) { s.praiseNowText = true; });
  const std::string page = fake::RenderListPage({Listing("马上带字好评")});
  m_grabber.HandleListPage(page);
  // The five later polls of the same page must not add to these two lines.
  ASSERT_EQ(Logs().size(), 2u);  // violet, then black
  for (int poll = 0; poll < 5; ++poll) m_grabber.HandleListPage(page);
  EXPECT_EQ(Logs().size(), 2u);

  // Another verdict is news: off the blacklist but now below the deposit range.
  m_settings.Edit([](settings::Settings& s) {
    s.publisherBlacklist.clear();
    s.depositMin = "100";
  });
  m_grabber.HandleListPage(page);
  m_grabber.HandleListPage(page);
  const auto calls = m_events.CallsOf(Kind::Log);
  // The changed verdict adds a single violet line, and the second pass of the unchanged page adds
  // nothing.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].colour, Colour::Violet);

  // Another task of the same publisher is news too.
  fake::TaskSpec other = Listing("马上带字好评");
  // A different order number makes it a different task, so it is judged and logged once even
  // though the publisher is the same.
  other.orderNumber = "VK2";
  m_grabber.HandleListPage(fake::RenderListPage({Listing("马上带字好评"), other}));
  EXPECT_EQ(Logs().size(), 4u);
}

}  // namespace
}  // namespace velkor::engine
