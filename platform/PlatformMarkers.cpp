// SPDX-License-Identifier: MIT
#include "PlatformMarkers.h"

#include "text/Encoding.h"
#include "text/GbkText.h"

namespace velkor::platform {

const PlatformMarkers& Markers() {
  // Converted to GBK once, on the first call, in the field order of PlatformMarkers; the language
  // initialises this static once even with concurrent callers.
  static const PlatformMarkers markers{
      text::Utf8ToGbk("我的谷仓"),   text::Utf8ToGbk("用户等级"),   text::Utf8ToGbk("用户名错误"),
      text::Utf8ToGbk("密码错误"),   text::Utf8ToGbk("密码错误！"), text::Utf8ToGbk("系统拒绝您的大量请求"),
      text::Utf8ToGbk("您刷新过快"),
  };
  return markers;
}

bool IsThrottled(std::string_view page) {
  const PlatformMarkers& m = Markers();
  // Both texts must appear, in either order.
  return text::contains(page, m.throttleRefused) && text::contains(page, m.throttleTooFast);
}

}  // namespace velkor::platform
