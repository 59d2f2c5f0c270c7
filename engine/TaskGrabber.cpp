// SPDX-License-Identifier: MIT
#include "TaskGrabber.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "grabbing/AcceptTask.h"
#include "grabbing/HistoryLogLines.h"
#include "grabbing/Judge.h"
#include "grabbing/ListPageParser.h"
#include "grabbing/ListUrls.h"
#include "grabbing/PraiseMode.h"
#include "grabbing/PublisherHistory.h"
#include "grabbing/TaskLine.h"
#include "http/StoppablePause.h"
#include "platform/Login.h"
#include "platform/PaymentConfirmation.h"
#include "platform/PlatformMarkers.h"
#include "platform/ThrottledSend.h"
#include "settings/Settings.h"
#include "text/Encoding.h"
#include "text/GbkText.h"
#include "text/IntegerValue.h"
#include "text/Utf8ToLocalText.h"

namespace velkor::engine {
namespace {

using grabbing::TaskRecord;
using settings::Settings;

// The texts of the activity log, GBK.
struct GrabTexts {
  std::string waiting = text::Utf8ToGbk("等待任务接手人");
  std::string announced = text::Utf8ToGbk("此任务可以接手...开始判断任务配置\r\n");
  std::string blacklisted = text::Utf8ToGbk("此人是您黑名单的人员，放弃接手此任务。\r\n继续扫描......\r\n");
  std::string limitReached = text::Utf8ToGbk("此人的任务已接手过，条件性放弃扫描此任务。\r\n继续扫描......\r\n");
  std::string refusedTail = text::Utf8ToGbk("软件自动停止扫描.....\r\n");
  std::string missedHead = text::Utf8ToGbk("此任务您抢的时候同时有：");
  std::string missedTail = text::Utf8ToGbk("再抢，很报谦软件没帮您抢到.因为别人比抢的早。\r\n继续扫描......\r\n");
  std::string paidMarker = text::Utf8ToGbk("您已经支付成功，必须立刻通知对方回本平台 确认发货 处理");
  std::string paidLine = text::Utf8ToGbk("您已经支付成功，必须立刻通知对方回本平台 确认发货.....\r\n");
  std::string wonTail = text::Utf8ToGbk("此任务乎合条件已经接手\r\n继续扫描......\r\n");
  std::string targetReached = text::Utf8ToGbk("您已经达到您规定的任务数了!!\r\n");
  std::string reloginWrongUserName = text::Utf8ToGbk("重新登录被平台拒绝：你的用户名错误！软件自动停止扫描.....\r\n");
  std::string reloginWrongPassword = text::Utf8ToGbk("重新登录被平台拒绝：您的密码错误！软件自动停止扫描.....\r\n");
  std::string unknownHead = text::Utf8ToGbk("接手结果未知：");
  std::string unknownTail = text::Utf8ToGbk("，请到平台核对\r\n");
};

const GrabTexts& Texts() {
  static const GrabTexts texts;
  return texts;
}

}  // namespace

TaskGrabber::TaskGrabber(WorkContext& context, grabbing::PublisherHistory& history, grabbing::DateSource today)
    : m_context(context),
      m_history(history),
      m_today(std::move(today)),
      m_stats(std::make_shared<statistics::RunStatistics>()) {}

http::HttpResult TaskGrabber::FetchListPage(int shopArea, int zone, bool utf8, const std::stop_token& stop) {
  const std::string path = grabbing::ListPath(shopArea, zone, grabbing::DateStamp(m_today()));
  const auto sent = m_stats->Now();
  http::HttpResult page = m_context.platform.requests.Send(m_context.platform.Url(path), {}, {}, {}, {stop});
  m_pageArrival = m_stats->Now();
  if (page.failure != http::TransferFailure::Stopped) {
    const bool failed = page.PlatformFailed();
    const bool throttled = !failed && platform::IsThrottled(page.body);
    m_stats->RecordPoll(failed      ? statistics::PollResult::Failed
                        : throttled ? statistics::PollResult::Throttled
                                    : statistics::PollResult::Page,
                        std::chrono::duration_cast<std::chrono::microseconds>(m_pageArrival - sent));
  }
  if (utf8) page.body = text::Utf8ToLocalText(page.body);
  return page;
}

http::HttpResult TaskGrabber::FetchPaced(int shopArea, int zone, bool utf8, const std::stop_token& stop) {
  http::StoppablePause(m_pacing.WaitBeforePoll(), stop);
  m_pacing.PollSent();
  http::HttpResult page = FetchListPage(shopArea, zone, utf8, stop);
  if (page.PlatformFailed() || page.failure == http::TransferFailure::Stopped) return page;
  m_pacing.PollAnswered(platform::IsThrottled(page.body) ? grabbing::PollOutcome::Throttled
                                                         : grabbing::PollOutcome::Clean);
  if (const std::optional<grabbing::PacingChange> change = m_pacing.TakeChange()) {
    m_context.events.AppendLog(grabbing::PacingLogLine(*change), Colour::Notice);
  }
  m_stats->SetPacing(std::chrono::duration_cast<std::chrono::microseconds>(m_pacing.Gap()), m_pacing.PollsPerSecond());
  return page;
}

void TaskGrabber::CountedWait(const std::function<void()>& wait) {
  const auto start = m_stats->Now();
  wait();
  m_stats->RecordBackoff(std::chrono::duration_cast<std::chrono::microseconds>(m_stats->Now() - start));
}

// The fixed-delay wait: the seconds of 编辑框_延迟, an hour at most (a longer delay is
// refused at the start; one typed in while working is cut to the hour); a stop ends it.
void TaskGrabber::FixedDelay(const std::stop_token& stop) {
  const long long seconds =
      std::min(text::IntegerValue(m_context.settings.Text(&Settings::delaySeconds)), kMaxDelaySeconds);
  http::StoppablePause(seconds * m_context.pacing.perDelaySecond, stop);
}

void TaskGrabber::ScanLoop() {
  const LiveSettings& settings = m_context.settings;
  const std::stop_token stop = m_context.stop.Token();
  const platform::ThrottleWait throttlePause = m_context.ThrottlePause(stop);
  const platform::ThrottleWait smartPause = [&] { CountedWait(throttlePause); };
  m_reported.Clear();
  m_stats = m_context.statistics.Begin();
  struct FinishRun {
    statistics::RunStatistics& run;
    ~FinishRun() { run.Finish(); }
  } finish{*m_stats};
  for (;;) {
    if (m_context.grabbed.TargetReached(settings.Text(&Settings::targetCount)) || m_context.Stopped()) return;
    const int area = settings.ShopArea();
    bool fetched = false;
    if (area >= 1 && area <= 3) {
      for (int zone = 0; zone < 4; ++zone) {
        if (!settings.Zone(zone)) continue;
        fetched = true;
        if (settings.Flag(&Settings::delayEnabled)) {
          // One fetch per zone; a failure of the platform costs its back-off before the next one.
          std::optional<http::HttpResult> page =
              m_context.backOff.Send([&] { return FetchListPage(area, zone, false, stop); }, stop);
          if (page) m_currentPage = std::move(page->body);
          if (page && platform::IsThrottled(m_currentPage)) CountedWait([&] { FixedDelay(stop); });
        } else {
          // Smart pacing polls back to back; the adaptive pacing keeps the learned gap.
          const bool utf8 = grabbing::IsUtf8ListPage(area, zone);
          const bool adaptive = settings.Flag(&Settings::adaptivePacing);
          std::optional<http::HttpResult> page = platform::SendUntilNotThrottled(
              [&] { return adaptive ? FetchPaced(area, zone, utf8, stop) : FetchListPage(area, zone, utf8, stop); },
              smartPause, m_context.backOff, platform::AfterFailure::TryAgain, stop);
          if (page) m_currentPage = std::move(page->body);
        }
        HandleListPage(m_currentPage);
        if (m_context.Stopped()) return;
      }
    }
    if (m_context.Stopped()) return;
    // A pass with nothing to fetch (no area chosen, no zone checked) would otherwise
    // spin on the settings until the user changes them.
    if (!fetched) http::StoppablePause(m_context.pacing.idlePassPause, stop);
  }
}

void TaskGrabber::HandleListPage(std::string_view page) {
  m_random.seed(
      static_cast<std::minstd_rand::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::string& waiting = Texts().waiting;
  m_reported.NextPage();
  grabbing::WalkCursors cursors;
  std::uint64_t seen = 0;
  // Counted once per page, however the walk ends.
  struct CountSeen {
    statistics::RunStatistics& run;
    const std::uint64_t& seen;
    ~CountSeen() {
      if (seen > 0) run.RecordTaskSeen(seen);
    }
  } countSeen{*m_stats, seen};
  while (std::optional<grabbing::TaskView> task = grabbing::CutNextTaskView(page, cursors)) {
    ++seen;
    // Tested for every task, waiting or not, so that a long page cannot hold up a stop.
    if (m_context.Stopped()) return;
    if (!task->Contains(task->status, waiting)) continue;
    m_stats->RecordTaskOffered();
    std::optional<TaskRecord> record;
    for (const grabbing::PraiseMode& mode : grabbing::PraiseModes()) {
      if (!m_context.settings.Flag(mode.enabled) || !task->Contains(task->praiseText, mode.marker)) continue;
      if (!record) record = task->ToRecord();
      JudgeTask(*record);
      if (m_context.Stopped()) return;
    }
  }
}

void TaskGrabber::JudgeTask(const TaskRecord& task) {
  const GrabTexts& t = Texts();
  // Judged first, so that a task seen again with the same verdict writes nothing at all.
  const grabbing::Judgement judgement = grabbing::Judge(task, m_context.settings.Snapshot(), m_history);
  const bool accept = judgement.verdict() == grabbing::Verdict::Accept;
  m_stats->RecordTaskJudged();
  if (judgement.blacklistMatches > 0) m_stats->RecordRefused(statistics::Rule::Blacklist);
  if (judgement.dailyLimit) m_stats->RecordRefused(statistics::Rule::DailyLimit);
  if (judgement.outsideDepositRange) m_stats->RecordRefused(statistics::Rule::DepositRange);
  if (!accept && !m_reported.ShouldReport(task, judgement)) return;

  const std::string line = grabbing::TaskLine(task);
  m_context.events.AppendLog(line + t.announced, Colour::Violet);
  for (int i = 0; i < judgement.blacklistMatches; ++i) m_context.events.AppendLog(line + t.blacklisted, Colour::Black);
  if (judgement.dailyLimit) m_context.events.AppendLog(line + t.limitReached, Colour::Purple);
  if (accept) ClaimTask(task);
}

void TaskGrabber::ClaimTask(const TaskRecord& task) {
  const GrabTexts& t = Texts();
  const LiveSettings& settings = m_context.settings;
  const std::stop_token stop = m_context.stop.Token();
  const std::string line = grabbing::TaskLine(task);
  auto missed = [&] {
    const int others = std::uniform_int_distribution<int>(1, 100)(m_random);
    m_context.events.AppendLog(line + t.missedHead + std::to_string(others) + t.missedTail, Colour::Blue);
  };

  // The box 选择框_延迟 picks the wait after a throttle page; once the smart pause has been
  // chosen for a task, it stays, as the platform is asked again at once.
  bool smart = false;
  int resent = 0;  // the accept is sent again after each throttle page
  const platform::ThrottleWait wait = [&] {
    ++resent;
    CountedWait([&] {
      if (!smart && settings.Flag(&Settings::delayEnabled)) {
        FixedDelay(stop);
        return;
      }
      smart = true;
      http::StoppablePause(m_context.pacing.throttlePause, stop);
    });
  };
  const grabbing::AcceptReply reply = grabbing::AcceptTask(
      m_context.platform, task, [&] { return settings.Text(&Settings::takerAccount); }, wait, m_context.backOff, stop);
  switch (reply.sending) {
    case grabbing::AcceptSending::Stopped:
      return;
    case grabbing::AcceptSending::NotRequestable:
      m_stats->RecordAcceptOutcome(statistics::AcceptOutcome::Lost);
      missed();
      return;
    case grabbing::AcceptSending::Answered:
      break;
  }
  const auto reaction = std::chrono::duration_cast<std::chrono::microseconds>(m_stats->Now() - m_pageArrival);
  for (int i = 0; i <= resent; ++i) m_stats->RecordAcceptRequest();
  m_stats->RecordAcceptOutcome(reply.won       ? statistics::AcceptOutcome::Won
                               : reply.unknown ? statistics::AcceptOutcome::Unknown
                                               : statistics::AcceptOutcome::Lost);
  if (!reply.unknown) m_stats->RecordReaction(reaction);

  // No answer: the task may be ours. Said at once in both logs; nothing of a win follows
  // (no record, no count, no payment confirmation) and nothing of a loss either.
  if (reply.unknown) {
    const std::string unknown = t.unknownHead + line + t.unknownTail;
    m_context.events.AppendLog(unknown, Colour::Red);
    m_context.events.AppendAccepted(unknown, Colour::Red);
    m_context.events.AcceptOutcomeUnknown(task);
  }
  // Nothing came back: the platform may have forgotten the login; drop the stored cookies
  // and log in again (after the back-off when the platform failed).
  if (reply.logInAgain) LogInAgain();

  if (reply.refused) {
    m_context.events.AppendLog(reply.refusal + t.refusedTail, Colour::Red);
    m_context.StopBecause(WorkEnd::PlatformRefused);
  }
  if (reply.won) {
    Celebrate(task, line, std::chrono::duration_cast<std::chrono::milliseconds>(reaction));
    return;
  }
  if (!reply.unknown) missed();
}

void TaskGrabber::LogInAgain() {
  const GrabTexts& t = Texts();
  const std::stop_token stop = m_context.stop.Token();
  m_context.platform.requests.DeleteStoredCookies();
  switch (platform::LogInAgain(m_context.platform, m_context.Account(), m_context.ThrottlePause(stop),
                               m_context.backOff, stop)) {
    case platform::LoginOutcome::WrongUserName:
      m_context.events.AppendLog(t.reloginWrongUserName, Colour::Red);
      m_context.StopBecause(WorkEnd::ReloginRefused);
      break;
    case platform::LoginOutcome::WrongPassword:
      m_context.events.AppendLog(t.reloginWrongPassword, Colour::Red);
      m_context.StopBecause(WorkEnd::ReloginRefused);
      break;
    default:
      break;
  }
}

void TaskGrabber::Celebrate(const TaskRecord& task, const std::string& line, std::chrono::milliseconds reaction) {
  const GrabTexts& t = Texts();
  const LiveSettings& settings = m_context.settings;
  if (settings.Flag(&Settings::confirmPayment)) {
    const std::string answer = platform::ConfirmPayment(
        m_context.platform, settings.ShopArea(), [&] { return settings.Text(&Settings::takerAccount); },
        m_context.stop.Token());
    if (text::contains(answer, t.paidMarker)) m_context.events.AppendLog(t.paidLine, Colour::Red);
  }
  m_context.events.TaskWon(task, reaction);
  // A failed save is said once per failure; the record stays in memory and the next save
  // writes it.
  if (const std::string line = grabbing::HistorySaveLogLine(m_history.Record(task.publisher)); !line.empty()) {
    m_context.events.ReportProblem(line);
  }
  m_context.events.AppendLog(line + t.wonTail, Colour::Red);
  m_context.events.AppendAccepted(grabbing::AcceptedLine(task), Colour::Red);
  const int grabbed = m_context.grabbed.Add();
  m_context.events.GrabbedCountChanged(grabbed);
  if (m_context.grabbed.TargetReached(settings.Text(&Settings::targetCount))) {
    m_context.events.AppendLog(t.targetReached, Colour::Red);
    m_context.StopBecause(WorkEnd::TargetReached);
  }
}

}  // namespace velkor::engine
