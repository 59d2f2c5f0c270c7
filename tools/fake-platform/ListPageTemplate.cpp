// SPDX-License-Identifier: MIT
#include "tools/fake-platform/ListPageTemplate.h"

#include "text/Encoding.h"

namespace velkor::fake {

// The byte counts the parser relies on (GBK): after "list1" come `">` (2), "<span>" (6),
// "订单号：" (8), "</span>" (7) and `<b class="ddh">` (15): 38 bytes before the order
// number. After "担保金给买方" come "</span>" (7) and `<em class="money">` (18): 25 bytes
// before the deposit.
std::string RenderTask(const TaskSpec& task) {
  // Builds the markup in UTF-8 and converts it once at the end. The offsets above hold only while
  // every fixed literal before the order number and the deposit keeps its GBK byte count, so
  // editing those literals shifts what the parser cuts.
  std::string u;
  u += "<ul class=\"rwlist\">\r\n";
  u += "<li class=\"list1\"><span>订单号：</span><b class=\"ddh\">" + task.orderNumber + "</b>\r\n";
  u += "\t\t\t<p>" + task.praiseCell + "</p>\r\n";
  u += "\t\t<span class=\"fbr\">发布人：<a href='UserInfo.asp?uid=" + task.publisher + "' target='_blank'>" +
       task.publisher + "</a></span></li>\r\n";
  u += "<li class=\"list3\">\r\n";
  u += "\t\t<p><span>担保金给买方</span><em class=\"money\">" + task.deposit + "</em>元</p>\r\n";
  // The list-item form closes the list3 item after the remark, puts the time in its own list2
  // item, and reopens list3 for the status and the button. Both forms therefore end with the same
  // closing "</li></ul>".
  if (task.publishTimeAsListItem) {
    u += "  <p>" + task.remark + "</p></li>\r\n";
    u += "<li class=\"list2\">" + task.publishTime + " </li>\r\n";
    u += "<li class=\"list3\">\r\n";
  } else {
    u += "  <p>" + task.publishTime + "</p>\r\n";
  }
  u += "\t\t<p>" + task.status + "</p>\r\n";
  u += "\t\t<p><input type=\"button\" value=\"接手任务\" onclick=\"jie('";
  // An empty linkId gives jie('PATH'); otherwise the result is jie('ID','PATH'), e.g.
  // jie('7','k_jieshou.asp?id=7').
  if (!task.linkId.empty()) u += task.linkId + "','";
  u += task.acceptPath + "')\" class=\"jsbtn\" /></p>\r\n";
  u += "</li>\r\n</ul>\r\n";
  return text::Utf8ToGbk(u);
}

std::string RenderListPage(const std::vector<TaskSpec>& tasks) {
  // The head, title bar and footer are converted on their own, apart from the tasks. An empty task
  // vector gives a page holding only the head, the empty box and the footer.
  std::string page = text::Utf8ToGbk(
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
      "<html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "<title>维柯网 - 任务大厅</title>\r\n"
      "<link href=\"css/renwu.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
      "<script language=\"javascript\" src=\"js/jie.js\"></script>\r\n"
      "</head>\r\n<body>\r\n"
      "<div class=\"rwtop\"><span>订单号</span><span>好评方式</span><span>发布人</span>"
      "<span>担保金</span><span>发布时间</span><span>状态</span><span>操作</span></div>\r\n"
      "<div class=\"rwbox\">\r\n");
  // Tasks appear in vector order. Each RenderTask result is already GBK and is appended as is, so
  // no text is converted twice.
  for (const auto& task : tasks) page += RenderTask(task);
  page += text::Utf8ToGbk(
      "</div>\r\n"
      "<div class=\"foot\">维柯网 版权所有 本站只提供信息交流平台</div>\r\n"
      "</body>\r\n</html>\r\n");
  return page;
}

}  // namespace velkor::fake
