// SPDX-License-Identifier: MIT
#include "CellAlignedCaption.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velkor::app {
namespace {

// Two cells for Chinese characters and full-width forms, one for the rest.
int Cells(QChar c) { return c.unicode() >= 0x2E80 ? 2 : 1; }

// Draws each run left-aligned in the room, shifted right by the run's cell offset, with the room's
// height and the caller's vertical alignment. The text is drawn on a single line, in the disabled
// palette's colours when the widget is disabled.
void DrawRuns(QPainter& painter, const QWidget& widget, const QString& caption, const QRect& room,
              Qt::Alignment vertical) {
  const QFontMetricsF metrics(widget.font());
  for (const CaptionRun& run : CellAlignedRuns(caption, metrics)) {
    const QRect place(room.left() + qRound(run.left), room.top(), room.width(), room.height());
    widget.style()->drawItemText(&painter, place, Qt::AlignLeft | vertical | Qt::TextSingleLine, widget.palette(),
                                 widget.isEnabled(), run.text, QPalette::WindowText);
  }
}

// The widget owns this filter. It replaces the whole paint event of a label or check box; any
// other event, or any other widget type, passes on untouched.
class CaptionPainter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (auto* label = qobject_cast<QLabel*>(watched)) {
      QPainter painter(label);
      DrawRuns(painter, *label, label->text(), label->contentsRect(), label->alignment() & Qt::AlignVertical_Mask);
      return true;
    }
    if (auto* box = qobject_cast<QCheckBox*>(watched)) {
      QStylePainter painter(box);
      QStyleOptionButton option;
      option.initFrom(box);
      // The check box's own paint event is skipped, so its checked and pressed states must be put
      // into the option here, or the indicator would not show them.
      option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
      if (box->isDown()) option.state |= QStyle::State_Sunken;
      // The indicator and the focus frame as the style draws them; the words in their cells.
      painter.drawControl(QStyle::CE_CheckBox, option);
      DrawRuns(painter, *box, box->text(), box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box),
               Qt::AlignVCenter);
      return true;
    }
    return false;
  }
};

}  // namespace

QList<CaptionRun> CellAlignedRuns(const QString& caption, const QFontMetricsF& metrics) {
  // One cell is half the advance of a Chinese character in this font, which is the width a single
  // Latin character has in 宋体.
  const qreal cell = metrics.horizontalAdvance(QChar(0x4E2D)) / 2;  // half of 中
  QList<CaptionRun> runs;
  qsizetype i = 0;
  int cells = 0;
  while (i < caption.size()) {
    // A gap: two spaces or more; a single space belongs to the words around it.
    qsizetype gapEnd = i;
    while (gapEnd < caption.size() && caption[gapEnd] == QLatin1Char(' ')) ++gapEnd;
    // Leading spaces count as a gap even when there is only one, since no words stand before them
    // to join.
    if (gapEnd - i >= 2 || (i == 0 && gapEnd > 0)) {
      cells += static_cast<int>(gapEnd - i);
      i = gapEnd;
      continue;
    }
    qsizetype end = i;
    while (end < caption.size() &&
           !(caption[end] == QLatin1Char(' ') && end + 1 < caption.size() && caption[end + 1] == QLatin1Char(' '))) {
      ++end;
    }
    const QString text = caption.mid(i, end - i);
    // Example: for "名称:  x" with 6 px cells, "名称:" starts at 0 and takes 2+2+1 = 5 cells. The two
    // spaces add 2 more, so "x" is drawn at 7 × 6 = 42 px.
    runs.append({text, cells * cell});
    for (const QChar c : text) cells += Cells(c);
    i = end;
  }
  return runs;
}

void DrawCaptionInCells(QWidget& labelOrCheckBox) {
  labelOrCheckBox.installEventFilter(new CaptionPainter(&labelOrCheckBox));
  labelOrCheckBox.update();
}

}  // namespace velkor::app
