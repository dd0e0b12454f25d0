/*
 * Appends text and formatting to a caller's QTextEdit through its cursor. Each public operation
 * moves the caret to the end with cursorAtEnd, changes the cursor's character or block format, and
 * hands the cursor back to the edit so that the format carries into later appends. Tab stops are
 * stored in points as a block property and laid out at screen resolution.
 */
#include "foundation/print/xrtf.h"

#include "foundation/print/rtfwriter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace xrtf {

namespace {

// The edit's cursor at the end; a caret already there keeps the attributes set on it.
QTextCursor cursorAtEnd(QTextEdit *edit)
{
    QTextCursor cursor = edit->textCursor();
    if (cursor.hasSelection() || !cursor.atEnd()) {
        cursor.movePosition(QTextCursor::End);
        edit->setTextCursor(cursor);
    }
    return edit->textCursor();
}

void setStyle(QTextCursor &cursor, TFontStyles style)
{
    using namespace lx::printing;
    QTextCharFormat format = cursor.charFormat();
    // All four flags are set on every call, so the style given replaces the previous one instead
    // of adding to it, and style 0 clears them.
    format.setFontWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style & fsItalic);
    format.setFontUnderline(style & fsUnderline);
    format.setFontStrikeOut(style & fsStrikeOut);
    cursor.setCharFormat(format);
}

double screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 dpi is assumed.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

} // namespace

void SetTabs(QTextEdit *edit, const QList<int> &positions)
{
    QTextCursor cursor = cursorAtEnd(edit);
    QTextBlockFormat format = cursor.blockFormat();
    // The last position given sets no stop.
    const QList<int> stops = positions.mid(0, std::max<qsizetype>(0, positions.size() - 1));
    // The points are kept so that RtfText and LayOutTabStops can place the stops for other
    // devices. For example, {160, 230} leaves one stop at 160 pt, about 213 px at 96 dpi.
    format.setProperty(lx::printing::TabStopsInPoints, QVariant::fromValue(stops));
    QList<QTextOption::Tab> tabs;
    for (int points : stops)
        tabs.append(QTextOption::Tab(points * screenDpi() / 72.0, QTextOption::LeftTab));
    format.setTabPositions(tabs);
    cursor.setBlockFormat(format);
}

void AppendText(QTextEdit *edit, const QString &text)
{
    QTextCursor cursor = cursorAtEnd(edit);
    cursor.insertText(text);
    edit->setTextCursor(cursor);
}

void AppendStyled(QTextEdit *edit, const QString &text, TFontStyles style)
{
    QTextCursor cursor = cursorAtEnd(edit);
    setStyle(cursor, style);
    cursor.insertText(text);
    // Clearing the style after the insert means the caret handed back to the edit carries no style
    // into the next append.
    setStyle(cursor, 0);
    edit->setTextCursor(cursor);
}

void AppendLine(QTextEdit *edit, const QString &text)
{
    AppendText(edit, text + u"\r\n"_s);
}

void AppendStyledLine(QTextEdit *edit, const QString &text, TFontStyles style)
{
    AppendStyled(edit, text, style);
    AppendLine(edit, QString());
}

void SetFont(QTextEdit *edit, const QString &name, int size, lx::ui::TColor color, int charset)
{
    QTextCursor cursor = cursorAtEnd(edit);
    QTextCharFormat format = cursor.charFormat();
    if (!name.isEmpty())
        format.setFontFamilies(QStringList{name});
    if (size != 0)
        format.setFontPointSize(size);
    if (charset != 0)
        format.setProperty(lx::printing::CharacterSet, charset);
    const QColor qcolor = lx::ui::toQColor(color);
    // The colour is applied only when the converted TColor is valid.
    if (qcolor.isValid())
        format.setForeground(qcolor);
    cursor.setCharFormat(format);
    edit->setTextCursor(cursor);
}

} // namespace xrtf
