// SPDX-License-Identifier: MIT
#include "LogView.h"

#include <QFont>
#include <QTextCursor>
#include <QTextEdit>

namespace velkor::app {

QColor ToQColor(Colour colour) {
  const auto value = static_cast<std::uint32_t>(colour);
  return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                static_cast<int>((value >> 16) & 0xFFu));
}

QTextCharFormat LogFormat(Colour colour) {
  QTextCharFormat format;
  // Where 宋体 is missing, Noto Sans Mono CJK keeps its widths (Latin half as wide as
  // Chinese), so columns of log text line up as they would with 宋体.
  format.setFontFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans Mono CJK SC"),
                          QStringLiteral("Noto Serif CJK SC")});
  format.setFontPointSize(10);
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  format.setVerticalAlignment(QTextCharFormat::AlignNormal);
  format.setForeground(ToQColor(colour));
  return format;
}

void AppendColouredText(QTextEdit& log, const QString& text, Colour colour) {
  const QTextCursor caret = log.textCursor();
  const bool followsEnd = !caret.hasSelection() && caret.atEnd();

  QTextCursor end(log.document());
  end.movePosition(QTextCursor::End);
  // insertText turns a lone CR as well as LF into a block break; a CR LF pair is one.
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  end.insertText(plain, LogFormat(colour));

  if (followsEnd) {
    log.setTextCursor(end);
    log.ensureCursorVisible();
  }
}

}  // namespace velkor::app
