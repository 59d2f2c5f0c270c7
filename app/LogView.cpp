// SPDX-License-Identifier: MIT
#include "LogView.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPoint>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <utility>
#include <vector>

namespace velkor::app {
namespace {

// Drops the oldest lines beyond maxLines whole lines (the last block, after the last line
// break, is the line being written). A reader who does not follow the end keeps the line
// at the top of the view where it was.
void DropOldestLines(QTextEdit& log, int maxLines, bool followsEnd) {
  QTextDocument& document = *log.document();
  const int excess = document.blockCount() - (maxLines + 1);
  if (excess <= 0) return;
  QTextCursor oldest(&document);
  oldest.movePosition(QTextCursor::Start);
  oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
  if (followsEnd) {  // the view goes to the end anyway
    oldest.removeSelectedText();
    return;
  }

  QScrollBar& bar = *log.verticalScrollBar();
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  const QTextBlock top = log.cursorForPosition(QPoint(0, 0)).block();
  const int topNumber = top.blockNumber();
  const qreal intoTop = bar.value() - layout.blockBoundingRect(top).top();
  oldest.removeSelectedText();
  if (topNumber < excess) {
    bar.setValue(bar.minimum());  // the lines on view are gone: the oldest kept show
    return;
  }
  const QTextBlock same = document.findBlockByNumber(topNumber - excess);
  bar.setValue(qRound(layout.blockBoundingRect(same).top() + intoTop));
}

}  // namespace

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

void AppendColouredText(QTextEdit& log, const QString& text, Colour colour, int maxLines) {
  const ColouredText one{text, colour};
  AppendColouredTexts(log, {&one, 1}, maxLines);
}

void AppendColouredTexts(QTextEdit& log, std::span<const ColouredText> texts, int maxLines) {
  if (texts.empty()) return;
  // An undo history would keep every line ever appended, and every line dropped.
  if (log.document()->isUndoRedoEnabled()) log.document()->setUndoRedoEnabled(false);
  const QTextCursor caret = log.textCursor();
  const bool followsEnd = !caret.hasSelection() && caret.atEnd();

  QTextCursor end(log.document());
  end.movePosition(QTextCursor::End);
  // The few colours of a burst, each format made once.
  std::vector<std::pair<Colour, QTextCharFormat>> formats;
  const auto formatOf = [&formats](Colour colour) -> const QTextCharFormat& {
    for (const auto& [known, format] : formats) {
      if (known == colour) return format;
    }
    return formats.emplace_back(colour, LogFormat(colour)).second;
  };
  end.beginEditBlock();
  for (const ColouredText& piece : texts) {
    // insertText turns a lone CR as well as LF into a block break; a CR LF pair is one.
    QString plain = piece.text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    end.insertText(plain, formatOf(piece.colour));
  }
  end.endEditBlock();
  DropOldestLines(log, maxLines, followsEnd);

  if (followsEnd) {
    log.setTextCursor(end);
    log.ensureCursorVisible();
  }
}

}  // namespace velkor::app
