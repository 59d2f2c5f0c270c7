// SPDX-License-Identifier: MIT
#include "http/RequestEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "http/RequestHeaders.h"
#include "http/Url.h"
#include "system/SocketError.h"

// How WinInet's behaviour maps onto libcurl here:
// - One share handle per engine holds the cookie store, the DNS cache and the TLS
//   sessions, behind one lock per kind of data.
// - Each transfer runs on a channel: an easy handle and its own multi handle, driven
//   here (curl_multi_poll), so that a stop wakes the wait at once (curl_multi_wakeup from
//   a std::stop_callback) and the transfer is abandoned.
// - Keep-alive connections live in the connection cache of each channel's multi handle.
//   An idle channel goes back to a small pool and the next call takes it, so a poll after
//   a poll costs one round trip. The connection cache is deliberately NOT put in the share
//   (CURL_LOCK_DATA_CONNECT): libcurl documents that sharing it between concurrent threads
//   is unsupported (known bug "A shared connection cache is not thread-safe"), and this
//   engine is called from more than one thread. A channel serves one call at a time.
// - The request line carries the caller's path and query byte for byte
//   (CURLOPT_REQUEST_TARGET): libcurl's URL parser would percent-encode bytes of 0x80
//   and up (GBK text) and reject a space.
// - Redirects are followed here, one libcurl transfer per hop, so that each hop gets
//   the header lines of its own method: a POST answered by 301/302/303 goes on as a GET
//   without our Content-Type/Content-Length lines (libcurl's own following would resend
//   them, and a custom method text such as "post" too). A 307/308 repeats the request
//   with its body, except for a decisive one (an accept must never go out twice).
namespace velkor::http {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 5;
constexpr std::size_t kMaxIdleChannels = 8;
// The longest sleep in the transfer loop; a stop or socket activity wakes it earlier.
constexpr int kPollMs = 1000;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct BodySink {
  std::string body;
  std::size_t cap = 0;
  bool overCap = false;
  std::size_t received = 0;  // header and body bytes received in this hop (the stall watch)
  int requestsSent = 0;
  // Whether libcurl may send the request once more on a fresh connection when a kept-alive
  // one died under it: a GET that decides nothing; a decisive request only when not a byte
  // of it was written the first time.
  bool mayRepeat = false;
  bool decisive = false;
  CURL* handle = nullptr;
  std::array<char, CURL_ERROR_SIZE> error{};
};

// An easy handle with the multi handle that drives it and keeps its connections.
struct Channel {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
};

// libcurl sends a request again, on a fresh connection, when a kept-alive connection
// closes before any answer (a server closing idle connections, as nginx does after its
// keep-alive time-out). A plain GET may go once more, silently: asking for a page twice
// costs nothing. A decisive request (an accept) goes again only when not a byte of it was
// written: once written, the platform may have taken the task, and a second accept could
// take a second one; its outcome is then unknown. A POST that decides nothing (the login)
// is not repeated either: its failure goes through the caller's back-off.
int OneRequestUnlessItNeverLeft(void* userdata, char*, char*, int, int) {
  auto* sink = static_cast<BodySink*>(userdata);
  if (++sink->requestsSent == 1) return CURL_PREREQFUNC_OK;
  if (sink->requestsSent > 2) return CURL_PREREQFUNC_ABORT;
  bool repeat = sink->mayRepeat;
  if (!repeat && sink->decisive) {
    long written = -1;
    repeat = curl_easy_getinfo(sink->handle, CURLINFO_REQUEST_SIZE, &written) == CURLE_OK && written == 0;
  }
  if (!repeat) return CURL_PREREQFUNC_ABORT;
  sink->body.clear();
  sink->received = 0;
  return CURL_PREREQFUNC_OK;
}

size_t CountHeader(char*, size_t size, size_t count, void* userdata) {
  static_cast<BodySink*>(userdata)->received += size * count;
  return size * count;
}

size_t WriteBody(char* data, size_t size, size_t count, void* userdata) {
  auto* sink = static_cast<BodySink*>(userdata);
  const std::size_t length = size * count;
  if (length > sink->cap - sink->body.size()) {
    sink->overCap = true;
    return 0;  // makes libcurl abandon the transfer with CURLE_WRITE_ERROR
  }
  sink->body.append(data, length);
  sink->received += length;
  return length;
}

// Bytes that cannot stand on a request line (they would break its framing) become
// %XX; everything else stays exactly as the caller wrote it.
std::string EscapeLineBreakers(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// One hop of an exchange: what goes on the wire for it.
struct Hop {
  std::string url;
  std::string requestTarget;  // the first hop's path and query as given; empty after a redirect
  std::string method;         // as the caller wrote it, or "GET" after a redirect
  MethodKind kind = MethodKind::Get;
  bool withBody = false;  // a POST whose body is not empty
};

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "http" or "https", in lower case; empty for anything else.
std::string SchemeOf(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return scheme;
}

// The same scheme, host and port (the port a scheme implies counts as written).
bool SameOrigin(std::string_view from, std::string_view to) {
  return SchemeOf(from) == SchemeOf(to) && UrlHost(from, false) == UrlHost(to, false) && UrlPort(from) == UrlPort(to);
}

// How a transfer ended: libcurl's code, or cut short by the stop.
struct TransferEnd {
  CURLcode code = CURLE_OK;
  bool stopped = false;
  bool stalled = false;  // no byte came for the request's stall time-out
};

TransferFailure Classify(CURLcode code, long osErrno, bool overCap, std::string_view error) {
  if (overCap) return TransferFailure::TooLarge;
  // libcurl says an answer whose chunked framing is broken as a receive error, and a header
  // beyond its limit as memory it would not take (the body has our own cap).
  if (code == CURLE_RECV_ERROR && error.find("chunk") != std::string_view::npos) return TransferFailure::Garbled;
  if (code == CURLE_OUT_OF_MEMORY) return TransferFailure::TooLarge;
  switch (code) {
    case CURLE_OK:
      return TransferFailure::None;
    case CURLE_COULDNT_CONNECT:
      return system::IsConnectionRefused(osErrno) ? TransferFailure::Refused : TransferFailure::Unreachable;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransferFailure::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return TransferFailure::TimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_ABORTED_BY_CALLBACK:  // the kept-alive connection closed and no second request may go out
      return TransferFailure::Closed;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return TransferFailure::Reset;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return TransferFailure::UntrustedCertificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return TransferFailure::Tls;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // also an answer without a status line (HTTP/0.9)
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return TransferFailure::Garbled;
    case CURLE_FILESIZE_EXCEEDED:
      return TransferFailure::TooLarge;
    default:
      return TransferFailure::Other;
  }
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() &&
         std::equal(head.begin(), head.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// An HTTP proxy (not SOCKS) forwards an http:// request whose line names the whole URL;
// an https:// one goes through a CONNECT tunnel with the path alone.
bool ForwardsAbsoluteUrl(std::string_view proxy, std::string_view url) {
  if (proxy.empty() || !StartsWithNoCase(url, "http://")) return false;
  return proxy.find("://") == std::string_view::npos || StartsWithNoCase(proxy, "http://") ||
         StartsWithNoCase(proxy, "https://");
}

// A failure to reach the proxy or to get through it is the proxy's, not the platform's:
// with a proxy, the only connection made is to the proxy.
TransferFailure ProxyFailure(CURLcode code, long osErrno, long connectStatus, TransferFailure otherwise) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return system::IsConnectionRefused(osErrno) ? TransferFailure::ProxyRefused : TransferFailure::ProxyUnreachable;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransferFailure::ProxyUnreachable;
    case CURLE_PROXY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // A CONNECT answered with anything but 2xx: the proxy refused the tunnel.
      return code == CURLE_PROXY || (connectStatus != 0 && connectStatus / 100 != 2) ? TransferFailure::ProxyFailed
                                                                                     : otherwise;
    default:
      return otherwise;
  }
}

HttpResult Failed(TransferFailure failure, std::string detail = {}, long status = 0) {
  HttpResult result;
  result.failure = failure;
  result.detail = std::move(detail);
  result.status = status;
  return result;
}

}  // namespace

struct RequestEngine::Impl {
  explicit Impl(RequestOptions opts) : options(std::move(opts)) {
    InitCurlOnce();
    share = curl_share_init();
    if (share == nullptr) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }

  ~Impl() {
    for (Channel& channel : idle) Close(channel);
    if (share != nullptr) curl_share_cleanup(share);
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Recursive, so that DeleteStoredCookies can hold the cookie lock across several
  // libcurl calls that each take it again on the same thread.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* userptr) {
    static_cast<Impl*>(userptr)->LockFor(data).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* userptr) { static_cast<Impl*>(userptr)->LockFor(data).unlock(); }
  std::recursive_mutex& LockFor(curl_lock_data data) {
    const auto index = static_cast<std::size_t>(data);
    return locks[index < locks.size() ? index : 0];
  }

  static void Close(Channel& channel) {
    if (channel.easy != nullptr) curl_easy_cleanup(channel.easy);
    if (channel.multi != nullptr) curl_multi_cleanup(channel.multi);
    channel = {};
  }

  // An idle channel (most recently used first, so its warm connection is reused) or a
  // new one whose easy handle is joined to the share. Empty when libcurl cannot make one.
  std::optional<Channel> Acquire() {
    {
      std::lock_guard guard(poolMutex);
      if (!idle.empty()) {
        Channel channel = idle.back();
        idle.pop_back();
        return channel;
      }
    }
    Channel channel{curl_multi_init(), curl_easy_init()};
    if (channel.multi == nullptr || channel.easy == nullptr) {
      Close(channel);
      return std::nullopt;
    }
    if (share != nullptr) curl_easy_setopt(channel.easy, CURLOPT_SHARE, share);
    return channel;
  }

  void Release(Channel channel) {
    {
      std::lock_guard guard(poolMutex);
      if (idle.size() < kMaxIdleChannels) {
        idle.push_back(channel);
        return;
      }
    }
    Close(channel);
  }

  // Back to libcurl's defaults (the channel's multi handle keeps the live connections).
  // libcurl 7.88 leaks the list of cookie files on curl_easy_reset (fixed upstream in
  // 8.0), so it is emptied first; that also detaches the shared cookie store, which
  // joining the share again restores.
  void ResetHandle(CURL* h) const {
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
    curl_easy_reset(h);
    if (share != nullptr) curl_easy_setopt(h, CURLOPT_SHARE, share);
  }

  // Sets every option of one hop on a handle fresh from ResetHandle. Returns false
  // when libcurl refuses one (the call then fails as an unreachable platform would).
  bool Configure(CURL* h, const Hop& hop, const std::string& body, curl_slist* headers, BodySink& sink,
                 long timeoutMs, const ProxyChoice& proxy) const {
    bool ok = true;
    auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(h, CURLOPT_URL, hop.url.c_str()));
    // An HTTP proxy that does not tunnel (an http:// URL) is given the whole URL, byte for byte.
    const std::string& target = ForwardsAbsoluteUrl(proxy.url, hop.url) ? hop.url : hop.requestTarget;
    if (!hop.requestTarget.empty()) set(curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, target.c_str()));
    set(curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L));
    set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
    // The proxy is the one chosen (libcurl's own reading of the environment is off either way).
    set(curl_easy_setopt(h, CURLOPT_PROXY, proxy.url.c_str()));
    set(curl_easy_setopt(h, CURLOPT_NOPROXY, proxy.url.empty() ? "*" : ""));
    if (!proxy.user.empty()) {
      set(curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy.user.c_str()));
      set(curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy.password.c_str()));
    }
    set(curl_easy_setopt(h, CURLOPT_USERAGENT, std::string(kUserAgent).c_str()));
    set(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L));
    set(curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""));  // in-memory cookie engine, no file
    set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers));
    set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs));
    set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody));
    set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink));
    set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CountHeader));
    set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink));
    set(curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &OneRequestUnlessItNeverLeft));
    set(curl_easy_setopt(h, CURLOPT_PREREQDATA, &sink));
    set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, sink.error.data()));
    const auto cap =
        static_cast<curl_off_t>(std::min<std::size_t>(options.maxBodyBytes, static_cast<std::size_t>(INT64_MAX)));
    set(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, cap));
    if (!options.caInfoFile.empty()) set(curl_easy_setopt(h, CURLOPT_CAINFO, options.caInfoFile.c_str()));

    const char* written = hop.method.empty() ? "GET" : hop.method.c_str();
    if (hop.kind == MethodKind::Post) {
      // An empty body goes as no body; libcurl then says "Content-Length: 0", as a
      // browser does for a bodiless POST (RFC 9110 8.6).
      set(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.withBody ? body.size() : 0)));
      set(curl_easy_setopt(h, CURLOPT_POSTFIELDS, hop.withBody ? body.c_str() : ""));
      if (std::string_view(written) != "POST") set(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, written));
    } else {
      set(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
      if (std::string_view(written) != "GET") set(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, written));
    }
    return ok;
  }

  // The header list of one hop: our own header text, plus empty "Name:" lines that
  // stop libcurl from adding what a browser of the time would not send.
  static Slist HeaderList(const std::string& extraHeaders, const std::string& originalUrl, const Hop& hop,
                          std::size_t bodySize) {
    std::vector<std::string> lines =
        SplitHeaderLines(BuildHeaderText(extraHeaders, originalUrl, hop.withBody, bodySize));
    // "Accept: " may have been found inside another line ("X-Accept: ..."); then
    // libcurl would still add "Accept: */*".
    if (!HasHeaderNamed(lines, "Accept")) lines.emplace_back("Accept:");
    if (hop.kind == MethodKind::Post && !HasHeaderNamed(lines, "Content-Type")) lines.emplace_back("Content-Type:");
    lines.emplace_back("Expect:");
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
      curl_slist* grown = curl_slist_append(list, line.c_str());
      if (grown == nullptr) {
        curl_slist_free_all(list);
        return nullptr;
      }
      list = grown;
    }
    return Slist(list);
  }

  // Runs the channel's transfer until it ends, or until the stop cuts it: at once for an
  // ordinary request, after the grace (counted from the first stop seen) for a decisive one.
  TransferEnd Run(const Channel& channel, const RequestControl& control, const BodySink& sink,
                  std::optional<Clock::time_point>& stopSeen) const {
    TransferEnd end;
    if (curl_multi_add_handle(channel.multi, channel.easy) != CURLM_OK) {
      end.code = CURLE_FAILED_INIT;
      return end;
    }
    {
      const std::stop_callback wake(control.stop, [multi = channel.multi] { curl_multi_wakeup(multi); });
      std::size_t receivedBefore = sink.received;
      Clock::time_point lastByte = Clock::now();
      for (;;) {
        int waitMs = kPollMs;
        if (control.stallTimeout.count() > 0) {
          const Clock::time_point now = Clock::now();
          if (sink.received != receivedBefore) {
            receivedBefore = sink.received;
            lastByte = now;
          }
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastByte + control.stallTimeout - now).count();
          if (left <= 0) {
            end.stalled = true;
            break;
          }
          waitMs = static_cast<int>(std::min<long long>(waitMs, left));
        }
        if (control.stop.stop_requested()) {
          if (!control.decisive) {
            end.stopped = true;
            break;
          }
          if (!stopSeen) stopSeen = Clock::now();
          const auto left =
              std::chrono::ceil<std::chrono::milliseconds>(*stopSeen + options.decisiveGrace - Clock::now()).count();
          if (left <= 0) {
            end.stopped = true;
            break;
          }
          waitMs = static_cast<int>(std::min<long long>(waitMs, left));
        }
        int running = 0;
        if (curl_multi_perform(channel.multi, &running) != CURLM_OK) {
          end.code = CURLE_FAILED_INIT;
          break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(channel.multi, &queued)) {
          if (message->msg != CURLMSG_DONE) continue;
          end.code = message->data.result;
          done = true;
        }
        if (done) break;
        if (running == 0) {  // ended without saying how: never seen, but never a hang either
          end.code = CURLE_FAILED_INIT;
          break;
        }
        (void)curl_multi_poll(channel.multi, nullptr, 0, waitMs, nullptr);
      }
    }
    // Mid-transfer, this closes the connection: a late answer can reach no later call.
    curl_multi_remove_handle(channel.multi, channel.easy);
    return end;
  }

  HttpResult Exchange(const Channel& channel, const std::string& url, const std::string& method,
                      const std::string& extraHeaders, const std::string& body, const RequestControl& control) const {
    if (control.stop.stop_requested()) return Failed(TransferFailure::NotSent, "stopped before sending");
    CURL* h = channel.easy;
    const auto deadline = Clock::now() + options.timeout;
    std::optional<Clock::time_point> stopSeen;
    Hop hop{EscapeLineBreakers(url), EscapeLineBreakers(UrlPath(url)), method, ClassifyMethod(method), false};
    std::vector<std::string> visited{hop.url};
    hop.withBody = hop.kind == MethodKind::Post && !body.empty();

    for (int hopCount = 0;; ++hopCount) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Failed(TransferFailure::TimedOut, "time-out before the next redirect");
      Slist headers = HeaderList(extraHeaders, url, hop, body.size());
      if (!headers) return Failed(TransferFailure::Other, "out of memory for the header lines");
      BodySink sink;
      sink.cap = options.maxBodyBytes;
      ResetHandle(h);
      const ProxyChoice proxy = options.proxyFor ? options.proxyFor(hop.url) : ProxyChoice{};
      if (!Configure(h, hop, body, headers.get(), sink, static_cast<long>(left), proxy)) {
        return Failed(TransferFailure::Other, "the HTTP layer refused an option");
      }
      sink.mayRepeat = hop.kind == MethodKind::Get && !control.decisive;
      sink.decisive = control.decisive;
      sink.handle = h;
      const TransferEnd end = Run(channel, control, sink, stopSeen);
      const std::string error = sink.error.data();
      curl_easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));  // the sink ends with this hop
      long status = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      if (end.stopped) return Failed(TransferFailure::Stopped, "stopped", status);
      if (end.stalled) {
        return Failed(TransferFailure::TimedOut,
                      "no byte for " + std::to_string(control.stallTimeout.count()) + " ms", status);
      }
      if (end.code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        TransferFailure failure = Classify(end.code, osErrno, sink.overCap, error);
        if (!proxy.url.empty()) {
          long connectStatus = 0;
          curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
          failure = ProxyFailure(end.code, osErrno, connectStatus, failure);
        }
        HttpResult result = Failed(failure, error.empty() ? curl_easy_strerror(end.code) : error, status);
        result.proxy = proxy.shown;
        // A read failure after the answer began ends the body at the bytes read so far;
        // everything else, the time-out and the body cap included, gives nothing.
        const bool readFailure = (end.code == CURLE_PARTIAL_FILE || end.code == CURLE_RECV_ERROR) && status > 0;
        if (readFailure && !sink.overCap) result.body = std::move(sink.body);
        return result;
      }
      if (status == 407 && !proxy.url.empty()) {  // the proxy wants a login the request did not bring
        HttpResult result = Failed(TransferFailure::ProxyFailed, "the proxy asks for a login (HTTP 407)", status);
        result.proxy = proxy.shown;
        return result;
      }
      char* next = nullptr;
      if (!IsRedirect(status) || curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || next == nullptr) {
        HttpResult result;
        result.body = std::move(sink.body);
        result.status = status;
        return result;
      }
      // Only on the platform's own scheme, host and port: a page from elsewhere must never
      // be read as the platform's, nor the platform's address go there as the Referer.
      if (!SameOrigin(hop.url, next)) {
        HttpResult result = Failed(TransferFailure::RedirectElsewhere, UrlHost(next, true), status);
        return result;
      }
      const bool repeats = status == 307 || status == 308;  // the same method and body again
      if (repeats && control.decisive) {
        HttpResult result = Failed(TransferFailure::RedirectNotFollowed, "a redirect that would send it again", status);
        result.body = std::move(sink.body);
        return result;
      }
      // A redirect back to an address of this exchange would only go round: said at once,
      // without asking again.
      if (hopCount == kMaxRedirects || std::find(visited.begin(), visited.end(), next) != visited.end()) {
        return Failed(TransferFailure::TooManyRedirects, "too many redirects, or a loop", status);
      }
      hop.url = next;
      visited.emplace_back(next);
      hop.requestTarget.clear();
      if (!repeats) {  // the browser goes on with a GET
        hop.method = "GET";
        hop.kind = MethodKind::Get;
        hop.withBody = false;
      }
    }
  }

  RequestOptions options;
  CURLSH* share = nullptr;
  std::array<std::recursive_mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex poolMutex;
  std::vector<Channel> idle;
};

RequestEngine::RequestEngine(RequestOptions options) : m_impl(std::make_unique<Impl>(std::move(options))) {}
RequestEngine::~RequestEngine() = default;

HttpResult RequestEngine::Send(const std::string& url, const std::string& method, const std::string& extraHeaders,
                               const std::string& body, const RequestControl& control) {
  if (ClassifyMethod(method) == MethodKind::Unsupported) return Failed(TransferFailure::NotSent, "method not sent");
  std::optional<Channel> channel = m_impl->Acquire();
  if (!channel) return Failed(TransferFailure::Other, "the HTTP layer could not start");
  HttpResult result = m_impl->Exchange(*channel, url, method, extraHeaders, body, control);
  m_impl->Release(*channel);
  return result;
}

void RequestEngine::ResetCookieSession() {
  std::optional<Channel> channel = m_impl->Acquire();
  if (!channel) return;
  curl_easy_setopt(channel->easy, CURLOPT_COOKIELIST, "SESS");
  m_impl->Release(*channel);
}

void RequestEngine::DeleteStoredCookies() {
  // libcurl can drop all cookies or the session ones, not the persistent ones: so keep
  // the session cookies aside, drop all, and put them back, all under the cookie lock
  // so that no call in between sees the store half emptied or adds a cookie we lose.
  std::optional<Channel> channel = m_impl->Acquire();
  if (!channel) return;
  CURL* handle = channel->easy;
  {
    std::lock_guard cookieLock(m_impl->LockFor(CURL_LOCK_DATA_COOKIE));
    curl_slist* all = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &all) == CURLE_OK) {
      std::vector<std::string> sessionLines;
      for (curl_slist* item = all; item != nullptr; item = item->next) {
        // Netscape format: domain, tailmatch, path, secure, expires, name, value.
        std::string_view line(item->data);
        std::size_t field = 0;
        std::size_t start = 0;
        while (field < 4 && start != std::string_view::npos) {
          start = line.find('\t', start);
          if (start != std::string_view::npos) ++start;
          ++field;
        }
        if (start == std::string_view::npos) continue;
        const std::string_view expires = line.substr(start, line.find('\t', start) - start);
        if (expires == "0") sessionLines.emplace_back(line);
      }
      curl_slist_free_all(all);
      curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL");
      for (const std::string& line : sessionLines) curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
    }
  }
  m_impl->Release(*channel);
}

}  // namespace velkor::http
