// SPDX-License-Identifier: MIT
#include "notify/CurlTransfer.h"

#include <mutex>

#include "settings/RunDirectory.h"

namespace velkor::notify {
namespace {

void InitialiseCurlOnce() {
  static std::once_flag once;
  // call_once makes curl_global_init run exactly once per process, before the first easy handle,
  // even when channels on several threads ask for handles at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

}  // namespace

CurlEasy NewEasy(const ChannelOptions& options, const char* protocols) {
  InitialiseCurlOnce();
  CurlEasy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* e = easy.get();
  // Without NOSIGNAL, libcurl may use signals for its time-outs, which a program with several
  // threads cannot allow.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  // Redirect protocols are narrowed as well, even though FOLLOWLOCATION is off.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // With an empty caInfoFile, libcurl keeps its default certificate store.
  if (!options.caInfoFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caInfoFile.c_str());
  return easy;
}

void SetUrlAndProxy(CURL* easy, const std::string& url, const ChannelOptions& options) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Without proxyFor, the proxy is chosen from the environment alone, with an empty setting.
  const settings::ProxyRoute route =
      options.proxyFor ? options.proxyFor(url) : settings::ChooseProxy(url, {}, settings::ProcessEnvironment());
  // The choice is made here; libcurl's own reading of the environment stays out of it.
  curl_easy_setopt(easy, CURLOPT_PROXY, route.proxy.c_str());
  // With no proxy chosen, "*" makes libcurl go direct to every host. Otherwise the empty list
  // overrides any no_proxy exclusion in the environment, so the chosen proxy is used.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, route.proxy.empty() ? "*" : "");
  // Proxy credentials are set only when a proxy user is given; the password is passed even when
  // empty.
  if (!route.user.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, route.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, route.password.c_str());
  }
}

// The single easy handle runs inside a multi handle of its own, so the wait can be woken and
// abandoned. Afterwards the easy handle is detached but still configured, so callers can query it,
// as MailChannel does for the reply code.
TransferOutcome PerformStoppable(CURL* easy, std::stop_token stop) {
  TransferOutcome outcome;
  char errors[CURL_ERROR_SIZE] = "";
  // The error buffer lives on this stack frame, so every return path clears CURLOPT_ERRORBUFFER
  // before the frame ends.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
  std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    // A multi handle that cannot be made, or cannot take the easy handle, is reported as out of
    // memory, which IsTransient counts as worth retrying.
    return TransferOutcome{CURLE_OUT_OF_MEMORY, false, "cannot start a transfer"};
  }
  {
    // The wake-up ends curl_multi_poll at once, so a stop never waits for a hung receiver.
    const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    bool finished = false;
    while (!finished) {
      // Stop is checked before each step, so a stop requested before the call ends it without any
      // network step, marked stopped with code CURLE_ABORTED_BY_CALLBACK.
      if (stop.stop_requested()) {
        outcome.stopped = true;
        outcome.code = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      int running = 0;
      // A multi-level failure becomes CURLE_FAILED_INIT, which is neither transient nor given its
      // own words.
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
        outcome.code = CURLE_FAILED_INIT;
        break;
      }
      int queued = 0;
      // Every queued message is drained; only CURLMSG_DONE carries the transfer's result.
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
          outcome.code = message->data.result;
          finished = true;
        }
      }
      if (!finished && running == 0) finished = true;
      // The poll waits at most 1000 ms, so stop is checked again, and libcurl runs its time-outs,
      // at least once a second.
      if (!finished) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
  }
  // The handle is removed before the multi handle is cleaned up at the end of the scope.
  curl_multi_remove_handle(multi.get(), easy);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  // On failure, detail holds libcurl's filled buffer, else its generic text for the code; a
  // success leaves detail empty.
  if (outcome.code != CURLE_OK) outcome.detail = errors[0] != '\0' ? errors : curl_easy_strerror(outcome.code);
  return outcome;
}

// Network, time-out, TLS handshake, HTTP/2 and HTTP/3 transport, and memory failures are retried
// later. Everything else is final, for example CURLE_LOGIN_DENIED, CURLE_PEER_FAILED_VERIFICATION
// or CURLE_URL_MALFORMAT.
bool IsTransient(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
    case CURLE_OUT_OF_MEMORY:
      return true;
    default:
      return false;
  }
}

// Generic words are replaced by specific ones where the code is known, and the detail is added in
// full-width brackets. For example, CURLE_COULDNT_CONNECT with detail "X" gives "连接不上服务器（X）"; an
// empty detail leaves the words alone.
std::string DescribeFailure(const TransferOutcome& outcome) {
  const char* words = "发送失败";
  switch (outcome.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      words = "找不到服务器";
      break;
    case CURLE_COULDNT_CONNECT:
      words = "连接不上服务器";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      words = "等待服务器超时";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      words = "服务器的证书验证失败";
      break;
    case CURLE_SSL_CONNECT_ERROR:
      words = "加密连接失败";
      break;
    case CURLE_USE_SSL_FAILED:
      words = "服务器不支持加密连接（STARTTLS），不会明文发送";
      break;
    case CURLE_LOGIN_DENIED:
      words = "登录被拒绝，请检查用户名和密码";
      break;
    case CURLE_URL_MALFORMAT:
      words = "地址格式不对";
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      words = "不支持这种地址";
      break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      words = "与服务器的连接中断";
      break;
    default:
      break;
  }
  std::string text = words;
  if (!outcome.detail.empty()) text += "（" + outcome.detail + "）";
  return text;
}

}  // namespace velkor::notify
