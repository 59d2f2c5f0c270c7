// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

class QFontMetricsF;
class QWidget;

namespace velkor::app {

// A caption's words between its gaps (runs of two spaces or more), each with the left edge
// it is drawn at, counted from the start of the text.
struct CaptionRun {
  QString text;
  qreal left = 0;
};

// The captions were laid out in 宋体, where a Chinese character takes two cells and every
// other character one cell of half its width: the fields set into a caption sit in gaps
// of spaces counted in those cells. Each word after a gap starts at the cell it starts at in
// 宋体, whatever the font's own space width; within a word the font's own widths hold.
[[nodiscard]] QList<CaptionRun> CellAlignedRuns(const QString& caption, const QFontMetricsF& metrics);

// Draws the caption of a label or check box with CellAlignedRuns instead of Qt's own text
// layout; its text stays as it is. Only captions with gaps need it.
void DrawCaptionInCells(QWidget& labelOrCheckBox);

}  // namespace velkor::app
