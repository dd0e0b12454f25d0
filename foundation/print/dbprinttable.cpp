/*
 * Prints a table model as tab-aligned text through TPrintText. PrintTable measures the header and
 * every cell in the canvas font to widen one tab stop per column, turns those widths into running
 * stop positions, then sends the title, the header and each row through PrintBuffer, which moves
 * to the next stop at each tab. cellText serves both passes, so the measured text is the printed
 * text.
 */
#include "foundation/print/dbprinttable.h"

#include <QAbstractItemModel>
#include <QGuiApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx::printing {

namespace {

// A cell's own line ends or tabs would shift every later column of the row.
QString oneLine(QString text)
{
    // A form feed is replaced too, since PrintBuffer starts a new page on it.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f')
            c = u' ';
    }
    return text;
}

} // namespace

QString TDBPrintTable::cellText(const QAbstractItemModel &model, int row, int column) const
{
    const QString text = model.data(model.index(row, column), Qt::DisplayRole).toString();
    // Any case counts: "TRUE" and "False" are replaced as well.
    if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return u"ja"_s;
    if (text.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return u"nee"_s;
    return oneLine(text);
}

void TDBPrintTable::PrintTable(const QAbstractItemModel &model, const QString &title)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // Checked before BeginPrint, so an empty model starts no job.
    if (rows == 0 || columns == 0)
        return;
    QString appTitle = QGuiApplication::applicationDisplayName();
    if (!BeginPrint(appTitle))
        return;
    // Every column gets its own stop, also beyond the usual 51.
    if (static_cast<int>(TabStops.size()) < columns)
        TabStops.resize(static_cast<std::size_t>(columns), 0);
    auto widen = [&](int column, const QString &text) {
        int &stop = TabStops[static_cast<std::size_t>(column)];
        stop = std::max(stop, canvas().textExtent(text).width());
    };

    QString header;
    for (int column = 0; column < columns; ++column) {
        const QString label = oneLine(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        widen(column, label);
        if (column > 0)
            header += u'\t';
        header += label;
    }
    header += u"\r\n"_s;

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            widen(column, cellText(model, row, column));
    }

    // Column widths 40 and 60 with a gap of 10 give stops 50 and 120, each then moved right by
    // LeftMargin.
    const int gap = canvas().textExtent(u"w"_s).width();
    TabStops[0] += gap;
    for (int column = 1; column < columns; ++column)
        TabStops[column] += TabStops[column - 1] + gap;
    for (int column = 0; column < columns; ++column)
        TabStops[column] += LeftMargin;

    // Title and header are each printed between a style change and a reset to plain text.
    setStyle(true, true, false);
    PrintBuffer(Position, QString(title + u"\r\n\r\n"_s));
    setStyle(false, false, false);

    setStyle(false, true, false);
    PrintBuffer(Position, header);
    setStyle(false, false, false);

    for (int row = 0; row < rows; ++row) {
        QString line;
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                line += u'\t';
            line += cellText(model, row, column);
        }
        line += u"\r\n"_s;
        PrintBuffer(Position, line);
    }
    EndPrint();
}

void TDBPrintTable::PrintBuffer(TPrintPosition &pos, QStringView text)
{
    const qsizetype count = text.size();
    qsizetype run = 0;
    int tabs = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\f' && c != u'\r' && c != u'\t')
            continue;
        // The text before the control character is printed first; a CR only ends the run.
        flushRun(pos, text, run, i);
        run = i + 1;
        if (c == u'\n') {
            NewLine(pos);
        } else if (c == u'\f') {
            NewPage(pos);
        } else if (c == u'\t') {
            // The count starts at 0 in each call, so one call must hold one line: its n-th tab
            // moves to stop n, which is why PrintTable calls this once per row. A stop past the
            // right edge starts a new line.
            pos.X = tabStop(tabs++);
            if (pos.X > pos.Right)
                NewLine(pos);
        }
    }
    flushRun(pos, text, run, count);
}

void PrintDataSet(const QAbstractItemModel &model, const QString &title)
{
    TDBPrintTable table;
    table.PrintTable(model, title);
}

} // namespace lx::printing
