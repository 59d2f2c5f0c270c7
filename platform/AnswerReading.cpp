// SPDX-License-Identifier: MIT
#include "AnswerReading.h"

#include "platform/ClockText.h"
#include "platform/FailureReason.h"
#include "platform/PlatformMarkers.h"
#include "text/Encoding.h"
#include "text/GbkText.h"

namespace velkor::platform {
namespace {

// Builds the suffix （HTTP n） in GBK; the number is ASCII digits, so it needs no conversion.
std::string StatusText(long status) { return text::Utf8ToGbk("（HTTP ") + std::to_string(status) + text::Utf8ToGbk("）"); }

// A page the step does not know, named for the step.
std::string Unrecognised(Step step, long status) {
  const char* what = "平台应答无法识别";
  if (step == Step::Login) what = "登录应答无法识别";
  if (step == Step::Clock) what = "平台时间页无法识别";
  // Only Login and Clock get their own text. For example, a 404 on Clock gives 平台时间页无法识别（HTTP
  // 404）.
  return text::Utf8ToGbk(what) + StatusText(status);
}

bool IsLoginPage(const std::string& page) {
  const PlatformMarkers& m = Markers();
  return text::contains(page, m.loggedIn) || text::contains(page, m.wrongUserName) ||
         text::contains(page, m.wrongPassword);
}

// Whether a 200 page is what the step asked for.
bool Recognised(Step step, const std::string& page) {
  switch (step) {
    case Step::Login:
      return IsLoginPage(page);
    case Step::Clock:
      return ReadClockPage(page).has_value();
    case Step::ListPage:
    case Step::MyTasks:
      return true;
    case Step::Accept:
    case Step::PaymentConfirmation:
      return !page.empty();
  }
  // Reached only for a Step value outside the listed cases, which then counts as unrecognised.
  return false;
}

}  // namespace

AnswerReading ReadAnswer(Step step, const http::HttpResult& result) {
  using http::TransferFailure;
  // A stopped or unsent request carries no reason, since it says nothing about the platform.
  if (result.failure == TransferFailure::Stopped || result.failure == TransferFailure::NotSent) {
    return {Reading::Stopped, {}};
  }
  if (result.failure != TransferFailure::None) return {Reading::Failure, FailureReason(result)};
  // 429 and 503 are checked before the general 5xx branch, so a 503 means slow down rather than
  // failure.
  if (result.status == 429 || result.status == 503) {
    return {Reading::SlowDown, text::Utf8ToGbk("平台要求放慢请求") + StatusText(result.status)};
  }
  if (result.status >= 500) return {Reading::Failure, FailureReason(result)};
  // Any other status below 500, such as 3xx or 4xx, is an unrecognised page named for the step.
  if (result.status != 200) return {Reading::Failure, Unrecognised(step, result.status)};
  // The throttle page is looked for before the step's own check, so it slows down even a step that
  // takes any 200 page.
  if (IsThrottled(result.body)) return {Reading::SlowDown, text::Utf8ToGbk("平台拒绝刷新过快的请求")};
  if (!Recognised(step, result.body)) return {Reading::Failure, Unrecognised(step, result.status)};
  return {Reading::Expected, {}};
}

}  // namespace velkor::platform
