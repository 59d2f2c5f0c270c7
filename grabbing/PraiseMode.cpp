// SPDX-License-Identifier: MIT
#include "PraiseMode.h"

#include "text/Encoding.h"

namespace velkor::grabbing {

const std::array<PraiseMode, 5>& PraiseModes() {
  using settings::Settings;
  // The platform writes "不" in bold and the days as ASCII digits.
  static const std::array<PraiseMode, 5> modes{{
      {&Settings::praiseNowText, text::Utf8ToGbk("马上带字好评")},
      {&Settings::praiseNowNoText, text::Utf8ToGbk("马上<b>不</b>带字好评")},
      {&Settings::praiseDay1Text, text::Utf8ToGbk("1天后带字好评")},
      {&Settings::praiseDay2Text, text::Utf8ToGbk("2天后带字好评")},
      {&Settings::praiseDay3Text, text::Utf8ToGbk("3天后带字好评")},
  }};
  return modes;
}

}  // namespace velkor::grabbing
