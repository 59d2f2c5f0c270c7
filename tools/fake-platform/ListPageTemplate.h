// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The one markup template of the platform's task-list pages. The client's parser cuts
// tasks out of these pages at fixed byte offsets, so the template is
// built to those offsets exactly; tests/fake-platform/ListPageTemplateTest.cpp cuts a
// rendered task with the parser's arithmetic and gets every field back.
namespace velkor::fake {

// One task as the list page shows it. Every text field is UTF-8; the renderer converts
// to GBK, so the cut fields equal text::Utf8ToGbk(field).
struct TaskSpec {
  std::string orderNumber;                      // empty: FakePlatform::AddTask makes one
  std::string praiseCell = "马上带字好评";      // inside the praise <p>; may hold tags ("马上<b>不</b>带字好评")
  std::string publisher = "vk_seller";          // user name in the profile link
  std::string deposit = "50.00";                // text; its integer value picks the price zone
  std::string publishTime = "2010-6-21 9:05:00";
  std::string status = "等待任务接手人";        // "已被接手" etc. for taken tasks
  std::string acceptPath;                       // relative to /platform/; empty: AddTask makes one
  int area = 1;                                 // 1 Taobao, 2 Paipai, 3 Baidu
  std::string linkId;                           // first argument of jie('id','path'); empty: jie('path')
  // Render the publish time as the list item <li class="list2">TIME </li>, after a
  // "  <p>" cell holding `remark` (over 50 bytes), so the parser's first cut is too long
  // and it takes the list-item form.
  bool publishTimeAsListItem = false;
  std::string remark = "本任务需要按照任务要求购买商品，确认收货后给予好评，请勿使用信用卡付款。";
};

// Markup of one task, GBK bytes. The exact layout (CR LF line ends) is, in UTF-8:
//   <ul class="rwlist">
//   <li class="list1"><span>订单号：</span><b class="ddh">ORDER</b>
//   \t\t\t<p>PRAISE</p>
//   \t\t<span class="fbr">发布人：<a href='UserInfo.asp?uid=PUBLISHER' target='_blank'>PUBLISHER</a></span></li>
//   <li class="list3">
//   \t\t<p><span>担保金给买方</span><em class="money">DEPOSIT</em>元</p>
//     <p>TIME</p>                                   (two spaces before <p>)
//   \t\t<p>STATUS</p>
//   \t\t<p><input type="button" value="接手任务" onclick="jie('ID','PATH')" class="jsbtn" /></p>
//   </li>
//   </ul>
// With publishTimeAsListItem the TIME line is replaced by
//     <p>REMARK</p></li>
//   <li class="list2">TIME </li>
//   <li class="list3">
[[nodiscard]] std::string RenderTask(const TaskSpec& task);

// A whole list page, GBK bytes: a head and a title bar that hold none of the parser's
// markers, the tasks in order, a footer.
[[nodiscard]] std::string RenderListPage(const std::vector<TaskSpec>& tasks);

}  // namespace velkor::fake
