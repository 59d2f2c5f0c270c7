// SPDX-License-Identifier: MIT
#include "AboutTexts.h"

#include <curl/curl.h>

#include "WebPage.h"
#include "WideText.h"

namespace velkor::win {

std::wstring HelpText() {
  return L"1.配置\r\n   在配置界面填入信息，保存。\r\n\r\n2.运行\r\n   点击抢任务按钮开始\r\n   "
         L"抢任务过程中可以修改配置，"
         L"保存后生效\r\n   抢到任务后，右下角图标会闪烁20下，弹出汽泡提示6秒.\t\r\n\r\n3.如果抢不到任务\r\n  "
         L"首先看看配置对不对"
         L"，店铺和收货方式是否选好，好评方式是否勾选，担保金范围是否合适。\r\n  再看看“抢任务”页的记录，"
         L"是否登录成功、是否在扫描。\r\n\r\n4.退出\r\n   关闭窗口，或在托盘图标的右键菜单中选择“退出程序”。";
}

std::wstring AboutProgramText() {
  // The library actually loaded, which may be newer than the one the build saw.
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  std::wstring text = L"Velkor维柯网抢任务系统\r\n版本：" + WideFromUtf8(VELKOR_VERSION_TEXT) + L"\r\n许可证：MIT";
  const std::wstring projectPage = WideFromUtf8(VELKOR_PROJECT_HOME_PAGE_VALUE);
  if (!projectPage.empty()) text += L"\r\n项目主页：" + projectPage;
  text += L"\r\nlibcurl 版本：" +
          (curl != nullptr && curl->version != nullptr ? WideFromUtf8(curl->version) : std::wstring(L"?"));
  return text;
}

AboutLinks AboutLinks::FromBuild() {
  AboutLinks links;
  const std::wstring qq = WideFromUtf8(VELKOR_CONTACT_QQ_VALUE);
  // The messenger's own link form for "open a chat with this number"; only digits make a number.
  if (!qq.empty() && qq.find_first_not_of(L"0123456789") == std::wstring::npos) {
    links.contact = L"tencent://message/?uin=" + qq + L"&Site=&Menu=yes";
  }
  const std::wstring mail = WideFromUtf8(VELKOR_CONTACT_MAIL_VALUE);
  if (!mail.empty() && mail.find_first_of(L"?&%\" <>") == std::wstring::npos) links.mail = L"mailto:" + mail;
  const std::wstring home = WideFromUtf8(VELKOR_HOME_PAGE_VALUE);
  if (IsWebAddress(home)) links.homePage = home;
  return links;
}

}  // namespace velkor::win
