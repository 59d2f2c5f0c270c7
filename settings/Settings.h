// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

namespace velkor::settings {

// The user's settings, one field per control of the page "任务配置". Texts are GBK
// bytes, kept as typed; readers convert at the moment of use.
struct Settings {
  std::string userName;            // 编辑框_用户名
  std::string password;            // 编辑框_密码
  int shopArea = 0;                // 组合框_店铺: 0 选择店铺, 1 淘宝互动区, 2 拍拍互动区, 3 百度互动区, -1 none
  std::string takerAccount;        // 编辑框_小号
  std::string depositMin;          // 编辑框_担保金大于等于
  std::string depositMax;          // 编辑框_担保金小于等于
  std::string targetCount;         // 编辑框_要抢任务数
  std::array<bool, 4> zones{};     // 选择列表框_收货区 items 0..3
  std::string perPublisherLimit;   // 编辑框_次数
  bool autoFilter = false;         // 选择框_自动过滤
  bool soundAlert = false;         // 选择框_任务提示
  bool confirmPayment = false;     // 选择框_确认支付
  bool praiseNowText = false;      // 选择框_马上带字好评
  bool praiseNowNoText = false;    // 选择框_马上不带字好评
  bool praiseDay1Text = false;     // 选择框_一天后带字好评
  bool praiseDay2Text = false;     // 选择框_二天后带字好评
  bool praiseDay3Text = false;     // 选择框_三天后带字好评
  std::string soundPath;           // 编辑框_提示音路径
  std::string publisherBlacklist;  // 编辑框_过滤
  bool delayEnabled = false;       // 选择框_延迟, never stored
  std::string delaySeconds;        // 编辑框_延迟, never stored
  bool adaptivePacing = true;      // 自适应刷新 (a menu item), section 高级: on unless turned off (AdvancedSettings)

  bool operator==(const Settings&) const = default;
};

}  // namespace velkor::settings
