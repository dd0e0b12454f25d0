#pragma once

#include "foundation/print/printcanvas.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace lx::printing {

// The print position that every print operation receives and advances; device pixels.
struct TPrintPosition
{
    int X = 0;          // left edge of the next character
    int Y = 0;          // top of the current line
    int Right = 0;      // right limit of a line: the printable page width
    int Bottom = 0;     // lowest position for a line: page height less the bottom margin
    int LineHeight = 0; // tallest run on the current line plus 2; 0 while the line is empty
};

// Prints lines of text with a small markup of tags between braces on the current printer, one
// job per call, without preview: "{b1}"/"{b0}" bold, "{u1}"/"{u0}" underline, "{i1}"/"{i0}"
// italic, "{pN}" to tab stop N, "{zN}" dots up to tab stop N, "{n}" a new page; "{f...}" and
// "{@...}" are accepted and do nothing. A line end starts a new line, a form feed a new page.
class TPrintText
{
public:
    // Number of tab stops a job starts with (numbers 0 to 50).
    static constexpr int TabStopCount = 51;

    TPrintText();
    explicit TPrintText(CanvasOpener opener);
    virtual ~TPrintText();

    TPrintText(const TPrintText &) = delete;
    TPrintText &operator=(const TPrintText &) = delete;

    TPrintPosition Position;
    // X positions of the tab stops; a number beyond the list addresses stop 0.
    std::vector<int> TabStops;
    int LeftMargin = 0;
    int TopMargin = 0;

    // Starts a job titled title; false when none starts (the user cancelled).
    bool BeginPrint(const QString &title);
    void EndPrint();
    // Prints the lines as one job titled title (not printed on the page). An empty list
    // starts no job.
    void PrintStrings(const QStringList &lines, const QString &title);

    void NewPage(TPrintPosition &pos);
    void NewLine(TPrintPosition &pos);
    // Prints the text, breaking lines after the last character that fits.
    void PrintChars(TPrintPosition &pos, QStringView text);
    // Prints the text with its control characters and tags.
    virtual void PrintBuffer(TPrintPosition &pos, QStringView text);

protected:
    PrintCanvas &canvas() { return *m_canvas; }
    bool printing() const { return m_canvas != nullptr; }
    int tabStop(int number) const;
    void setStyle(bool bold, bool underline, bool italic);
    // Prints the pending run text[runStart, end) and empties it.
    void flushRun(TPrintPosition &pos, QStringView text, qsizetype runStart, qsizetype end);

private:
    int centimetres(int count, Qt::Orientation axis);
    void flushPages();
    void handleTag(TPrintPosition &pos, QChar letter, QStringView number);
    void dotLeader(TPrintPosition &pos, int target);

    CanvasOpener m_opener;
    std::unique_ptr<PrintCanvas> m_canvas;
    int m_pendingPages = 0;
};

} // namespace lx::printing
