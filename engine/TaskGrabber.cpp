// SPDX-License-Identifier: MIT
#include "TaskGrabber.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "grabbing/AcceptTask.h"
#include "grabbing/Judge.h"
#include "grabbing/ListPageParser.h"
#include "grabbing/ListUrls.h"
#include "grabbing/PraiseMode.h"
#include "grabbing/TaskLine.h"
#include "http/StoppablePause.h"
#include "platform/Login.h"
#include "platform/PaymentConfirmation.h"
#include "settings/Settings.h"
#include "text/Encoding.h"
#include "text/GbkText.h"
#include "text/IntegerValue.h"
#include "text/Utf8ToLocalText.h"

namespace velkor::engine {
namespace {

using grabbing::TaskRecord;
using platform::Reading;
using settings::Settings;

// The texts of the activity log, GBK.
struct GrabTexts {
  std::string waiting = text::Utf8ToGbk("等待任务接手人");
  std::string announced = text::Utf8ToGbk("此任务可以接手...开始判断任务配置\r\n");
  std::string blacklisted = text::Utf8ToGbk("此人是您黑名单的人员，放弃接手此任务。\r\n继续扫描......\r\n");
  std::string limitReached = text::Utf8ToGbk("此人的任务已接手过，条件性放弃扫描此任务。\r\n继续扫描......\r\n");
  std::string refusedTail = text::Utf8ToGbk("软件自动停止扫描.....\r\n");
  // Nobody can tell how many others asked for the task: the line says only that one was faster.
  std::string missedTail =
      text::Utf8ToGbk("此任务您抢的时候同时有人再抢，很报谦软件没帮您抢到.因为别人比抢的早。\r\n继续扫描......\r\n");
  std::string paidMarker = text::Utf8ToGbk("您已经支付成功，必须立刻通知对方回本平台 确认发货 处理");
  std::string paidLine = text::Utf8ToGbk("您已经支付成功，必须立刻通知对方回本平台 确认发货.....\r\n");
  std::string wonTail = text::Utf8ToGbk("此任务乎合条件已经接手\r\n继续扫描......\r\n");
  std::string targetReached = text::Utf8ToGbk("您已经达到您规定的任务数了!!\r\n");
  std::string reloginWrongUserName = text::Utf8ToGbk("重新登录被平台拒绝：你的用户名错误！软件自动停止扫描.....\r\n");
  std::string reloginWrongPassword = text::Utf8ToGbk("重新登录被平台拒绝：您的密码错误！软件自动停止扫描.....\r\n");
  std::string unknownHead = text::Utf8ToGbk("接手结果未知：");
  std::string unknownTail = text::Utf8ToGbk("，请到平台核对\r\n");
  std::string gaveUp = text::Utf8ToGbk("已放弃：该任务接手结果未知，请到平台核对\r\n");
};

const GrabTexts& Texts() {
  static const GrabTexts texts;
  return texts;
}

grabbing::PacingKind PacingOf(const LiveSettings& settings) {
  if (settings.Flag(&Settings::delayEnabled)) return grabbing::PacingKind::FixedDelay;
  if (settings.Flag(&Settings::adaptivePacing)) return grabbing::PacingKind::Adaptive;
  return grabbing::PacingKind::Smart;
}

template <typename Duration>
std::chrono::microseconds Micros(Duration duration) {
  return std::chrono::duration_cast<std::chrono::microseconds>(duration);
}

}  // namespace

TaskGrabber::TaskGrabber(WorkContext& context, HistoryKeeper& history, grabbing::DateSource today,
                         grabbing::PacingMemory pacingMemory)
    : m_context(context),
      m_history(history),
      m_today(std::move(today)),
      m_claims(context.pacing.claimRetryWait),
      m_keeper(m_learned, std::move(pacingMemory)),
      m_pacing(grabbing::MakeListPacing(grabbing::PacingKind::Smart,
                                        {context.pacing.throttlePause, context.pacing.perDelaySecond},
                                        [] { return 0LL; }, m_learned)),
      m_stats(std::make_shared<statistics::RunStatistics>()) {}

platform::StepAnswer TaskGrabber::FetchListPage(int shopArea, int zone, const std::stop_token& stop) {
  // The pause a throttle answer or failure left comes first, then the pacing's own gap.
  const std::chrono::milliseconds paused = m_context.platform.WaitForTurn(stop);
  if (paused.count() > 0) m_stats->RecordBackoff(paused);
  http::StoppablePause(m_pacing->WaitBeforePoll(), stop);
  platform::PlatformRequest request{grabbing::ListPath(shopArea, zone, grabbing::DateStamp(m_today()))};
  request.throttlePause = m_pacing->ThrottlePause();
  const auto sent = m_stats->Now();
  if (!stop.stop_requested()) m_pacing->PollSent();
  platform::StepAnswer page = m_context.platform.Exchange(platform::Step::ListPage, request, stop);
  m_pageArrival = m_stats->Now();
  // A poll that never went out (a stop during a pause) is no poll; one the stop cut after it
  // went out is a poll the platform may have seen, and has no answer to judge.
  if (page.reading == Reading::Stopped) {
    if (!page.neverLeft()) m_stats->RecordPoll(statistics::PollResult::Cut, Micros(m_pageArrival - sent));
    return page;
  }
  m_stats->RecordPoll(page.reading == Reading::Expected   ? statistics::PollResult::Page
                      : page.reading == Reading::SlowDown ? statistics::PollResult::Throttled
                                                          : statistics::PollResult::Failed,
                      Micros(m_pageArrival - sent));
  if (page.reading != Reading::Failure) {
    m_pacing->PollAnswered(page.reading == Reading::SlowDown ? grabbing::PollOutcome::Throttled
                                                             : grabbing::PollOutcome::Clean);
    if (const std::optional<grabbing::PacingChange> change = m_pacing->TakeChange()) {
      m_context.events.AppendLog(grabbing::PacingLogLine(*change), Colour::Notice);
      KeepLearnedPace();
    }
    m_stats->SetPacing(std::chrono::duration_cast<std::chrono::microseconds>(m_pacing->Gap()),
                       m_pacing->PollsPerSecond());
  }
  if (page.expected() && grabbing::IsUtf8ListPage(shopArea, zone)) {
    page.exchange.body = text::Utf8ToLocalText(page.exchange.body);
  }
  return page;
}

void TaskGrabber::ScanLoop() {
  const LiveSettings& settings = m_context.settings;
  m_reported.Clear();
  m_claims.Clear();
  const grabbing::PacingKind kind = PacingOf(settings);
  m_pacing = grabbing::MakeListPacing(
      kind, {m_context.pacing.throttlePause, m_context.pacing.perDelaySecond},
      [&settings] { return std::min(text::IntegerValue(settings.Text(&Settings::delaySeconds)), kMaxDelaySeconds); },
      m_learned);
  const bool adaptive = kind == grabbing::PacingKind::Adaptive;
  if (adaptive) {
    if (const std::optional<std::string> line = m_keeper.ScanBegins()) {
      m_context.events.AppendLog(text::Utf8ToGbk(*line + "\r\n"), Colour::Notice);
    }
  }
  m_stats = m_context.statistics.Begin();
  struct FinishRun {
    statistics::RunStatistics& run;
    ~FinishRun() { run.Finish(); }
  } finish{*m_stats};
  PollUntilDone(m_context.stop.Token());
  // A stop, the target or a refusal: the next run of the program starts from here.
  if (adaptive) KeepLearnedPace();
}

void TaskGrabber::PollUntilDone(const std::stop_token& stop) {
  const LiveSettings& settings = m_context.settings;
  for (;;) {
    if (m_context.grabbed.TargetReached(settings.Text(&Settings::targetCount)) || m_context.Stopped()) return;
    m_history.RetryWhenDue();
    const int area = settings.ShopArea();
    bool fetched = false;
    if (area >= 1 && area <= 3) {
      for (int zone = 0; zone < 4; ++zone) {
        if (!settings.Zone(zone)) continue;
        fetched = true;
        platform::StepAnswer page = FetchListPage(area, zone, stop);
        // Smart and adaptive pacing ask for the zone again after a throttle answer; the fixed
        // delay goes on with the next zone. The pause is the platform client's.
        while (page.reading == Reading::SlowDown && m_pacing->SameZoneAfterThrottle() && !m_context.Stopped()) {
          page = FetchListPage(area, zone, stop);
        }
        // Only a list page is walked: an error page, or one from elsewhere, holds no task of ours.
        if (page.reading != Reading::Stopped) m_currentPage = page.expected() ? std::move(page.exchange.body) : "";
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
  const std::string& waiting = Texts().waiting;
  m_history.FollowTheDay();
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
    const auto& modes = grabbing::PraiseModes();
    const bool wanted = std::any_of(modes.begin(), modes.end(), [&](const grabbing::PraiseMode& mode) {
      return m_context.settings.Flag(mode.enabled) && task->Contains(task->praiseText, mode.marker);
    });
    if (!wanted) continue;
    const TaskRecord record = task->ToRecord();
    if (m_claims.TurnOf(record, std::chrono::steady_clock::now()) == grabbing::ClaimLedger::Turn::Skip) continue;
    JudgeTask(record);
    if (m_context.Stopped()) return;
  }
}

void TaskGrabber::JudgeTask(const TaskRecord& task) {
  const GrabTexts& t = Texts();
  // Judged first, so that a task seen again with the same verdict writes nothing at all.
  const grabbing::Judgement judgement = grabbing::Judge(task, m_context.settings.Snapshot(), m_history.history());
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

void TaskGrabber::Missed(const std::string& line) {
  m_context.events.AppendLog(line + Texts().missedTail, Colour::Blue);
}

void TaskGrabber::Unknown(const TaskRecord& task, const std::string& text) {
  m_context.events.AppendLog(text, Colour::Red);
  m_context.events.AppendAccepted(text, Colour::Red);
  m_context.events.AcceptOutcomeUnknown(task);
}

void TaskGrabber::ClaimTask(const TaskRecord& task) {
  const LiveSettings& settings = m_context.settings;
  const std::string line = grabbing::TaskLine(task);
  const auto sentAt = std::chrono::steady_clock::now();
  const grabbing::AcceptReply reply =
      grabbing::AcceptTask(m_context.platform, task, [&] { return settings.Text(&Settings::takerAccount); },
                           m_pacing->ThrottlePause(), m_context.stop.Token());
  switch (reply.sending) {
    case grabbing::AcceptSending::Stopped:
    case grabbing::AcceptSending::NeverLeft:  // the platform client said why; a later sighting may ask
      return;
    case grabbing::AcceptSending::NotRequestable:
      m_claims.Settle(task);
      m_stats->RecordAcceptOutcome(statistics::AcceptOutcome::Lost);
      Missed(line);
      return;
    case grabbing::AcceptSending::Answered:
      break;
  }
  m_claims.Sent(task, sentAt);
  m_stats->RecordAcceptRequest();
  const auto reaction = Micros(m_stats->Now() - m_pageArrival);
  if (reply.unknown || reply.mayAskAgain) {
    NoOutcomeYet(task, line, reply);
    return;
  }
  m_claims.Settle(task);
  m_stats->RecordAcceptOutcome(reply.won ? statistics::AcceptOutcome::Won : statistics::AcceptOutcome::Lost);
  m_stats->RecordReaction(reaction);
  if (reply.refused) {
    m_context.events.AppendLog(reply.refusal + Texts().refusedTail, Colour::Red);
    m_context.events.PlatformRefusedUser(reply.refusal);
    m_context.StopBecause(WorkEnd::PlatformRefused);
  }
  if (reply.won) {
    Celebrate(task, line, std::chrono::duration_cast<std::chrono::milliseconds>(reaction));
    return;
  }
  Missed(line);
}

void TaskGrabber::NoOutcomeYet(const TaskRecord& task, const std::string& line, const grabbing::AcceptReply& reply) {
  const GrabTexts& t = Texts();
  // No page says what came of it: the task may be ours. Said at once in both logs; nothing
  // of a win follows (no record, no count, no payment confirmation) and nothing of a loss.
  if (reply.unknown) Unknown(task, t.unknownHead + line + t.unknownTail);
  if (reply.mayAskAgain) {
    if (!m_claims.AskAgainLater(task)) {
      m_stats->RecordAcceptOutcome(statistics::AcceptOutcome::Unknown);
      Unknown(task, line + t.gaveUp);
    }
  } else {
    m_claims.Settle(task);
    m_stats->RecordAcceptOutcome(statistics::AcceptOutcome::Unknown);
  }
  // Nothing came back: the platform may have forgotten the login; drop the stored cookies
  // and log in again.
  if (reply.logInAgain) LogInAgain();
}

void TaskGrabber::KeepLearnedPace() {
  if (const std::optional<std::string> line = m_keeper.Keep()) {
    m_context.events.AppendLog(text::Utf8ToGbk(*line + "\r\n"), Colour::Notice);
  }
}

void TaskGrabber::LogInAgain() {
  const GrabTexts& t = Texts();
  m_context.platform.DeleteStoredCookies();
  switch (platform::LogInAgain(m_context.platform, m_context.Account(), m_context.stop.Token())) {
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
  m_history.Record(task.publisher);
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
