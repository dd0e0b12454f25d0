#pragma once

#include "platform/ui/tcolor.h"

#include <QString>
#include <QStringList>

// The text side of the cells' event script language; the cell runs the statements
// (TWordBankCell::ExecScript, ExecLine, EvaluateIf, ExtractText).
namespace lx::cells::script {

// True when the text holds "+", "-", ":" or "*" (a "/" alone makes no expression).
bool IsExpression(const QString &text);
// The text before the first "(", or the whole text.
QString ExtractCommand(const QString &text);
// The arguments of a call: everything after the first "(" with every ")" removed.
QString ArgumentText(const QString &text);

// The statements of an event's block: the block starts at the first "<event>;" (letter case
// ignored) and ends at the first "end;" (lower case) within 10240 characters. Every ";" is
// removed; the event line and the "end" line are dropped. A block of two lines or fewer, or
// one without its end, gives nothing.
QStringList BlockStatements(const QStringList &script, const QString &eventName);

// The arithmetic of an operand (numbers, + - * / ^, parentheses). Throws lx::ui::UserError with
// a Dutch message when the text cannot be computed.
double Calculate(const QString &expression);
// A number as the general format writes it: at most 15 significant digits, no trailing zeros,
// the Dutch decimal comma.
QString FormatGeneral(double value);
// The whole number in a text, 0 when the text is none.
int WholeNumberOrZero(const QString &text);
// A colour name ("clRed") or a number, decimal or hexadecimal after "$". Throws
// lx::ui::UserError with a Dutch message when the text is no colour.
lx::ui::TColor ColorFromText(const QString &text);

// The longest value a script computes or stores; a script that would make one longer (a block
// that keeps doubling a text) stops with a Dutch message (lx::ui::UserError).
inline constexpr qsizetype MaxValueLength = 4096;

// Variables are lines "name=value"; names compare without regard to case. StoreVar refuses a
// value longer than MaxValueLength.
QString VarValue(const QStringList &vars, const QString &name);
void StoreVar(QStringList &vars, const QString &name, const QString &value);
// Every occurrence of each variable's name (case counts), in the order of the list, replaced
// by its value. Refuses to grow the text beyond MaxValueLength.
QString ReplaceVars(const QStringList &vars, QString text);

} // namespace lx::cells::script
