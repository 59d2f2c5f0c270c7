// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <span>

#include "engine/EngineEvents.h"

class QTextEdit;

namespace velkor::app {

using engine::Colour;

// A Windows colour value (0x00BBGGRR) as a Qt colour.
[[nodiscard]] QColor ToQColor(Colour colour);

// The character format of every log append: face 宋体 (or the first installed
// fallback with the same look) at 10 points, no effects, in the given colour.
[[nodiscard]] QTextCharFormat LogFormat(Colour colour);

// The lines a log keeps: a day of scanning must not fill the memory.
inline constexpr int kLogMaxLines = 20000;

// Appends text in one colour at the end of a log, as plain text: page text never
// turns into markup. Each CR LF becomes one line break and nothing else is added or
// trimmed. A reader whose caret stood at the end keeps following the new text; one
// who has placed it elsewhere or selected text keeps that. Beyond maxLines whole lines
// the oldest go; the lines a reader is looking at stay where they were on the screen. A
// log keeps no undo history.
void AppendColouredText(QTextEdit& log, const QString& text, Colour colour, int maxLines = kLogMaxLines);

// A text for a log, in its colour.
struct ColouredText {
  QString text;
  Colour colour = Colour::Black;
};

// Appends the texts in order, each as AppendColouredText appends it, in one change of the
// log: laid out, trimmed to maxLines and scrolled once for all of them. Dropping the oldest
// lines makes the log lay out every line it keeps again, so a burst of lines drawn one by
// one would cost that once per line.
void AppendColouredTexts(QTextEdit& log, std::span<const ColouredText> texts, int maxLines = kLogMaxLines);

}  // namespace velkor::app
