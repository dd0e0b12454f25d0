#pragma once

#include "platform/ui/tcolor.h"

#include <QList>
#include <QString>

class QTextEdit;

namespace lx::printing {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

} // namespace lx::printing

// Appending to a rich-text control that the caller owns and shows. Every operation first puts
// the caret at the end, so text always lands at the end whatever the user did; attributes set
// at the end hold for all text appended after them until changed.
namespace xrtf {

using lx::printing::TFontStyles;

// Tab stops in points for the current paragraph (and the ones that follow it): every given
// position but the last.
void SetTabs(QTextEdit *edit, const QList<int> &positions);
void AppendText(QTextEdit *edit, const QString &text);
// The text in exactly these styles; text appended afterwards has none.
void AppendStyled(QTextEdit *edit, const QString &text, TFontStyles style);
// The text and a line end.
void AppendLine(QTextEdit *edit, const QString &text);
// The text styled, then a line end without style.
void AppendStyledLine(QTextEdit *edit, const QString &text, TFontStyles style);
// Font of the text appended from now on: the name unless empty, the size (points) unless 0, the
// character set unless 0, and always the colour (0 is black).
void SetFont(QTextEdit *edit, const QString &name, int size, lx::ui::TColor color, int charset);

} // namespace xrtf
