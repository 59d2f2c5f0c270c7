// SPDX-License-Identifier: MIT
#include "FailureReason.h"

#include <array>
#include <string_view>
#include <utility>

#include "text/Encoding.h"

namespace velkor::platform {
namespace {

// Each phrase is UTF-8; the two phrases ending in a colon expect FailureReason to append the
// result's detail.
const char* ReasonUtf8(http::TransferFailure failure) {
  using http::TransferFailure;
  switch (failure) {
    case TransferFailure::Refused:
      return "连接被拒绝";
    case TransferFailure::Unreachable:
      return "找不到平台主机";
    case TransferFailure::Closed:
      return "平台关闭了连接";
    case TransferFailure::Reset:
      return "连接被重置";
    case TransferFailure::TimedOut:
      return "应答超时";
    case TransferFailure::Tls:
      return "加密连接（TLS）失败";
    case TransferFailure::Garbled:
      return "平台应答无法识别";
    case TransferFailure::TooLarge:
      return "平台应答过大";
    case TransferFailure::TooManyRedirects:
      return "重定向次数过多";
    case TransferFailure::RedirectNotFollowed:
      return "平台要求重发请求";
    case TransferFailure::RedirectElsewhere:
      return "平台把请求转到了别的网站：";
    case TransferFailure::UntrustedCertificate:
      return "平台的证书不受信任：";
    case TransferFailure::ProxyRefused:
    case TransferFailure::ProxyUnreachable:
    case TransferFailure::ProxyFailed:
      break;  // named with the proxy below
    case TransferFailure::Stopped:
      return "已停止";
    case TransferFailure::NotSent:
      return "请求未发出";
    case TransferFailure::None:
    case TransferFailure::Other:
      break;
  }
  // Proxy failures, None and Other land here; FailureReason handles proxy failures before calling
  // this.
  return "网络错误";
}

// The proxy is named, so that nobody looks for the fault at the platform.
std::string ProxyReasonUtf8(const http::HttpResult& result) {
  // The proxy's name is included when known; with none it is just 代理服务器.
  const std::string proxy = result.proxy.empty() ? std::string("代理服务器") : "代理服务器 " + result.proxy;
  switch (result.failure) {
    case http::TransferFailure::ProxyRefused:
      return proxy + " 拒绝连接";
    case http::TransferFailure::ProxyUnreachable:
      return "找不到" + proxy;
    default:
      // ProxyFailed, and any other value, says the proxy did not forward the request; a 407 status
      // adds a hint to check the proxy's user name and password.
      return proxy + " 没有转发请求" + (result.status == 407 ? std::string("（要求登录，请检查代理用户名和密码）") : "");
  }
}

// The certificate check's words (OpenSSL's, through libcurl) in the user's language where
// they are among the usual ones; anything else as it came.
std::string CertificateProblemUtf8(std::string_view detail) {
  // Order matters because the first match wins. The chain phrases come before the bare self-signed
  // ones, which are substrings of them; both the hyphenated and the unhyphenated spellings are
  // listed.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kKnown{{
      {"self-signed certificate in certificate chain", "证书链中有自签名的证书"},
      {"self signed certificate in certificate chain", "证书链中有自签名的证书"},
      {"self-signed certificate", "这是自签名的证书"},
      {"self signed certificate", "这是自签名的证书"},
      {"unable to get local issuer certificate", "签发者不在本机信任的证书里"},
      {"certificate has expired", "证书已过期"},
      {"no alternative certificate subject name matches", "证书上的名字与平台地址不符"},
  }};
  for (const auto& [english, chinese] : kKnown) {
    if (detail.find(english) != std::string_view::npos) return std::string(chinese);
  }
  // Matched as a fragment, so any message containing "not yet valid" maps to 证书尚未生效.
  if (detail.find("not yet valid") != std::string_view::npos) return "证书尚未生效";
  // An empty detail gets a general text; an unknown detail passes through as it came.
  return detail.empty() ? std::string("证书无法验证") : std::string(detail);
}

}  // namespace

std::string FailureReason(const http::HttpResult& result) {
  using http::TransferFailure;
  // Proxy failures are handled first, so the whole reason names the proxy instead of the platform.
  switch (result.failure) {
    case TransferFailure::ProxyRefused:
    case TransferFailure::ProxyUnreachable:
    case TransferFailure::ProxyFailed:
      return text::Utf8ToGbk(ProxyReasonUtf8(result));
    default:
      break;
  }
  // A 5xx with no transfer failure is named with its status. Any other status with None falls
  // through to the general 网络错误.
  if (result.failure == TransferFailure::None && result.status >= 500) {
    return text::Utf8ToGbk("平台服务器错误（HTTP ") + std::to_string(result.status) + text::Utf8ToGbk("）");
  }
  // Every reason is built in UTF-8 and converted to GBK, as the other reasons for the activity log
  // are.
  std::string reason = text::Utf8ToGbk(ReasonUtf8(result.failure));
  // Only these two failures append the detail after their colon: the redirect's detail as it came,
  // and the certificate problem translated where it is known.
  if (result.failure == TransferFailure::RedirectElsewhere) reason += text::Utf8ToGbk(result.detail);
  if (result.failure == TransferFailure::UntrustedCertificate) {
    reason += text::Utf8ToGbk(CertificateProblemUtf8(result.detail));
  }
  return reason;
}

}  // namespace velkor::platform
