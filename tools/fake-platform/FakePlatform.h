// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fake-platform/Answer.h"
#include "tools/fake-platform/ListPageTemplate.h"
#include "tools/fake-platform/Misbehaviour.h"
#include "tools/fake-platform/RecordedRequest.h"
#include "tools/fake-platform/ThrottleModel.h"

// A stand-in for the Velkor task-exchange platform: a real HTTP/1.1 server on 127.0.0.1
// (cpp-httplib) that records every request byte for byte and answers with GBK pages that
// carry the markers the program looks for. Tests script it and make it misbehave on any
// step (Misbehaviour.h); the demo runs it as the program velkor-fake-platform.
namespace velkor::fake {

// What an accept request of a task gets.
enum class AcceptOutcome {
  Won,      // "任务已经成功领取"; the task becomes the account's and shows on the my-tasks page
  Lost,     // the "taken by somebody else" page; the task is shown as taken afterwards
  Refused,  // alert('…您的等级积分小于…'); the task stays open
};

// A task on the platform, as FakePlatform::Tasks() reports it.
struct TaskState {
  int id = 0;
  TaskSpec listing;                 // listing.status follows the task ("已被接手" once taken)
  AcceptOutcome outcome = AcceptOutcome::Won;
  bool taken = false;            // won by the account or lost to somebody else
  bool wonByAccount = false;
  bool paid = false;             // the payment confirmation came
};

// Options of a FakePlatform (declared outside the class so that `Options options = {}` works).
struct FakePlatformOptions {
  std::string account = "demo";        // UTF-8; compared with the GBK login name
  std::string password = "demo123";    // UTF-8
  std::string taker;                   // UTF-8 buyer account expected after thexiaohao=; empty: any
  int throttleIntervalMs = 0;          // 0 = never throttle; a session (by cookie, else by client
                                       // address) asking for list pages faster gets the throttle page
  ThrottleLimit throttle;              // off by default; more than N list requests of a session within W
                                       // get the throttle page (and, with a penalty, every request after)
  int port = 0;                        // 0 = ephemeral
  bool loginShowsLevel = true;         // false: the logged-in page lacks "用户等级"
  bool requireLogin = false;           // true: accept, my-tasks and confirmation need the session cookie
  std::string clockText;               // clock page time text; empty: the local clock ("2010-6-21 9:05:00" form)
  std::chrono::seconds keepAliveTimeout{30};  // idle time after which a kept-alive connection is closed
  std::chrono::milliseconds listDelay{0};     // list requests are answered this late, the throttle page too (a
                                              // client caught mid-request; a round trip to a distant platform)
  // Called for every request the platform answers, on the connection's thread, after it
  // is recorded and before its answer goes out (velkor-fake-platform's --record-file).
  std::function<void(const RecordedRequest&)> onRequest;
};

class FakePlatform {
 public:
  using Options = FakePlatformOptions;

  explicit FakePlatform(Options options = {});  // starts listening on 127.0.0.1; ready when the constructor returns
  ~FakePlatform();                               // stops and joins
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // false when the port could not be bound (then nothing listens).
  [[nodiscard]] bool listening() const;
  [[nodiscard]] int port() const;
  [[nodiscard]] std::string baseUrl() const;  // "http://127.0.0.1:<port>"

  // Scripting: answers queued for a request target. A queued answer is consumed by the next
  // request whose target (path with query) equals `target`, or whose path equals it when
  // `target` has no '?'. Queued answers take precedence over the platform's own behaviour
  // (and over throttling); several answers for one target are used in the order queued.
  void Script(const std::string& target, Answer answer);
  void ScriptThrottle(const std::string& target, int times);
  [[nodiscard]] std::size_t PendingScripts() const;  // answers queued and not yet used
  void ClearScripts();

  // Misbehaviour (Misbehaviour.h). A request of a step meets the step's misbehaviours in the
  // order added, each until its limits are spent; it is recorded as usual. A misbehaviour
  // comes before scripted answers and throttling: the kinds the platform carries out
  // (PlatformActsOn) mangle the scripted answer or the platform's own, the others leave
  // both untouched (an accept answered 503 takes no task, consumes no script).
  void Misbehave(Step step, Misbehaviour misbehaviour);
  // The same from its text form ("list:status:503,times=3"); false (and why) when malformed.
  bool Misbehave(std::string_view wanted, std::string* error = nullptr);
  // Every step behaves again; a refused listener listens again (on the same port).
  void ClearMisbehaviour();
  // Requests of the step that met a misbehaviour since the last ClearMisbehaviour.
  [[nodiscard]] std::size_t MisbehavedRequests(Step step) const;
  // True while nothing listens because of a refusal.
  [[nodiscard]] bool refusing() const;
  // The foreign site of redirect-elsewhere, started by the first such misbehaviour without
  // a URL of its own: its address ("" before) and what it was asked, in order.
  [[nodiscard]] std::string ForeignBaseUrl() const;
  [[nodiscard]] std::vector<RecordedRequest> ForeignRequests() const;

  // Recording: every request, in order of arrival, scripted or not.
  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::vector<RecordedRequest> RequestsTo(std::string_view pathPrefix) const;  // target starts with it
  [[nodiscard]] std::vector<RecordedRequest> RequestsOf(Step step) const;  // the step's requests (StepOfRequest, task paths)
  // true as soon as at least `count` requests have been recorded; false after timeout.
  [[nodiscard]] bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  void ClearRequests();

  // Content. Tasks show on the list pages of their area: zone 0 shows every task still
  // waiting for a taker, zones 1..3 every task (waiting or taken) whose deposit's integer
  // value is up to 30, 31 to 100, 101 and up.
  // Fills an empty orderNumber ("VK" + 8 digits), acceptPath (Taobao "k_jieshou.asp?id=N",
  // Paipai "pjieshou.asp?id=N" (POST), Baidu "Y_jieshou.asp?id=N") and linkId (N). Returns N.
  int AddTask(TaskSpec listing, AcceptOutcome outcome = AcceptOutcome::Won);
  void SetOutcome(int taskId, AcceptOutcome outcome);
  void TakeByOther(int taskId);  // a competitor wins it: status "已被接手", later accepts are lost
  void RemoveTask(int taskId);
  void ClearTasks();
  [[nodiscard]] std::vector<TaskState> Tasks() const;
  [[nodiscard]] std::vector<int> WonTaskIds() const;   // won by the account, in order won
  [[nodiscard]] std::vector<int> PaidTaskIds() const;  // confirmed, in order confirmed

  void SetClockText(std::string text);  // "" = the local clock again
  void SetThrottleInterval(std::chrono::milliseconds interval);
  void SetThrottle(ThrottleLimit limit);  // forgets what the sessions asked so far
  // Throttle pages the platform answered of its own (interval or limit; scripted ones not counted).
  [[nodiscard]] std::size_t ThrottledAnswers() const;
  void SetLoginShowsLevel(bool on);
  void SetRequireLogin(bool on);

  // The twelve list targets as the program asks for them: area 1..3, zone 0..3; dateStamp is used for
  // zone 0 of areas 1 and 3 only.
  [[nodiscard]] static std::string ListTarget(int area, int zone, std::string_view dateStamp = {});
  // The my-tasks target of an area (1..3).
  [[nodiscard]] static std::string MyTasksTarget(int area);
  static constexpr std::string_view kLoginTarget = "/platform/k_shuazuan_lochuli.asp?chuli=login&urlfan=x";
  static constexpr std::string_view kClockTarget = "/platform/taobaoshua.asp";
  static constexpr std::string_view kSessionCookieName = "ASPSESSIONIDVELKORFK";

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velkor::fake
