// SPDX-License-Identifier: MIT
#include "GbkConversion.h"

#include "text/Encoding.h"

namespace velkor::app {

std::string ToGbk(const QString& text) {
  // The converter reads UTF-8, so the text is first encoded as UTF-8 and then handed over as a
  // pointer and a length.
  const QByteArray utf8 = text.toUtf8();
  return text::Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString FromGbk(const std::string& bytes) { return QString::fromStdString(text::GbkToUtf8(bytes)); }

}  // namespace velkor::app
