// SPDX-License-Identifier: MIT
#include "tools/fake-platform/Misbehaviour.h"

#include <algorithm>
#include <charconv>

#include "tools/fake-platform/AsciiText.h"
#include "tools/fake-platform/ThrottleModel.h"

namespace velkor::fake {

namespace {

using Kind = MisbehaviourKind;

// One row per kind: its name in the text form, and whether the platform carries it out on its own
// answer (PlatformActsOn).
struct KindInfo {
  Kind kind;
  std::string_view name;
  bool acts;
};

// All lookups scan this table in order, and parsing takes the first row whose name matches. A kind
// absent from the table gets the name "?" and acts false.
constexpr KindInfo kKinds[] = {
    {Kind::Refused, "refused", false},
    {Kind::Reset, "reset", false},
    {Kind::CloseMidBody, "close-mid-body", true},
    {Kind::StallAfterHeaders, "stall-after-headers", true},
    {Kind::StallMidBody, "stall-mid-body", true},
    {Kind::Status, "status", false},
    {Kind::Unrecognised, "unrecognised", false},
    {Kind::Empty, "empty", false},
    {Kind::Charset, "charset", true},
    {Kind::RedirectElsewhere, "redirect-elsewhere", false},
    {Kind::RedirectLoop, "redirect-loop", false},
    {Kind::Oversized, "oversized", true},
    {Kind::LyingLength, "lying-length", true},
    {Kind::BadChunk, "bad-chunk", true},
    {Kind::HugeHeader, "huge-header", true},
    {Kind::KeepAliveClose, "keepalive-close", false},
};

// These are the step names ParseMisbehaviour accepts, compared case-sensitively: "List:reset" is
// an unknown step.
constexpr std::pair<Step, std::string_view> kSteps[] = {
    {Step::Login, "login"},   {Step::Clock, "clock"},     {Step::List, "list"},
    {Step::Accept, "accept"}, {Step::Confirm, "confirm"}, {Step::MyTasks, "mytasks"},
};

// The upper bound of the oversized argument, so a request can be padded to at most 4 GiB.
constexpr std::size_t kMaxMegabytes = 4096;

// A suffix longer than `s` gives false before any substr is taken.
bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

// Stores the message only when a destination is given and always returns false, so a caller can
// write `return Fail(...)`.
bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// Accepts only text that from_chars reads in full and that lies within [min, max]. In 1..100, "12"
// gives 12, while "", "12x", "+5", "0" and an overflowing "99999999999" all give nothing.
std::optional<int> Whole(std::string_view text, int min, int max) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// "2.5" from 2500 ms, "3" from 3000 ms.
std::string Seconds(std::chrono::milliseconds ms) {
  // The 1000 + rest pads the fraction to three digits before trailing zeros go. For 2500: "2",
  // rest 500, "1500" becomes "500", then "5", giving "2.5". For 1050: rest 50, "1050" becomes
  // "050", then "05", giving "1.05".
  std::string text = std::to_string(ms.count() / 1000);
  if (const auto rest = ms.count() % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

// The value of the field `name` in a query ("a=1&chuli=login"), not decoded.
std::string_view Field(std::string_view query, std::string_view name) {
  // Walks the '&'-separated pairs and returns the first whose name matches exactly; a pair without
  // '=' is skipped. An absent field and an empty value both give an empty view.
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// Checks `arg` for the kind that has already been parsed and stores it in that kind's field. For
// the kinds with an optional argument, an empty arg leaves the field as it was.
bool ParseArgument(std::string_view arg, Misbehaviour& m, std::string* error) {
  switch (m.kind) {
    case Kind::Status:
      if (auto code = Whole(arg, 400, 599)) {
        m.status = *code;
        return true;
      }
      return Fail(error, "status needs a code from 400 to 599, e.g. status:503");
    case Kind::Refused:
    case Kind::StallAfterHeaders:
    case Kind::StallMidBody:
      if (arg.empty()) return true;
      // A hold must be above 0 seconds, so "stall-mid-body:0" is rejected rather than read as no
      // hold.
      if (auto ms = ParseSeconds(arg); ms && ms->count() > 0) {
        m.hold = *ms;
        return true;
      }
      return Fail(error, "'" + std::string(arg) + "' is not a number of seconds above 0");
    case Kind::Oversized:
      if (arg.empty()) return true;
      if (auto mb = Whole(arg, 1, static_cast<int>(kMaxMegabytes))) {
        m.megabytes = static_cast<std::size_t>(*mb);
        return true;
      }
      return Fail(error, "oversized takes megabytes from 1 to " + std::to_string(kMaxMegabytes));
    case Kind::RedirectElsewhere:
      if (arg.empty() || arg.substr(0, 7) == "http://" || arg.substr(0, 8) == "https://") {
        m.elsewhere = std::string(arg);
        while (!m.elsewhere.empty() && m.elsewhere.back() == '/') m.elsewhere.pop_back();
        return true;
      }
      return Fail(error, "redirect-elsewhere takes a base URL (http://host:port)");
    default:
      // Every other kind rejects any argument, e.g. "list:reset:1" fails with "reset takes no
      // argument".
      if (arg.empty()) return true;
      return Fail(error, std::string(KindName(m.kind)) + " takes no argument");
  }
}

// A line of a scenario file may end in CR LF.
std::string_view Trim(std::string_view s) {
  // Removes one trailing CR and then whatever TrimBlanks removes from both ends.
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return TrimBlanks(s);
}

}  // namespace

// A linear search that gives "?" for a step missing from kSteps.
std::string_view StepName(Step step) {
  for (const auto& [s, name] : kSteps) {
    if (s == step) return name;
  }
  return "?";
}

std::string_view KindName(MisbehaviourKind kind) {
  for (const auto& info : kKinds) {
    if (info.kind == kind) return info.name;
  }
  return "?";
}

// Kinds missing from kKinds count as not carried out by the platform.
bool PlatformActsOn(MisbehaviourKind kind) {
  for (const auto& info : kKinds) {
    if (info.kind == kind) return info.acts;
  }
  return false;
}

std::optional<StepMisbehaviour> ParseMisbehaviour(std::string_view wanted, std::string* error) {
  wanted = Trim(wanted);
  const auto comma = wanted.find(',');
  std::string_view head = wanted.substr(0, comma);
  std::string_view limits = comma == std::string_view::npos ? std::string_view() : wanted.substr(comma + 1);

  StepMisbehaviour out;
  const auto colon = head.find(':');
  if (colon == std::string_view::npos) {
    Fail(error, "'" + std::string(wanted) + "' is not STEP:KIND[:ARG]");
    return std::nullopt;
  }
  const std::string_view stepName = head.substr(0, colon);
  const auto step =
      std::find_if(std::begin(kSteps), std::end(kSteps), [&](const auto& s) { return s.second == stepName; });
  if (step == std::end(kSteps)) {
    Fail(error, "unknown step '" + std::string(stepName) + "' (login, clock, list, accept, confirm, mytasks)");
    return std::nullopt;
  }
  out.step = step->first;
  head.remove_prefix(colon + 1);
  const auto argColon = head.find(':');
  const std::string_view kindName = head.substr(0, argColon);
  const std::string_view arg = argColon == std::string_view::npos ? std::string_view() : head.substr(argColon + 1);
  const auto kind =
      std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.name == kindName; });
  if (kind == std::end(kKinds)) {
    Fail(error, "unknown misbehaviour '" + std::string(kindName) + "'");
    return std::nullopt;
  }
  out.misbehaviour.kind = kind->kind;
  // A trailing colon such as "list:reset:" is rejected on its own, apart from giving no argument
  // at all.
  if (argColon != std::string_view::npos && arg.empty()) {
    Fail(error, "empty argument in '" + std::string(wanted) + "'");
    return std::nullopt;
  }
  // Status is the only kind whose argument is required.
  if (out.misbehaviour.kind == Kind::Status && arg.empty()) {
    Fail(error, "status needs a code, e.g. status:503");
    return std::nullopt;
  }
  if (!ParseArgument(arg, out.misbehaviour, error)) return std::nullopt;

  // Each comma-separated item must be times=N or for=SECONDS, and each may appear once: once a
  // value is stored (always above 0), the same key fails as repeated. A trailing comma gives an
  // empty item, which fails.
  for (bool more = comma != std::string_view::npos; more;) {
    const auto next = limits.find(',');
    const std::string_view item = limits.substr(0, next);
    more = next != std::string_view::npos;
    if (more) limits.remove_prefix(next + 1);
    const auto eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    if (key == "times" && out.misbehaviour.times == 0) {
      // N must lie between 1 and 1000000000, so times=0 is rejected.
      const auto n = Whole(value, 1, 1000000000);
      if (!n) {
        Fail(error, "times takes a whole number from 1");
        return std::nullopt;
      }
      out.misbehaviour.times = *n;
    } else if (key == "for" && out.misbehaviour.duration.count() == 0) {
      // Seconds go through ParseSeconds, so for=2.5 becomes 2500 ms, and 0 or less fails.
      const auto ms = ParseSeconds(value);
      if (!ms || ms->count() <= 0) {
        Fail(error, "for takes a number of seconds above 0");
        return std::nullopt;
      }
      out.misbehaviour.duration = *ms;
    } else {
      Fail(error, "unknown or repeated limit '" + std::string(item) + "' (times=N, for=SECONDS)");
      return std::nullopt;
    }
  }
  return out;
}

// Writes the text form that ParseMisbehaviour reads. A hold of 2500 ms on list stall-mid-body with
// a duration of 10 s gives "list:stall-mid-body:2.5,for=10". The argument and limits appear only
// when the code shown above sets them.
std::string FormatMisbehaviour(const StepMisbehaviour& sm) {
  const Misbehaviour& m = sm.misbehaviour;
  std::string text = std::string(StepName(sm.step)) + ":" + std::string(KindName(m.kind));
  switch (m.kind) {
    case Kind::Status:
      text += ":" + std::to_string(m.status);
      break;
    case Kind::Refused:
    case Kind::StallAfterHeaders:
    case Kind::StallMidBody:
      if (m.hold.count() > 0) text += ":" + Seconds(m.hold);
      break;
    case Kind::Oversized:
      text += ":" + std::to_string(m.megabytes);
      break;
    case Kind::RedirectElsewhere:
      if (!m.elsewhere.empty()) text += ":" + m.elsewhere;
      break;
    default:
      break;
  }
  if (m.times > 0) text += ",times=" + std::to_string(m.times);
  if (m.duration.count() > 0) text += ",for=" + Seconds(m.duration);
  return text;
}

std::optional<std::vector<StepMisbehaviour>> ParseScenario(std::string_view text, std::string* error) {
  std::vector<StepMisbehaviour> out;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Cuts at the first '#', then trims CR and blanks, so "list:reset  # flaky" parses as
    // "list:reset".
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::string why;
    auto m = ParseMisbehaviour(line, &why);
    if (!m) {
      Fail(error, "line " + std::to_string(lineNumber) + ": " + why);
      return std::nullopt;
    }
    out.push_back(std::move(*m));
  }
  return out;
}

// Classifies a request by its path under /platform/, compared without regard to case, and by query
// fields whose values are compared exactly. A target outside /platform/ is no step.
std::optional<Step> StepOfRequest(std::string_view method, std::string_view target) {
  const auto q = target.find('?');
  const std::string_view path = target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
  constexpr std::string_view kPrefix = "/platform/";
  if (!EqualsIgnoreCase(path.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
  const std::string_view name = path.substr(kPrefix.size());
  // Login needs all three of the path, chuli=login and the POST method. A GET of the login target
  // falls through and is no step.
  if (EqualsIgnoreCase(name, "k_shuazuan_lochuli.asp") && Field(query, "chuli") == "login" &&
      EqualsIgnoreCase(method, "POST")) {
    return Step::Login;
  }
  if (EqualsIgnoreCase(name, "taobaoshua.asp")) return Step::Clock;
  if (EqualsIgnoreCase(name, "taobaoList.asp") || EqualsIgnoreCase(name, "paipaiList.asp") ||
      EqualsIgnoreCase(name, "youaList.asp")) {
    return Step::List;
  }
  // The renwu pages count only with chuli=myrenwu (my-tasks) or chuli=zhifu (confirmation); any
  // other chuli value is no step.
  if (EqualsIgnoreCase(name, "k_renwu.asp") || EqualsIgnoreCase(name, "p_renwu.asp") ||
      EqualsIgnoreCase(name, "Y_renwu.asp")) {
    const std::string_view chuli = Field(query, "chuli");
    if (chuli == "myrenwu") return Step::MyTasks;
    if (chuli == "zhifu") return Step::Confirm;
    return std::nullopt;
  }
  // Any single-segment name ending in jieshou.asp is an accept, e.g. "pjieshou.asp?id=7" or
  // "K_JIESHOU.ASP". A deeper path such as "/platform/x/k_jieshou.asp" is not.
  if (name.find('/') == std::string_view::npos && EndsWithIgnoreCase(name, "jieshou.asp")) return Step::Accept;
  return std::nullopt;
}

}  // namespace velkor::fake
