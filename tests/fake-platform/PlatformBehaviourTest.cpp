// SPDX-License-Identifier: MIT
// The platform's own behaviour: login outcomes and its cookie, the clock page, list pages
// by area and zone (two of them in UTF-8), throttling per session (an interval, or a limit
// with a penalty), accept outcomes, the my-tasks page with its firmx buttons and the
// payment confirmation.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "text/Encoding.h"
#include "tools/fake-platform/FakePlatform.h"

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;
using text::Utf8ToGbk;

// Pages are compared as raw bytes, so a UTF-8 marker from the source is converted to GBK before
// searching.
bool Holds(const std::string& page, const char* utf8Marker) { return page.find(Utf8ToGbk(utf8Marker)) != std::string::npos; }

const std::string kLoginTarget(FakePlatform::kLoginTarget);

// Name and password must already be percent-escaped. The loginer.x and loginer.y pairs are the
// coordinates a browser sends for an image submit button.
std::string LoginBody(const std::string& escapedName, const std::string& escapedPass) {
  return "myname=" + escapedName + "&mypass=" + escapedPass + "&loginer.x=38&loginer.y=9";
}

// Sends the body verbatim as form data, so unescaped GBK bytes reach the server unchanged.
httplib::Result PostForm(httplib::Client& client, const std::string& target, const std::string& body,
                         const httplib::Headers& headers = {}) {
  return client.Post(target.c_str(), headers, body, "application/x-www-form-urlencoded");
}

// The session cookie pair "NAME=VALUE" from a login answer.
std::string SessionCookie(const httplib::Result& res) {
  // Keeps only the text before the first ';', dropping the cookie's attributes. An absent header
  // gives an empty string.
  const std::string setCookie = res->get_header_value("Set-Cookie");
  return setCookie.substr(0, setCookie.find(';'));
}

// A login succeeds only when both escaped fields match the configured account and password. A
// success page carries the granary and user-level markers plus the session cookie; failures say
// which field was wrong.
TEST(PlatformBehaviourTest, LoginOutcomes) {
  FakePlatform::Options options;
  options.account = "张三";
  options.password = "pw 1+";
  FakePlatform platform(options);
  httplib::Client client(platform.baseUrl());

  auto res = PostForm(client, kLoginTarget, LoginBody("%D5%C5%C8%FD", "pw%201%2B"));
  ASSERT_TRUE(res);
  EXPECT_TRUE(Holds(res->body, "我的谷仓"));
  EXPECT_TRUE(Holds(res->body, "用户等级"));
  const std::string setCookie = res->get_header_value("Set-Cookie");
  EXPECT_EQ(setCookie.rfind(std::string(FakePlatform::kSessionCookieName) + "=", 0), 0u) << setCookie;
  // With no expires attribute the cookie lasts only for the browser session.
  EXPECT_EQ(setCookie.find("expires"), std::string::npos);  // a session cookie
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=gb2312");

  // A name that is too short gets the wrong-user page and no cookie.
  res = PostForm(client, kLoginTarget, LoginBody("%D5%C5", "pw%201%2B"));
  EXPECT_TRUE(Holds(res->body, "用户名错误"));
  EXPECT_FALSE(Holds(res->body, "我的谷仓"));
  EXPECT_FALSE(res->has_header("Set-Cookie"));

  res = PostForm(client, kLoginTarget, LoginBody("%D5%C5%C8%FD", "pw"));
  EXPECT_TRUE(Holds(res->body, "密码错误！"));
  EXPECT_FALSE(Holds(res->body, "用户名错误"));

  // Turns off only the user-level part of the success page; the login still succeeds.
  platform.SetLoginShowsLevel(false);
  res = PostForm(client, kLoginTarget, LoginBody("%D5%C5%C8%FD", "pw%201%2B"));
  EXPECT_TRUE(Holds(res->body, "我的谷仓"));
  EXPECT_FALSE(Holds(res->body, "用户等级"));

  // The recorded login body is the bytes sent.
  EXPECT_EQ(platform.RequestsTo(kLoginTarget).front().body, LoginBody("%D5%C5%C8%FD", "pw%201%2B"));
}

// The clock page carries the clock text inside a time=...') fragment.
TEST(PlatformBehaviourTest, ClockPageCarriesTheSettableTime) {
  FakePlatform::Options options;
  options.clockText = "2010-6-21 9:05:00";
  FakePlatform platform(options);
  httplib::Client client(platform.baseUrl());
  auto res = client.Get(std::string(FakePlatform::kClockTarget).c_str());
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("time=2010-6-21 9:05:00')"), std::string::npos) << res->body;
  // The text is passed through unchecked, even when it names an impossible date such as February
  // 30.
  platform.SetClockText("2010-2-30 12:00:00");
  EXPECT_NE(client.Get("/platform/taobaoshua.asp")->body.find("time=2010-2-30 12:00:00')"), std::string::npos);
  // With an empty text the page still holds a time= fragment closed by "')".
  platform.SetClockText("");
  const std::string page = client.Get("/platform/taobaoshua.asp")->body;
  const auto at = page.find("time=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(page.find("')", at), std::string::npos);
}

// Zone 0 lists only tasks still waiting. Zones 1 to 3 sort by deposit: 30.00 shows in zone 1, 31
// in zone 2, 101.00 in zone 3. The same spec in area 2 appears only in Paipai's pages.
TEST(PlatformBehaviourTest, ListPagesShowTheTasksOfTheirAreaAndZone) {
  FakePlatform platform;
  TaskSpec cheap;
  cheap.publisher = "cheap";
  cheap.deposit = "30.00";
  TaskSpec mid;
  mid.publisher = "mid";
  mid.deposit = "31";
  TaskSpec dear;
  dear.publisher = "dear";
  dear.deposit = "101.00";
  TaskSpec paipaiDear = dear;
  paipaiDear.area = 2;
  paipaiDear.publisher = "卖家甲";
  platform.AddTask(cheap);
  platform.AddTask(mid);
  const int dearId = platform.AddTask(dear);
  platform.AddTask(paipaiDear);
  // Marks the dear task as taken by someone else, so it stops waiting.
  platform.TakeByOther(dearId);

  httplib::Client client(platform.baseUrl());
  auto page = [&](int area, int zone) { return client.Get(FakePlatform::ListTarget(area, zone, "2010621").c_str()); };
  auto shows = [](const std::string& body, const std::string& publisher) {
    // Each listed task links to UserInfo.asp?uid= followed by its publisher, which identifies the
    // task on the page.
    return body.find("UserInfo.asp?uid=" + publisher + "'") != std::string::npos;
  };
  std::string zone0 = page(1, 0)->body;
  EXPECT_TRUE(shows(zone0, "cheap"));
  EXPECT_TRUE(shows(zone0, "mid"));
  EXPECT_FALSE(shows(zone0, "dear"));  // taken: not waiting any more
  EXPECT_TRUE(shows(page(1, 1)->body, "cheap"));
  EXPECT_FALSE(shows(page(1, 1)->body, "mid"));
  EXPECT_TRUE(shows(page(1, 2)->body, "mid"));
  const std::string zone3 = page(1, 3)->body;
  EXPECT_TRUE(shows(zone3, "dear"));  // taken tasks still show in the price zones
  EXPECT_TRUE(Holds(zone3, "已被接手"));
  // RequestsTo matches the whole target. The area 1, zone 0 page for date 2010621 was fetched
  // once, while zone 1 was fetched twice under another target.
  EXPECT_EQ(platform.RequestsTo("/platform/taobaoList.asp?looklei=0&time=2010621").size(), 1u);

  // Zone 3 of Paipai and of Baidu come in UTF-8.
  auto paipai3 = page(2, 3);
  EXPECT_EQ(paipai3->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_TRUE(shows(paipai3->body, "卖家甲"));  // UTF-8 bytes
  // Converting the UTF-8 body to GBK finds the GBK name, so both encodings carry the same text.
  EXPECT_TRUE(shows(text::Utf8ToGbk(paipai3->body), Utf8ToGbk("卖家甲")));
  EXPECT_EQ(page(3, 3)->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto paipai2 = page(2, 2);
  EXPECT_EQ(paipai2->get_header_value("Content-Type"), "text/html; charset=gb2312");
  // Area 2's zone 0 page is GBK, so the name is searched in GBK. Area 3's zone 0 page does not
  // list the area-1 task.
  EXPECT_TRUE(shows(page(2, 0)->body, Utf8ToGbk("卖家甲")));
  EXPECT_FALSE(shows(page(3, 0)->body, "cheap"));
}

// With a 300ms interval, a second list page from the same session within the interval gets the
// refusal page.
TEST(PlatformBehaviourTest, ThrottlesListPagesAskedFasterThanTheIntervalPerSession) {
  FakePlatform::Options options;
  options.throttleIntervalMs = 300;
  FakePlatform platform(options);
  httplib::Client client(platform.baseUrl());
  const std::string target = FakePlatform::ListTarget(1, 1);
  // A page counts as throttled only when it has both refusal markers.
  auto throttled = [](const httplib::Result& r) { return Holds(r->body, "系统拒绝您的大量请求") && Holds(r->body, "您刷新过快"); };

  EXPECT_FALSE(throttled(client.Get(target.c_str())));
  EXPECT_TRUE(throttled(client.Get(target.c_str())));
  // The interval is kept per session across all list pages, not per target.
  EXPECT_TRUE(throttled(client.Get(FakePlatform::ListTarget(2, 3).c_str())));  // any list page
  EXPECT_FALSE(throttled(client.Get("/platform/taobaoshua.asp")));            // not the clock page

  // A logged-in session is another asker than the bare client.
  auto login = PostForm(client, kLoginTarget, LoginBody("demo", "demo123"));
  const httplib::Headers withCookie = {{"Cookie", SessionCookie(login)}};
  EXPECT_FALSE(throttled(client.Get(target.c_str(), withCookie)));
  EXPECT_TRUE(throttled(client.Get(target.c_str(), withCookie)));

  // Real time here: 320ms clears the 300ms interval with a small margin.
  std::this_thread::sleep_for(320ms);
  EXPECT_FALSE(throttled(client.Get(target.c_str(), withCookie)));

  // An interval of zero turns the interval throttling off.
  platform.SetThrottleInterval(0ms);
  EXPECT_FALSE(throttled(client.Get(target.c_str(), withCookie)));
  EXPECT_FALSE(throttled(client.Get(target.c_str(), withCookie)));
}

// Unlike the lambda above, a failed request counts as not throttled instead of dereferencing an
// empty result.
bool Throttled(const httplib::Result& r) {
  return r && Holds(r->body, "系统拒绝您的大量请求") && Holds(r->body, "您刷新过快");
}

// Default options set neither an interval nor a limit. Sixty list pages over every area and zone
// pass, and no refusal is counted.
TEST(PlatformBehaviourTest, NoLimitUnlessOneIsSet) {
  FakePlatform platform;
  httplib::Client client(platform.baseUrl());
  for (int i = 0; i < 60; ++i) {
    ASSERT_FALSE(Throttled(client.Get(FakePlatform::ListTarget(1 + i % 3, i % 4, "2010621").c_str()))) << i;
  }
  EXPECT_EQ(platform.ThrottledAnswers(), 0u);
}

// The window is a minute long here, so that nothing leaves it while the test runs; its
// edges are tested in virtual time (ThrottleModelTest).
TEST(PlatformBehaviourTest, RefusesListPagesBeyondTheLimitPerSession) {
  FakePlatform::Options options;
  // At most 3 list pages per 60-second window for each session; the fourth is refused.
  options.throttle = {3, 60s};
  FakePlatform platform(options);
  httplib::Client client(platform.baseUrl());

  // Any list page counts, whatever its area and zone.
  EXPECT_FALSE(Throttled(client.Get(FakePlatform::ListTarget(1, 0, "2010621").c_str())));
  EXPECT_FALSE(Throttled(client.Get(FakePlatform::ListTarget(2, 3).c_str())));
  EXPECT_FALSE(Throttled(client.Get(FakePlatform::ListTarget(3, 1).c_str())));
  // The fourth list page in the window is refused, even though each target was new.
  EXPECT_TRUE(Throttled(client.Get(FakePlatform::ListTarget(1, 2).c_str())));
  EXPECT_FALSE(Throttled(client.Get(std::string(FakePlatform::kClockTarget).c_str())));  // not a list page

  // A logged-in session is another asker than the bare client, with a count of its own.
  auto login = PostForm(client, kLoginTarget, LoginBody("demo", "demo123"));
  ASSERT_TRUE(login);
  const httplib::Headers withCookie = {{"Cookie", SessionCookie(login)}};
  const std::string target = FakePlatform::ListTarget(1, 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Throttled(client.Get(target.c_str(), withCookie))) << i;
  EXPECT_TRUE(Throttled(client.Get(target.c_str(), withCookie)));
  // The bare client is still over its own limit.
  EXPECT_TRUE(Throttled(client.Get(target.c_str())));
  // Refusals counted: the bare client's first, the session's, and the bare client's second make 3.
  EXPECT_EQ(platform.ThrottledAnswers(), 3u);

  // Without a penalty the session's other requests go through.
  EXPECT_FALSE(Throttled(client.Get(FakePlatform::MyTasksTarget(1).c_str(), withCookie)));

  // Scripted answers come first and are not counted as the platform's own.
  platform.Script(target, Answer::Html("<p>scripted</p>"));
  // The scripted answer is served in place of a refusal and is not added to ThrottledAnswers.
  EXPECT_FALSE(Throttled(client.Get(target.c_str(), withCookie)));

  // An empty throttle removes the limit, and the refusal count stays at 3.
  platform.SetThrottle({});
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Throttled(client.Get(target.c_str(), withCookie))) << i;
  EXPECT_EQ(platform.ThrottledAnswers(), 3u);
}

// The third value is a penalty. Once the session exceeds its limit of 1, every request of that
// session is refused: list, clock, my-tasks and accept.
TEST(PlatformBehaviourTest, PenaltyRefusesEveryRequestOfTheSession) {
  FakePlatform platform;
  // Set after construction, which has the same effect as passing the throttle in Options.
  platform.SetThrottle({1, 60s, 60s});
  TaskSpec task;
  const int id = platform.AddTask(task, AcceptOutcome::Won);
  httplib::Client client(platform.baseUrl());
  auto login = PostForm(client, kLoginTarget, LoginBody("demo", "demo123"));
  ASSERT_TRUE(login);
  const httplib::Headers withCookie = {{"Cookie", SessionCookie(login)}};
  const std::string list = FakePlatform::ListTarget(1, 1);

  EXPECT_FALSE(Throttled(client.Get(list.c_str(), withCookie)));
  // The second list page exceeds the limit of 1 and starts the penalty.
  EXPECT_TRUE(Throttled(client.Get(list.c_str(), withCookie)));
  EXPECT_TRUE(Throttled(client.Get(std::string(FakePlatform::kClockTarget).c_str(), withCookie)));
  EXPECT_TRUE(Throttled(client.Get(FakePlatform::MyTasksTarget(1).c_str(), withCookie)));
  EXPECT_TRUE(Throttled(client.Get(("/platform/k_jieshou.asp?id=" + std::to_string(id)).c_str(), withCookie)));
  EXPECT_TRUE(platform.WonTaskIds().empty());  // the refused accept did not take the task

  // The bare client is another session.
  EXPECT_FALSE(Throttled(client.Get(list.c_str())));
  // Refused: the list, clock, my-tasks and accept requests of the session, 4 in all.
  EXPECT_EQ(platform.ThrottledAnswers(), 4u);
}

// AddTask returns the task id and fixes what accepting it leads to. The accept path depends on the
// area: k_jieshou for area 1, pjieshou for area 2.
TEST(PlatformBehaviourTest, AcceptOutcomesAndPayment) {
  FakePlatform::Options options;
  options.taker = "小号";
  FakePlatform platform(options);
  TaskSpec taobao;
  const int won = platform.AddTask(taobao, AcceptOutcome::Won);
  const int lost = platform.AddTask(taobao, AcceptOutcome::Lost);
  const int refused = platform.AddTask(taobao, AcceptOutcome::Refused);
  TaskSpec paipai;
  paipai.area = 2;
  const int pjie = platform.AddTask(paipai);
  // Tasks come back in the order they were added.
  const auto tasks = platform.Tasks();
  EXPECT_EQ(tasks[0].listing.acceptPath, "k_jieshou.asp?id=" + std::to_string(won));
  EXPECT_EQ(tasks[3].listing.acceptPath, "pjieshou.asp?id=" + std::to_string(pjie));

  httplib::Client client(platform.baseUrl());
  auto accept = [&](int id) { return client.Get(("/platform/k_jieshou.asp?id=" + std::to_string(id)).c_str()); };
  EXPECT_TRUE(Holds(accept(won)->body, "任务已经成功领取"));
  // Once won, the task is taken, so a second accept no longer succeeds.
  EXPECT_FALSE(Holds(accept(won)->body, "任务已经成功领取"));  // taken now
  EXPECT_FALSE(Holds(accept(lost)->body, "任务已经成功领取"));
  const std::string refusal = accept(refused)->body;
  EXPECT_TRUE(Holds(refusal, "您的等级积分小于"));
  // The refusal text sits inside a script alert, after the alert('.
  EXPECT_NE(refusal.find("alert('"), std::string::npos);
  EXPECT_LT(refusal.find("alert('"), refusal.find(Utf8ToGbk("您的等级积分小于")));

  // The pjie path wants a POST with the taker account, its GBK bytes not escaped.
  const std::string pjieTarget = "/platform/pjieshou.asp?id=" + std::to_string(pjie);
  // A GET or a POST naming another account does not win the pjie task.
  EXPECT_FALSE(Holds(client.Get(pjieTarget.c_str())->body, "任务已经成功领取"));
  EXPECT_FALSE(Holds(PostForm(client, pjieTarget, "thexiaohao=other")->body, "任务已经成功领取"));
  EXPECT_TRUE(Holds(PostForm(client, pjieTarget, "thexiaohao=" + Utf8ToGbk("小号"))->body, "任务已经成功领取"));
  // WonTaskIds lists the won tasks in the order they were won.
  EXPECT_EQ(platform.WonTaskIds(), (std::vector<int>{won, pjie}));

  // The Taobao my-tasks page shows one firmx button for the Taobao task only.
  const std::string mine = client.Get(FakePlatform::MyTasksTarget(1).c_str())->body;
  const std::string button = "onClick=\"firmx('" + std::to_string(won) + "','k_renwu.asp?chuli=zhifu&id=" +
                             std::to_string(won) + "')\"";
  EXPECT_NE(mine.find(button), std::string::npos) << mine;
  // Searching past the first firmx button finds no second one, so exactly one button is shown.
  EXPECT_EQ(mine.find("onClick=\"firmx", mine.find("onClick=\"firmx") + 1), std::string::npos);
  // The Paipai my-tasks page is asked for by its literal target, "lei=?" included.
  const std::string paipaiMine = client.Get("/platform/p_renwu.asp?chuli=myrenwu&lei=?")->body;
  EXPECT_NE(paipaiMine.find("p_renwu.asp?chuli=zhifu&id=" + std::to_string(pjie) + "')\""), std::string::npos);

  const std::string confirm = "/platform/k_renwu.asp?chuli=zhifu&id=" + std::to_string(won);
  // Confirmation is a POST carrying the taker account in raw GBK, like the pjie accept.
  const std::string paid = PostForm(client, confirm, "thexiaohao=" + Utf8ToGbk("小号"))->body;
  EXPECT_TRUE(Holds(paid, "您已经支付成功，必须立刻通知对方回本平台 确认发货 处理"));
  EXPECT_EQ(platform.PaidTaskIds(), std::vector<int>{won});
  // A paid task no longer offers a firmx button.
  EXPECT_EQ(client.Get(FakePlatform::MyTasksTarget(1).c_str())->body.find("firmx"), std::string::npos);
  // A second confirmation of the same task does not report success again.
  EXPECT_FALSE(Holds(PostForm(client, confirm, "thexiaohao=" + Utf8ToGbk("小号"))->body, "您已经支付成功"));
}

// With requireLogin set, an accept without the session cookie fails even for a task that would
// otherwise be won.
TEST(PlatformBehaviourTest, RequireLoginWantsTheSessionCookie) {
  FakePlatform::Options options;
  options.requireLogin = true;
  FakePlatform platform(options);
  const int id = platform.AddTask(TaskSpec{});
  httplib::Client client(platform.baseUrl());
  const std::string target = "/platform/k_jieshou.asp?id=" + std::to_string(id);
  EXPECT_FALSE(Holds(client.Get(target.c_str())->body, "任务已经成功领取"));
  auto login = PostForm(client, kLoginTarget, LoginBody("demo", "demo123"));
  // The session cookie is found by name among other cookies in the same header.
  const httplib::Headers withCookie = {{"Cookie", "other=1; " + SessionCookie(login)}};
  EXPECT_TRUE(Holds(client.Get(target.c_str(), withCookie)->body, "任务已经成功领取"));
}

// With keep-alive on, the fake records every request on the single connection under the same
// connectionId.
TEST(PlatformBehaviourTest, KeepAliveCarriesSeveralRequestsOnOneConnection) {
  FakePlatform platform;
  httplib::Client client(platform.baseUrl());
  client.set_keep_alive(true);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(client.Get(FakePlatform::ListTarget(1, 1).c_str()));
  const auto requests = platform.Requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& r : requests) EXPECT_EQ(r.connectionId, requests[0].connectionId);
}

}  // namespace
}  // namespace velkor::fake
