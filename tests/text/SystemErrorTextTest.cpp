// SPDX-License-Identifier: MIT
#include "text/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace velkor::text {
namespace {

TEST(SystemErrorText, NamesTheCommonFileFailuresInChinese) {
  EXPECT_EQ(SystemErrorText(EACCES), "没有权限");
  EXPECT_EQ(SystemErrorText(EPERM), "没有权限");
  EXPECT_EQ(SystemErrorText(EROFS), "文件系统是只读的");
  EXPECT_EQ(SystemErrorText(ENOSPC), "磁盘空间不足");
  EXPECT_EQ(SystemErrorText(ENOENT), "文件或目录不存在");
  EXPECT_EQ(SystemErrorText(EFBIG), "文件太大");
  // One nobody expects still says what it is, without an English system text.
  EXPECT_EQ(SystemErrorText(EDOM), "系统错误（错误码 " + std::to_string(EDOM) + "）");
}

}  // namespace
}  // namespace velkor::text
