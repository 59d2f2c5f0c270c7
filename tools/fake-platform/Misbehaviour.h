// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the fake platform misbehaves on one step of the client's work, and the compact
// form in which the command line and scenario files give it:
//
//   STEP:KIND[:ARG][,times=N][,for=SECONDS]
//
// STEP is the request the client sends:
//   login    the login POST (k_shuazuan_lochuli.asp?chuli=login...)
//   clock    the clock page (taobaoshua.asp)
//   list     the twelve list pages (taobaoList, paipaiList, youaList.asp)
//   accept   the accept links (k_jieshou, pjieshou, Y_jieshou.asp, or a task's own path)
//   confirm  the payment confirmations (k_, p_, Y_renwu.asp?chuli=zhifu...)
//   mytasks  the my-tasks pages (k_, p_, Y_renwu.asp?chuli=myrenwu...)
// KIND and its ARG (a "+" marks the kinds whose request the platform still carries out,
// e.g. an accept takes the task, and whose own page is what gets mangled; the others are
// answered in the platform's place, as a front server would):
//   refused[:S]              from this request on nothing listens (connects are refused) and
//                            every open connection is reset; it listens again on the same
//                            port after S seconds (default: when the `for` span ends, else
//                            when the misbehaviour is cleared)
//   reset                    a TCP reset instead of an answer
// + close-mid-body           headers with the full Content-Length, half the body, an orderly close
// + stall-after-headers[:S]  headers, then not a byte for S seconds (default: until the platform
//                            stops), then an orderly close
// + stall-mid-body[:S]       headers and half the body, then held the same way
//   status:CODE              that status (400..599) with a small HTML page; 429 and 503 with
//                            "Retry-After: 2"
//   unrecognised             a 200 maintenance page in GBK that carries no marker of any step
//   empty                    200 with Content-Length: 0
// + charset                  the step's page converted to UTF-8, "text/html; charset=utf-8"
//   redirect-elsewhere[:URL] 302 to the same path and query on another origin: by default the
//                            platform's foreign site (a second listener on 127.0.0.1 whose list
//                            pages carry a decoy task and whose requests are recorded apart);
//                            URL (http://host:port, no comma) names another
//   redirect-loop            307 to the very same URL, every time
// + oversized[:MB]           the step's page padded to MB megabytes (default 70), streamed
// + lying-length             a Content-Length of half the body, the whole body sent: the rest
//                            is left on the connection as garbage before the next answer
// + bad-chunk                chunked encoding whose second chunk-size line is not hexadecimal,
//                            then an orderly close
// + huge-header              the step's page with a 1 MB header line
//   keepalive-close          a request on a kept-alive connection gets an orderly close and no
//                            answer, as if the server had closed the idle connection just
//                            before; the first request of a connection is answered as usual
//                            (and does not count against `times`)
// times=N    only the first N requests of the step that meet it (default: no limit)
// for=S      only within S seconds of the first request that met it (default: no limit)
// Seconds may have a fraction ("0.25"). Several misbehaviours of one step are used in the
// order given, each until its limits are spent; a step whose misbehaviours are all spent
// behaves again. A scenario file holds one misbehaviour a line; "#" starts a comment.
namespace velkor::fake {

enum class Step { Login, Clock, List, Accept, Confirm, MyTasks };

enum class MisbehaviourKind {
  Refused,
  Reset,
  CloseMidBody,
  StallAfterHeaders,
  StallMidBody,
  Status,
  Unrecognised,
  Empty,
  Charset,
  RedirectElsewhere,
  RedirectLoop,
  Oversized,
  LyingLength,
  BadChunk,
  HugeHeader,
  KeepAliveClose,
};

// Every kind and step, in the order above (for tables of tests).
inline constexpr MisbehaviourKind kAllMisbehaviourKinds[] = {
    MisbehaviourKind::Refused,           MisbehaviourKind::Reset,        MisbehaviourKind::CloseMidBody,
    MisbehaviourKind::StallAfterHeaders, MisbehaviourKind::StallMidBody, MisbehaviourKind::Status,
    MisbehaviourKind::Unrecognised,      MisbehaviourKind::Empty,        MisbehaviourKind::Charset,
    MisbehaviourKind::RedirectElsewhere, MisbehaviourKind::RedirectLoop, MisbehaviourKind::Oversized,
    MisbehaviourKind::LyingLength,       MisbehaviourKind::BadChunk,     MisbehaviourKind::HugeHeader,
    MisbehaviourKind::KeepAliveClose};
inline constexpr Step kAllSteps[] = {Step::Login, Step::Clock, Step::List, Step::Accept, Step::Confirm, Step::MyTasks};

struct Misbehaviour {
  using Kind = MisbehaviourKind;
  Kind kind = Kind::Reset;
  // The ARG, by kind:
  int status = 503;                   // Status: the status sent
  std::chrono::milliseconds hold{0};  // Refused: listen again after this; stalls: hold this long
                                      // (0: see above)
  std::size_t megabytes = 70;         // Oversized: the body's size
  std::string elsewhere;              // RedirectElsewhere: base URL; empty: the foreign site
  // The limits; 0 is none.
  int times = 0;                          // the first N requests that meet it
  std::chrono::milliseconds duration{0};  // within this long of the first request that met it

  bool operator==(const Misbehaviour&) const = default;
};

struct StepMisbehaviour {
  Step step = Step::List;
  Misbehaviour misbehaviour;
  bool operator==(const StepMisbehaviour&) const = default;
};

[[nodiscard]] std::string_view StepName(Step step);
[[nodiscard]] std::string_view KindName(MisbehaviourKind kind);
// True for the kinds the platform carries out and whose page is mangled ("+" above).
[[nodiscard]] bool PlatformActsOn(MisbehaviourKind kind);

// "list:status:503,times=3" -> the misbehaviour, or nothing and `error` says why (English,
// for the command line).
[[nodiscard]] std::optional<StepMisbehaviour> ParseMisbehaviour(std::string_view wanted, std::string* error = nullptr);
// The text form back; ParseMisbehaviour(Format(x)) == x.
[[nodiscard]] std::string FormatMisbehaviour(const StepMisbehaviour& m);
// A scenario file's text: one misbehaviour a line, "#" comments, blank lines. Nothing
// when a line is wrong; `error` names the line.
[[nodiscard]] std::optional<std::vector<StepMisbehaviour>> ParseScenario(std::string_view text,
                                                                         std::string* error = nullptr);

// The step a request belongs to, by its method and target (path with query); nothing for
// other requests (the login form page, unknown paths). Accept links are the *jieshou.asp
// paths; a task with a path of its own is matched by FakePlatform.
[[nodiscard]] std::optional<Step> StepOfRequest(std::string_view method, std::string_view target);

}  // namespace velkor::fake
