// SPDX-License-Identifier: MIT
#include "TaskGrabber.h"

#include <chrono>
#include <optional>
#include <thread>

#include "grabbing/Blacklist.h"
#include "grabbing/ListPageParser.h"
#include "grabbing/ListUrls.h"
#include "grabbing/PraiseMode.h"
#include "grabbing/PublisherHistory.h"
#include "grabbing/TaskLine.h"
#include "http/StoppablePause.h"
#include "http/Utf8ToLocalText.h"
#include "platform/Login.h"
#include "platform/PaymentConfirmation.h"
#include "platform/PlatformMarkers.h"
#include "platform/RequestPath.h"
#include "platform/SpaceTrim.h"
#include "settings/Settings.h"
#include "text/Encoding.h"
#include "text/GbkText.h"
#include "text/IntegerValue.h"

namespace velkor::grabbing {
namespace {

using settings::Settings;

// The texts of the activity log and the markers of the accept replies, GBK.
struct GrabTexts {
  // Converted to GBK once, on the first call to Texts(), then compared byte for byte with the
  // pages and written to the log.
  std::string waiting = text::Utf8ToGbk("等待任务接手人");
  std::string announced = text::Utf8ToGbk("此任务可以接手...开始判断任务配置\r\n");
  std::string blacklisted = text::Utf8ToGbk("此人是您黑名单的人员，放弃接手此任务。\r\n继续扫描......\r\n");
  std::string limitReached = text::Utf8ToGbk("此人的任务已接手过，条件性放弃扫描此任务。\r\n继续扫描......\r\n");
  std::string lowLevel = text::Utf8ToGbk("您的等级积分小于");
  std::string taken = text::Utf8ToGbk("任务已经成功领取");
  std::string refusedTail = text::Utf8ToGbk("软件自动停止扫描.....\r\n");
  std::string missedHead = text::Utf8ToGbk("此任务您抢的时候同时有：");
  std::string missedTail = text::Utf8ToGbk("再抢，很报谦软件没帮您抢到.因为别人比抢的早。\r\n继续扫描......\r\n");
  std::string paidMarker = text::Utf8ToGbk("您已经支付成功，必须立刻通知对方回本平台 确认发货 处理");
  std::string paidLine = text::Utf8ToGbk("您已经支付成功，必须立刻通知对方回本平台 确认发货.....\r\n");
  std::string wonTail = text::Utf8ToGbk("此任务乎合条件已经接手\r\n继续扫描......\r\n");
  std::string targetReached = text::Utf8ToGbk("您已经达到您规定的任务数了!!\r\n");
  std::string balloonTitle = text::Utf8ToGbk("任务提示");
  std::string balloonText = text::Utf8ToGbk("您接到一个任了，赶快去看看吧");
  std::string reloginWrongUserName = text::Utf8ToGbk("重新登录被平台拒绝：你的用户名错误！软件自动停止扫描.....\r\n");
  std::string reloginWrongPassword = text::Utf8ToGbk("重新登录被平台拒绝：您的密码错误！软件自动停止扫描.....\r\n");
};

// A function-local static, so the conversions run on first use and are shared by every grabber.
const GrabTexts& Texts() {
  static const GrabTexts texts;
  return texts;
}

constexpr int kFlashes = 20;
constexpr int kBalloonInformation = 1;
constexpr int kBalloonMs = 6000;

// The fixed-delay wait: the seconds of 编辑框_延迟, run to their end even after a stop.
void FixedDelay(const platform::WorkContext& context) {
  const long long seconds = text::IntegerValue(context.window.ReadText(&Settings::delaySeconds));
  // For example, 3 seconds at 1000 ms per delay second sleeps 3000 ms; a product of 0 or below
  // sleeps not at all.
  const long long ms = seconds * context.pacing.msPerDelaySecond;
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

TaskGrabber::TaskGrabber(platform::WorkContext& context, PublisherHistory& history, std::filesystem::path runDirectory,
                         DateSource today)
    : m_context(context), m_history(history), m_runDirectory(std::move(runDirectory)), m_today(std::move(today)) {}

std::string TaskGrabber::FetchListPage(int shopArea, int zone, bool utf8) {
  // The day stamp comes from the grabber's date source at each fetch, so zone 0 follows the day as
  // it turns.
  const std::string path = ListPath(shopArea, zone, DateStamp(m_today()));
  std::string page = m_context.requests.HttpRequest(m_context.PlatformUrl(path));
  // UTF-8 pages are turned into local text so that the GBK markers can match them.
  return utf8 ? http::Utf8ToLocalText(page) : page;
}

void TaskGrabber::ScanLoop() {
  Window& window = m_context.window;
  for (;;) {
    // The scan ends once the count shown equals the target text, compared as strings, or once a
    // stop is requested.
    if (window.GrabbedCountText() == window.ReadText(&Settings::targetCount) || m_context.stop.load() != 0) return;
    const int area = window.ReadShopArea();
    bool fetched = false;
    if (area >= 1 && area <= 3) {
      for (int zone = 0; zone < 4; ++zone) {
        if (!window.ReadZone(zone)) continue;
        fetched = true;
        // With the fixed delay a zone is fetched once per pass, and a throttled page waits the
        // delay and is still handed on.
        if (window.ReadFlag(&Settings::delayEnabled)) {
          m_currentPage = FetchListPage(area, zone, false);
          if (platform::IsThrottled(m_currentPage)) FixedDelay(m_context);
        } else {
          // Otherwise the zone is fetched again after each throttle pause until a page comes back
          // unthrottled or a stop is seen.
          for (;;) {
            if (m_context.Stopped()) break;
            m_currentPage = FetchListPage(area, zone, IsUtf8ListPage(area, zone));
            if (!platform::IsThrottled(m_currentPage)) break;
            http::StoppablePause(m_context.pacing.throttlePauseMs, m_context.stop);
          }
        }
        // The page stays in m_currentPage, the string that HandleListPage walks as a view.
        HandleListPage(m_currentPage);
        if (m_context.Stopped()) return;
      }
    }
    if (m_context.Stopped()) return;
    // A pass with nothing to fetch (no area chosen, no zone checked) would otherwise
    // spin on the window's controls until the user changes them.
    if (!fetched) http::StoppablePause(m_context.pacing.idlePassPauseMs, m_context.stop);
  }
}

void TaskGrabber::HandleListPage(std::string_view page) {
  // Reseeded from the steady clock at each page; the generator only draws the count shown in the
  // missed line.
  m_random.seed(
      static_cast<std::minstd_rand::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::string& waiting = Texts().waiting;
  WalkCursors cursors;
  while (std::optional<TaskView> task = CutNextTaskView(page, cursors)) {
    // Only tasks whose status shows the waiting marker are judged.
    if (!text::contains(task->status, waiting)) continue;
    std::optional<TaskRecord> record;
    // A task is judged once for each enabled mode whose marker its praise cell holds; the record
    // is built at the first match and reused.
    for (const PraiseMode& mode : PraiseModes()) {
      if (!m_context.window.ReadFlag(mode.enabled) || !text::contains(task->praiseText, mode.marker)) continue;
      if (!record) record = task->ToRecord();
      JudgeTask(*record);
      if (m_context.Stopped()) return;
    }
    if (m_context.Stopped()) return;
  }
}

void TaskGrabber::JudgeTask(const TaskRecord& task) {
  const GrabTexts& t = Texts();
  Window& window = m_context.window;
  const std::string line = TaskLine(task);
  bool rejected = false;
  // Every judged task is announced before the rules run, so each rejection follows its
  // announcement in the log.
  window.AppendLog(line + t.announced, Colour::Violet);

  // The whole list is walked without a break, so a name listed twice logs the rejection twice.
  for (const std::string& name : BlacklistNames(window.ReadText(&Settings::publisherBlacklist))) {
    if (m_context.Stopped()) break;
    if (name == task.publisher) {
      window.AppendLog(line + t.blacklisted, Colour::Black);
      rejected = true;
    }
  }

  // Counts this publisher's records until they reach the per-publisher limit: with a limit of 2,
  // the second matching record rejects the task.
  if (window.ReadFlag(&Settings::autoFilter)) {
    int matches = 0;
    const int records = m_history.PublisherRecordCount();
    for (int i = 1; i <= records; ++i) {
      if (m_context.Stopped()) break;
      // A record counts for its own publisher only, not for every name it contains.
      if (m_history.PublisherRecordName(i) != task.publisher) continue;
      ++matches;
      if (matches >= text::IntegerValue(window.ReadText(&Settings::perPublisherLimit))) {
        window.AppendLog(line + t.limitReached, Colour::Purple);
        rejected = true;
        break;
      }
    }
  }
  // Both rule sets run before this return, so a blacklisted publisher at its limit gets both
  // lines.
  if (rejected) return;

  // The bounds are inclusive, as their controls' names (大于等于, 小于等于) say.
  const int deposit = text::IntegerValue(task.deposit);
  const int lower = text::IntegerValue(window.ReadText(&Settings::depositMin));
  const int upper = text::IntegerValue(window.ReadText(&Settings::depositMax));
  // With bounds 10 and 50, deposits of 10 and 50 go on to acceptance and 51 does not; a task
  // outside the range is dropped without a log line.
  if (deposit < lower || deposit > upper) return;

  AcceptTask(task);
}

void TaskGrabber::AcceptTask(const TaskRecord& task) {
  const GrabTexts& t = Texts();
  Window& window = m_context.window;
  const std::string line = TaskLine(task);
  // The log line names a count of others drawn between 1 and 100 from m_random; it is not read
  // from the reply.
  auto missed = [&] {
    const int others = std::uniform_int_distribution<int>(1, 100)(m_random);
    window.AppendLog(line + t.missedHead + std::to_string(others) + t.missedTail, Colour::Blue);
  };

  if (m_context.Stopped()) return;
  // A path that IsRequestablePath refuses is never sent and is logged as missed.
  if (!platform::IsRequestablePath(task.acceptPath)) {
    missed();
    return;
  }

  // Paths containing "pjie" are accepted by POST with the taker account, spaces trimmed; all
  // others by GET.
  const bool post = text::contains(task.acceptPath, "pjie");
  const std::string url = m_context.PlatformUrl(task.acceptPath);
  auto send = [&] {
    if (!post) return m_context.requests.HttpRequest(url, "GET");
    const std::string body = "thexiaohao=" + platform::TrimSpaces(window.ReadText(&Settings::takerAccount));
    return m_context.requests.HttpRequest(url, "POST", {}, body);
  };

  std::optional<std::string> reply;
  // With the fixed delay each throttled reply waits the delay and is sent again until a reply is
  // unthrottled or a stop comes; otherwise the inner loop retries after each throttle pause, and
  // the outer loop ends after one round of it.
  for (bool sending = true; sending;) {
    if (m_context.Stopped()) break;
    if (window.ReadFlag(&Settings::delayEnabled)) {
      reply = send();
      if (!platform::IsThrottled(*reply)) break;
      FixedDelay(m_context);
      continue;
    }
    for (;;) {
      if (m_context.Stopped()) break;
      reply = send();
      if (!platform::IsThrottled(*reply)) break;
      http::StoppablePause(m_context.pacing.throttlePauseMs, m_context.stop);
    }
    sending = false;
  }
  if (!reply) return;  // stopped before anything was sent

  // An empty reply still runs through the checks below and ends in the missed line, after the new
  // login.
  if (reply->empty()) {
    // The platform may have forgotten the login: drop the stored cookies and log in again.
    m_context.requests.DeleteStoredCookies();
    // Only a wrong user name or a wrong password sets the stop; any other outcome lets scanning go
    // on.
    switch (platform::LogInAgain(m_context)) {
      case platform::LoginOutcome::WrongUserName:
        window.AppendLog(t.reloginWrongUserName, Colour::Red);
        m_context.stop.store(1);
        break;
      case platform::LoginOutcome::WrongPassword:
        window.AppendLog(t.reloginWrongPassword, Colour::Red);
        m_context.stop.store(1);
        break;
      default:
        break;
    }
  }

  if (text::contains(*reply, t.lowLevel)) {
    // 7 is the length of "alert('", so the message runs from just after it to the next "')".
    const int a = text::find(*reply, "alert('") + 7;
    const int b = text::find(*reply, "')", a);
    window.AppendLog(text::mid(*reply, a, b - a) + t.refusedTail, Colour::Red);
    // The stop is set, but the reply is still checked for the taken marker below.
    m_context.stop.store(1);
  }

  if (!text::contains(*reply, t.taken)) {
    missed();
    return;
  }

  if (window.ReadFlag(&Settings::confirmPayment)) {
    // The paid line is logged only when the confirmation's reply carries the paid marker.
    if (text::contains(platform::ConfirmPayment(m_context), t.paidMarker)) window.AppendLog(t.paidLine, Colour::Red);
  }
  window.FlashTray(kFlashes);
  window.ShowBalloon(t.balloonTitle, t.balloonText, kBalloonInformation, kBalloonMs, true);
  (void)m_history.AppendPublisherRecord(task.publisher);
  if (window.ReadFlag(&Settings::soundAlert)) {
    std::string sound = window.ReadText(&Settings::soundPath);
    // With no sound chosen, WAV/ring.wav of the run directory is played, its path converted to
    // GBK.
    if (sound.empty()) sound = text::Utf8ToGbk((m_runDirectory / "WAV" / "ring.wav").string());
    window.PlaySound(sound);
  }
  window.AppendLog(line + t.wonTail, Colour::Red);
  window.AppendAccepted(AcceptedLine(task), Colour::Red);
  // fetch_add returns the count before the increment, so the first win shows 1.
  const int grabbed = m_grabbed.fetch_add(1) + 1;
  window.SetGrabbedCountText(std::to_string(grabbed));
  // Compared as a number here, so the stop comes when the count reaches the target; ScanLoop's own
  // check compares the texts.
  if (grabbed == text::IntegerValue(window.ReadText(&Settings::targetCount))) {
    window.AppendLog(t.targetReached, Colour::Red);
    m_context.stop.store(1);
  }
}

}  // namespace velkor::grabbing
