// SPDX-License-Identifier: MIT
#include "tools/fake-platform/FakePlatform.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "text/Encoding.h"
#include "text/IntegerValue.h"
#include "tools/fake-platform/AsciiText.h"
#include "tools/fake-platform/ForeignSite.h"
#include "tools/fake-platform/MisbehavingAnswer.h"
#include "tools/fake-platform/MisbehaviourPlan.h"
#include "tools/fake-platform/PlatformPages.h"
#include "tools/fake-platform/RecordingServer.h"

namespace velkor::fake {

namespace {

using Clock = std::chrono::steady_clock;

// Written into a listing's status whenever a task becomes taken, whether by another taker, by a
// lost accept or by a won accept.
constexpr std::string_view kTakenStatus = "已被接手";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: %XX and '+' for a space; a broken escape stays as it is.
std::string FormDecode(std::string_view s) {
  // Bytes pass through unchanged, so a GBK form yields GBK text: "a%41+b" gives "aA b", while "%4"
  // or "%zz" stays literal.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The raw value of the first field `name` of a query or form body (not decoded); nullopt-like
// flag through `found`.
std::string FieldRaw(std::string_view fields, std::string_view name, bool* found = nullptr) {
  // A name must match exactly and undecoded. In "a=1&b", asking for b gives an empty value with
  // found true, while asking for c gives an empty value with found false.
  if (found != nullptr) *found = false;
  while (true) {
    const auto amp = fields.find('&');
    const std::string_view pair = fields.substr(0, amp);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      if (found != nullptr) *found = true;
      return eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) return {};
    fields.remove_prefix(amp + 1);
  }
}

// Everything after the first '?'; a target without one yields an empty query.
std::string_view QueryOf(std::string_view target) {
  const auto q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

// The zone comes from the deposit's integer value: 30 or less is zone 1, 31 to 100 is zone 2,
// anything above is zone 3.
int ZoneOfDeposit(std::string_view depositUtf8) {
  const int value = text::IntegerValue(text::Utf8ToGbk(depositUtf8));
  if (value <= 30) return 1;
  if (value <= 100) return 2;
  return 3;
}

// This is the file-name prefix of an area's pages: area 2 gives "p", area 3 gives "Y", and any
// other area gives "k".
std::string AreaPrefix(int area) { return area == 2 ? "p" : area == 3 ? "Y" : "k"; }

}  // namespace

// All platform state lives here behind one mutex; Handle runs on the server's handler threads, and
// the public methods run on the caller's.
struct FakePlatform::Impl {
  explicit Impl(Options o)
      : options(std::move(o)),
        server([this](const RecordedRequest& r, const httplib::Request& req, httplib::Response& res, Exchange& ex) {
          Handle(r, req, res, ex);
        },
               options.keepAliveTimeout) {}

  void Handle(const RecordedRequest& record, const httplib::Request& req, httplib::Response& res, Exchange& exchange);
  Answer ScriptedOrOwn(const RecordedRequest& record, const httplib::Request& req);  // under mutex
  std::optional<Step> StepOf(const RecordedRequest& record) const;                  // under mutex
  std::string RedirectLocation(const Misbehaviour& m, const std::string& target) const;  // under mutex
  Answer Behave(const RecordedRequest& record, const httplib::Request& req);  // under mutex
  Answer Login(const RecordedRequest& record);
  Answer List(const RecordedRequest& record, const std::string& sessionKey, int area);
  Answer Accept(const RecordedRequest& record, TaskState& task, const std::string& sessionKey);
  Answer MyTasks(int area, const std::string& sessionKey);
  Answer Confirm(const RecordedRequest& record, int area, const std::string& sessionKey);
  std::string SessionKey(const RecordedRequest& record, const httplib::Request& req) const;
  bool LoggedIn(const std::string& sessionKey) const { return StartsWith(sessionKey, "s:"); }
  bool TakerMatches(const RecordedRequest& record) const;
  TaskState* FindTask(int id);

  Options options;
  mutable std::mutex mutex;
  // Scripted answers are kept in the order they were added, and each is used once; a list lets a
  // match be erased from the middle.
  std::list<std::pair<std::string, Answer>> scripts;
  std::vector<TaskState> tasks;
  int nextTaskId = 1;
  // Both hold task ids in the order they were won or paid; RemoveTask leaves them in place.
  std::vector<int> won;
  std::vector<int> paid;
  // These are the session values issued by Login; only a cookie carrying one of them counts as
  // logged in.
  std::set<std::string> sessions;
  // Keyed by SessionKey, this records when List last served a page, for the throttleIntervalMs
  // check.
  std::map<std::string, Clock::time_point> lastServed;
  // This is built from options.throttle, which works because options is declared earlier and so is
  // already initialized.
  ThrottleModel throttle{options.throttle};
  std::size_t throttledAnswers = 0;
  std::mt19937 random{std::random_device{}()};
  MisbehaviourPlan misbehaviours;
  std::unique_ptr<ForeignSite> foreign;  // started by the first redirect-elsewhere without a URL
  RecordingServer server;  // last: it stops (and joins its handlers) before the state above goes
};

// A failed Start still leaves a usable object; callers find out through listening() or port().
FakePlatform::FakePlatform(Options options) : m_impl(std::make_unique<Impl>(std::move(options))) {
  if (!m_impl->server.Start("127.0.0.1", m_impl->options.port)) {
    // Nothing listens; port() reports 0 and listening() false.
  }
}

// The server stops first, so no handler thread still touches Impl while it is destroyed.
FakePlatform::~FakePlatform() { m_impl->server.Stop(); }

bool FakePlatform::listening() const { return m_impl->server.port() > 0; }
int FakePlatform::port() const { return m_impl->server.port(); }
std::string FakePlatform::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }

// Scripts for the same target are answered in the order they were added.
void FakePlatform::Script(const std::string& target, Answer answer) {
  std::lock_guard lock(m_impl->mutex);
  m_impl->scripts.emplace_back(target, std::move(answer));
}

// With times 3, the next three matching requests get the throttle page, and then the platform
// answers on its own again.
void FakePlatform::ScriptThrottle(const std::string& target, int times) {
  for (int i = 0; i < times; ++i) Script(target, Answer::Throttle());
}

std::size_t FakePlatform::PendingScripts() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->scripts.size();
}

void FakePlatform::ClearScripts() {
  std::lock_guard lock(m_impl->mutex);
  m_impl->scripts.clear();
}

// A redirect-elsewhere without a URL starts one ForeignSite, which every later such misbehaviour
// reuses.
void FakePlatform::Misbehave(Step step, Misbehaviour misbehaviour) {
  std::lock_guard lock(m_impl->mutex);
  if (misbehaviour.kind == MisbehaviourKind::RedirectElsewhere && misbehaviour.elsewhere.empty() &&
      m_impl->foreign == nullptr) {
    m_impl->foreign = std::make_unique<ForeignSite>();
  }
  m_impl->misbehaviours.Add(step, std::move(misbehaviour));
}

// When ParseMisbehaviour yields nothing, nothing is added and false is returned.
bool FakePlatform::Misbehave(std::string_view wanted, std::string* error) {
  auto parsed = ParseMisbehaviour(wanted, error);
  if (!parsed) return false;
  Misbehave(parsed->step, std::move(parsed->misbehaviour));
  return true;
}

void FakePlatform::ClearMisbehaviour() {
  {
    std::lock_guard lock(m_impl->mutex);
    m_impl->misbehaviours.Clear();
  }
  // A Refused misbehaviour can leave the server refusing connections, so clearing also listens
  // again; this runs after the lock is released, and its result is ignored.
  if (m_impl->server.refusing()) (void)m_impl->server.Listen();
}

std::size_t FakePlatform::MisbehavedRequests(Step step) const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->misbehaviours.Met(step);
}

bool FakePlatform::refusing() const { return m_impl->server.refusing(); }

std::string FakePlatform::ForeignBaseUrl() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->foreign != nullptr ? m_impl->foreign->baseUrl() : std::string();
}

std::vector<RecordedRequest> FakePlatform::ForeignRequests() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->foreign != nullptr ? m_impl->foreign->Requests() : std::vector<RecordedRequest>();
}

std::vector<RecordedRequest> FakePlatform::Requests() const { return m_impl->server.Requests(); }

// The prefix is matched case-sensitively against the whole target, query included.
std::vector<RecordedRequest> FakePlatform::RequestsTo(std::string_view pathPrefix) const {
  std::vector<RecordedRequest> out;
  for (auto& r : m_impl->server.Requests()) {
    if (StartsWith(r.target, pathPrefix)) out.push_back(std::move(r));
  }
  return out;
}

// Requests are copied before the lock is taken; StepOf needs the lock because it reads the current
// tasks' accept paths, so a removed task's accept requests no longer count as Step::Accept.
std::vector<RecordedRequest> FakePlatform::RequestsOf(Step step) const {
  std::vector<RecordedRequest> all = m_impl->server.Requests();
  std::lock_guard lock(m_impl->mutex);
  std::erase_if(all, [&](const RecordedRequest& r) { return m_impl->StepOf(r) != step; });
  return all;
}

bool FakePlatform::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  return m_impl->server.WaitForRequests(count, timeout);
}

void FakePlatform::ClearRequests() { m_impl->server.ClearRequests(); }

// Missing fields get defaults. An area outside 1 to 3 becomes 1. Id 7 gets order number
// "VK10000007", and in area 2 it gets accept path "pjieshou.asp?id=7" and link id "7".
int FakePlatform::AddTask(TaskSpec listing, AcceptOutcome outcome) {
  std::lock_guard lock(m_impl->mutex);
  const int id = m_impl->nextTaskId++;
  if (listing.area < 1 || listing.area > 3) listing.area = 1;
  if (listing.orderNumber.empty()) {
    std::string digits = std::to_string(10000000 + id);
    listing.orderNumber = "VK" + digits;
  }
  if (listing.acceptPath.empty()) {
    listing.acceptPath = listing.area == 1   ? "k_jieshou.asp?id=" + std::to_string(id)
                      : listing.area == 2 ? "pjieshou.asp?id=" + std::to_string(id)
                                       : "Y_jieshou.asp?id=" + std::to_string(id);
  }
  if (listing.linkId.empty()) listing.linkId = std::to_string(id);
  TaskState state;
  state.id = id;
  state.listing = std::move(listing);
  state.outcome = outcome;
  m_impl->tasks.push_back(std::move(state));
  return id;
}

// This is a linear search; the pointer stays valid only while the mutex is held and tasks is not
// changed.
TaskState* FakePlatform::Impl::FindTask(int id) {
  for (auto& t : tasks) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// An unknown id is ignored, and a task that is already taken stays taken.
void FakePlatform::SetOutcome(int taskId, AcceptOutcome outcome) {
  std::lock_guard lock(m_impl->mutex);
  if (auto* t = m_impl->FindTask(taskId)) t->outcome = outcome;
}

// Only an untaken task changes; it is not added to won, so it never gets a payment button.
void FakePlatform::TakeByOther(int taskId) {
  std::lock_guard lock(m_impl->mutex);
  if (auto* t = m_impl->FindTask(taskId); t != nullptr && !t->taken) {
    t->taken = true;
    t->listing.status = std::string(kTakenStatus);
  }
}

void FakePlatform::RemoveTask(int taskId) {
  std::lock_guard lock(m_impl->mutex);
  std::erase_if(m_impl->tasks, [&](const TaskState& t) { return t.id == taskId; });
}

void FakePlatform::ClearTasks() {
  std::lock_guard lock(m_impl->mutex);
  m_impl->tasks.clear();
}

// A copy is returned, so the caller sees a snapshot taken under the lock.
std::vector<TaskState> FakePlatform::Tasks() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->tasks;
}

std::vector<int> FakePlatform::WonTaskIds() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->won;
}

std::vector<int> FakePlatform::PaidTaskIds() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->paid;
}

void FakePlatform::SetClockText(std::string text) {
  std::lock_guard lock(m_impl->mutex);
  m_impl->options.clockText = std::move(text);
}

void FakePlatform::SetThrottleInterval(std::chrono::milliseconds interval) {
  std::lock_guard lock(m_impl->mutex);
  // The interval is stored as int milliseconds; 0 turns off List's per-session interval check.
  m_impl->options.throttleIntervalMs = static_cast<int>(interval.count());
}

// Both the stored options and the live model are updated, so they agree.
void FakePlatform::SetThrottle(ThrottleLimit limit) {
  std::lock_guard lock(m_impl->mutex);
  m_impl->options.throttle = limit;
  m_impl->throttle.SetLimit(limit);
}

std::size_t FakePlatform::ThrottledAnswers() const {
  std::lock_guard lock(m_impl->mutex);
  return m_impl->throttledAnswers;
}

void FakePlatform::SetLoginShowsLevel(bool on) {
  std::lock_guard lock(m_impl->mutex);
  m_impl->options.loginShowsLevel = on;
}

void FakePlatform::SetRequireLogin(bool on) {
  std::lock_guard lock(m_impl->mutex);
  m_impl->options.requireLogin = on;
}

// Only zone 0 outside area 2 gets a time field: ListTarget(1, 0, "abc") gives
// "/platform/taobaoList.asp?looklei=0&time=abc", and ListTarget(3, 2, "abc") gives
// "/platform/youaList.asp?looklei=2".
std::string FakePlatform::ListTarget(int area, int zone, std::string_view dateStamp) {
  const char* script = area == 2 ? "/platform/paipaiList.asp" : area == 3 ? "/platform/youaList.asp" : "/platform/taobaoList.asp";
  std::string target = std::string(script) + "?looklei=" + std::to_string(zone);
  if (zone == 0 && area != 2) target += "&time=" + std::string(dateStamp);
  return target;
}

// For example, area 2 gives "/platform/p_renwu.asp?chuli=myrenwu&lei=?".
std::string FakePlatform::MyTasksTarget(int area) {
  return "/platform/" + AreaPrefix(area) + "_renwu.asp?chuli=myrenwu&lei=?";
}

// ---- request handling

void FakePlatform::Impl::Handle(const RecordedRequest& record, const httplib::Request& req, httplib::Response& res,
                                Exchange& exchange) {
  // The hook runs on the handler thread before any lock is taken.
  if (options.onRequest) options.onRequest(record);
  Answer answer;
  std::optional<MisbehaviourPlan::Due> due;
  std::string location;
  {
    std::lock_guard lock(mutex);
    // Only a request that maps to a Step can misbehave; Take also considers the current time and
    // whether the connection is reused.
    if (const auto step = StepOf(record)) due = misbehaviours.Take(*step, Clock::now(), exchange.Reused());
    // A front server answering in the platform's place leaves the platform (and its
    // scripts) untouched.
    if (!due || PlatformActsOn(due->misbehaviour.kind)) answer = ScriptedOrOwn(record, req);
    // The location is built under the lock because it reads the server port and the foreign site.
    if (due) location = RedirectLocation(due->misbehaviour, record.target);
  }
  // Wait returns false when the platform stops during the delay; the connection is then closed
  // with no answer.
  if (answer.delay.count() > 0 && !exchange.Wait(answer.delay)) {
    exchange.CloseWithoutAnswer();
    return;
  }
  if (answer.closeWithoutAnswer) {
    exchange.CloseWithoutAnswer();
    return;
  }
  if (!due) {
    ApplyAnswer(answer, res);
    return;
  }
  const Misbehaviour& m = due->misbehaviour;
  if (m.kind == MisbehaviourKind::Refused) {
    // The server refuses new connections for the misbehaviour's hold or, without one, for what is
    // left of its span; this connection is reset.
    server.Refuse(m.hold.count() > 0 ? m.hold : due->spanLeft);
    exchange.Reset();
    return;
  }
  // When Misanswer yields nothing, res is not filled here.
  if (auto misanswer = Misanswer(m, answer, location, exchange)) ApplyAnswer(*misanswer, res);
}

// A script matches the exact target or, if its key has no '?', the path with any query.
// "/platform/login.asp" matches "/platform/login.asp?x=1", while "/a?x=1" matches only itself. A
// scripted answer skips Behave, so throttling and sessions are bypassed.
Answer FakePlatform::Impl::ScriptedOrOwn(const RecordedRequest& record, const httplib::Request& req) {
  const std::string path = record.Path();
  auto it = std::find_if(scripts.begin(), scripts.end(), [&](const auto& entry) {
    const std::string& key = entry.first;
    return key == record.target || (key.find('?') == std::string::npos && key == path);
  });
  if (it == scripts.end()) return Behave(record, req);
  Answer answer = std::move(it->second);
  scripts.erase(it);
  return answer;
}

// StepOfRequest is tried first, then each current task's accept path by exact target.
std::optional<Step> FakePlatform::Impl::StepOf(const RecordedRequest& record) const {
  if (auto step = StepOfRequest(record.method, record.target)) return step;
  for (const auto& task : tasks) {
    if (record.target == "/platform/" + task.listing.acceptPath) return Step::Accept;
  }
  return std::nullopt;
}

// A loop points at this same server and target. Elsewhere uses the given URL, or the foreign site
// when there is none. With neither, only the target is returned, and any other kind gets an empty
// location.
std::string FakePlatform::Impl::RedirectLocation(const Misbehaviour& m, const std::string& target) const {
  if (m.kind == MisbehaviourKind::RedirectLoop) return "http://127.0.0.1:" + std::to_string(server.port()) + target;
  if (m.kind != MisbehaviourKind::RedirectElsewhere) return {};
  if (!m.elsewhere.empty() || foreign == nullptr) return m.elsewhere + target;
  return foreign->baseUrl() + target;  // Misbehave started it
}

// The result is "s:" plus the first cookie value that names a known session; otherwise it is "c:"
// plus the remote address, so anonymous clients are grouped by address. The header name is
// compared without case, but the cookie name is compared exactly.
std::string FakePlatform::Impl::SessionKey(const RecordedRequest& record, const httplib::Request& req) const {
  // Every Cookie line, every "name=value" pair in it.
  for (const auto& line : record.headerLines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || !EqualsIgnoreCase(line.substr(0, colon), "Cookie")) continue;
    std::string_view rest = std::string_view(line).substr(colon + 1);
    while (!rest.empty()) {
      const auto semi = rest.find(';');
      std::string_view pair = rest.substr(0, semi);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      const auto eq = pair.find('=');
      if (eq != std::string_view::npos && pair.substr(0, eq) == kSessionCookieName) {
        std::string value(pair.substr(eq + 1));
        if (sessions.count(value) != 0) return "s:" + value;
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return "c:" + req.remote_addr;
}

// The thexiaohao field must be present in the body; it is compared undecoded with the GBK taker,
// and an empty taker accepts any value.
bool FakePlatform::Impl::TakerMatches(const RecordedRequest& record) const {
  bool found = false;
  const std::string value = FieldRaw(record.body, "thexiaohao", &found);
  if (!found) return false;
  return options.taker.empty() || value == text::Utf8ToGbk(options.taker);
}

// The throttle is checked before routing, so it applies to every request, login included; paths
// are compared without case.
Answer FakePlatform::Impl::Behave(const RecordedRequest& record, const httplib::Request& req) {
  const std::string path = record.Path();
  const std::string sessionKey = SessionKey(record, req);
  auto is = [&](std::string_view p) { return EqualsIgnoreCase(path, p); };
  const bool listRequest =
      is("/platform/taobaoList.asp") || is("/platform/paipaiList.asp") || is("/platform/youaList.asp");
  if (throttle.Throttles(sessionKey, listRequest, Clock::now())) {
    ++throttledAnswers;
    Answer answer = Answer::Throttle();
    if (listRequest) answer.delay = options.listDelay;  // the list page's way back, whatever it says
    return answer;
  }

  // A login needs POST and chuli=login in the query; any other request to this path falls through
  // to the routes below.
  if (is("/platform/k_shuazuan_lochuli.asp") && FieldRaw(QueryOf(record.target), "chuli") == "login" &&
      EqualsIgnoreCase(record.method, "POST")) {
    return Login(record);
  }
  if (is("/platform/login.asp")) return Answer{200, pages::LoginForm(), {}, {}, false};
  if (is(kClockTarget)) {
    const std::string timeText = options.clockText.empty() ? pages::LocalClockText() : options.clockText;
    return Answer{200, pages::Clock(timeText), {}, {}, false};
  }
  if (is("/platform/taobaoList.asp")) return List(record, sessionKey, 1);
  if (is("/platform/paipaiList.asp")) return List(record, sessionKey, 2);
  if (is("/platform/youaList.asp")) return List(record, sessionKey, 3);
  // Other chuli values fall through to the accept paths and then to 404.
  for (int area = 1; area <= 3; ++area) {
    if (!is("/platform/" + AreaPrefix(area) + "_renwu.asp")) continue;
    const std::string chuli = FieldRaw(QueryOf(record.target), "chuli");
    if (chuli == "myrenwu") return MyTasks(area, sessionKey);
    if (chuli == "zhifu") return Confirm(record, area, sessionKey);
  }
  // Accept paths are compared exactly and with case, unlike the page routes above.
  for (auto& task : tasks) {
    if (record.target == "/platform/" + task.listing.acceptPath) return Accept(record, task, sessionKey);
  }
  return Answer{404, pages::NotFound(), {}, {}, false};
}

// Both fields are form-decoded and compared in GBK, and the name is checked before the password.
// The session is 24 random capital letters.
Answer FakePlatform::Impl::Login(const RecordedRequest& record) {
  const std::string name = FormDecode(FieldRaw(record.body, "myname"));
  const std::string pass = FormDecode(FieldRaw(record.body, "mypass"));
  if (name != text::Utf8ToGbk(options.account)) return Answer{200, pages::WrongName(), {}, {}, false};
  if (pass != text::Utf8ToGbk(options.password)) return Answer{200, pages::WrongPassword(), {}, {}, false};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string session;
  std::uniform_int_distribution<int> pick(0, 25);
  for (int i = 0; i < 24; ++i) session += kLetters[pick(random)];
  sessions.insert(session);
  Answer answer{200, pages::LoggedIn(options.account, options.loginShowsLevel), {}, {}, false};
  answer.headerLines.push_back("Set-Cookie: " + std::string(kSessionCookieName) + "=" + session + "; path=/");
  return answer;
}

// This interval check is separate from ThrottleModel. A throttled request does not update
// lastServed: with 1000 ms, a page served at 0 makes a request at 600 throttled and one at 1100
// served.
Answer FakePlatform::Impl::List(const RecordedRequest& record, const std::string& sessionKey, int area) {
  if (options.throttleIntervalMs > 0) {
    const auto now = Clock::now();
    auto it = lastServed.find(sessionKey);
    if (it != lastServed.end() && now - it->second < std::chrono::milliseconds(options.throttleIntervalMs)) {
      ++throttledAnswers;
      Answer answer = Answer::Throttle();
      answer.delay = options.listDelay;
      return answer;
    }
    lastServed[sessionKey] = now;
  }
  // A zone outside 0 to 3 becomes 0. Zone 0 lists only untaken tasks, while zones 1 to 3 list
  // every task in that deposit zone, taken ones included.
  int zone = text::IntegerValue(FieldRaw(QueryOf(record.target), "looklei"));
  if (zone < 0 || zone > 3) zone = 0;
  std::vector<TaskSpec> shown;
  for (const auto& task : tasks) {
    if (task.listing.area != area) continue;
    if (zone == 0 ? !task.taken : ZoneOfDeposit(task.listing.deposit) == zone) shown.push_back(task.listing);
  }
  std::string page = RenderListPage(shown);
  // Zone 3 outside area 1 is sent as UTF-8, and only the first charset mention in the page is
  // rewritten.
  if (zone == 3 && area != 1) {
    // These two pages come in UTF-8; the client converts them.
    page = text::GbkToUtf8(page);
    const std::string from = "charset=gb2312";
    if (auto pos = page.find(from); pos != std::string::npos) page.replace(pos, from.size(), "charset=utf-8");
    return Answer{200, std::move(page), {"Content-Type: text/html; charset=utf-8"}, options.listDelay, false};
  }
  return Answer{200, std::move(page), {}, options.listDelay, false};
}

// Checks run in order: login, then the taker for paths containing "pjie" (POST with a matching
// taker), then already taken, then the outcome. Refused leaves the task open, so every later
// accept is refused too.
Answer FakePlatform::Impl::Accept(const RecordedRequest& record, TaskState& task, const std::string& sessionKey) {
  if (options.requireLogin && !LoggedIn(sessionKey)) return Answer{200, pages::NotLoggedIn(), {}, {}, false};
  if (task.listing.acceptPath.find("pjie") != std::string::npos &&
      (!EqualsIgnoreCase(record.method, "POST") || !TakerMatches(record))) {
    return Answer{200, pages::AcceptWrongTaker(), {}, {}, false};
  }
  if (task.taken) return Answer{200, pages::AcceptLost(), {}, {}, false};
  switch (task.outcome) {
    case AcceptOutcome::Won:
      task.taken = true;
      task.wonByAccount = true;
      task.listing.status = std::string(kTakenStatus);
      won.push_back(task.id);
      return Answer{200, pages::AcceptWon(), {}, {}, false};
    case AcceptOutcome::Lost:
      task.taken = true;
      task.listing.status = std::string(kTakenStatus);
      return Answer{200, pages::AcceptLost(), {}, {}, false};
    case AcceptOutcome::Refused:
      break;
  }
  return Answer{200, pages::AcceptRefused(), {}, {}, false};
}

// There is one button per won, unpaid task of this area, in the order they were won; removed tasks
// are skipped.
Answer FakePlatform::Impl::MyTasks(int area, const std::string& sessionKey) {
  if (options.requireLogin && !LoggedIn(sessionKey)) return Answer{200, pages::NotLoggedIn(), {}, {}, false};
  std::vector<pages::PaymentButton> buttons;
  for (int id : won) {
    const TaskState* task = FindTask(id);
    if (task == nullptr || task->paid || task->listing.area != area) continue;
    buttons.push_back({task->listing.orderNumber, std::to_string(id),
                       AreaPrefix(area) + "_renwu.asp?chuli=zhifu&id=" + std::to_string(id)});
  }
  return Answer{200, pages::MyTasks(area, buttons), {}, {}, false};
}

Answer FakePlatform::Impl::Confirm(const RecordedRequest& record, int area, const std::string& sessionKey) {
  if (options.requireLogin && !LoggedIn(sessionKey)) return Answer{200, pages::NotLoggedIn(), {}, {}, false};
  // A missing or non-numeric id goes through IntegerValue, and FindTask returns null for any id
  // that matches no current task.
  TaskState* task = FindTask(text::IntegerValue(FieldRaw(QueryOf(record.target), "id")));
  if (task == nullptr || !task->wonByAccount || task->paid || task->listing.area != area || !TakerMatches(record)) {
    return Answer{200, pages::PaymentNotPossible(), {}, {}, false};
  }
  // The task is marked paid, so a second confirm gets PaymentNotPossible and its button leaves
  // MyTasks.
  task->paid = true;
  paid.push_back(task->id);
  return Answer{200, pages::Paid(), {}, {}, false};
}

}  // namespace velkor::fake
