// SPDX-License-Identifier: MIT
#include "HistoryLogLines.h"

#include "text/Encoding.h"

namespace velkor::grabbing {

// The message is built in UTF-8 and converted to GBK only at the end. Because setAside is tested
// first, a report that has both setAside and stuck set gets the renamed-file line.
std::string HistoryLoadLogLine(const HistoryLoadReport& report) {
  const std::string name = report.file.filename().string();
  std::string line;
  if (report.setAside) {
    line = "今天的发布人记录文件 " + name + " 无法读取（" + report.reason + "），已改名为 " +
           report.keptAs.filename().string() + " 保留，今天的记录从空白开始。\r\n";
  } else if (report.stuck) {
    line = "今天的发布人记录文件 " + name + " 无法读取（" + report.reason +
           "），为免覆盖它，今天的记录只留在内存中，不写入文件。\r\n";
  }
  return text::Utf8ToGbk(line);
}

std::string HistorySaveLogLine(const HistorySaveReport& report) {
  // A successful save returns an empty string at once, before any conversion.
  if (report.ok) return {};
  return text::Utf8ToGbk("发布人记录保存失败：" + report.reason + "。记录仍在内存中，下次保存时重试。\r\n");
}

}  // namespace velkor::grabbing
