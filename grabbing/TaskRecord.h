// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace velkor::grabbing {

// One task of a list page: GBK byte strings cut from the page.
struct TaskRecord {
  std::string orderNumber;
  std::string praiseText;  // the praise-mode cell, with "</p>" and the two bytes after it
  std::string publisher;   // from the profile link "UserInfo.asp?uid="
  std::string deposit;
  std::string publishTime;
  std::string status;      // "等待任务接手人" while the task waits for a taker
  std::string acceptPath;  // below "/platform/"

  bool operator==(const TaskRecord&) const = default;
};

}  // namespace velkor::grabbing
