// SPDX-License-Identifier: MIT
#include "SystemErrorText.h"

#include <cerrno>

namespace velkor::text {

// Each errno maps to a fixed Chinese text, and codes with the same meaning share one text: EACCES
// and EPERM, EMFILE and ENFILE, ENODEV and ENXIO.
std::string SystemErrorText(int errorCode) {
  switch (errorCode) {
    case EACCES:
    case EPERM:
      return "没有权限";
    case EROFS:
      return "文件系统是只读的";
    case ENOSPC:
      return "磁盘空间不足";
#ifdef EDQUOT  // not in every C library (Windows has none)
    case EDQUOT:
      return "超出了磁盘配额";
#endif
    case ENOENT:
      return "文件或目录不存在";
    case ENOTDIR:
      return "路径中有一段不是目录";
    case EISDIR:
      return "这是一个目录";
    case EEXIST:
      return "文件已经存在";
    case EFBIG:
      return "文件太大";
    case EIO:
      return "读写磁盘时出错";
    case ENAMETOOLONG:
      return "文件名太长";
    case ELOOP:
      return "符号链接的层数太多";
    case EMFILE:
    case ENFILE:
      return "打开的文件太多";
    case ENOMEM:
      return "内存不足";
    case EBUSY:
      return "文件或设备正忙";
    case ETXTBSY:
      return "文件正在被使用";
    case EXDEV:
      return "不能跨文件系统移动";
    case EINVAL:
      return "参数无效";
    case EAGAIN:
      return "资源暂时不可用";
    case EINTR:
      return "操作被中断";
#ifdef ESTALE
    case ESTALE:
      return "网络文件已经失效";
#endif
    case ENODEV:
    case ENXIO:
      return "设备不存在";
    default:
      // Any code not listed, including 0 or a negative one, gets a generic text with the code in
      // decimal, so the user still sees the number.
      return "系统错误（错误码 " + std::to_string(errorCode) + "）";
  }
}

}  // namespace velkor::text
