/*
 * Prints text with brace tags as one job on a canvas that the CanvasOpener supplies. PrintStrings
 * opens the job with BeginPrint, which sets the margins, the start position and the font, then
 * feeds the joined lines to PrintBuffer and closes the job with EndPrint. PrintBuffer cuts the
 * text at line ends, form feeds and tags, and hands each plain run to PrintChars, which wraps
 * lines through NewLine. NewPage only counts pages, which reach the canvas when the next text is
 * drawn, so measuring and drawing need the canvas that BeginPrint opened.
 */
#include "foundation/print/printtext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx::printing {

TPrintText::TPrintText()
    : TPrintText(printerCanvasOpener())
{}

TPrintText::TPrintText(CanvasOpener opener)
    : TabStops(TabStopCount, 0)
    , m_opener(std::move(opener))
{}

TPrintText::~TPrintText()
{
    // A job left open by a failure still reaches the printer with what was drawn.
    if (m_canvas)
        EndPrint();
}

// n centimetres measured from the paper's edge, in device pixels of the printable area.
int TPrintText::centimetres(int count, Qt::Orientation axis)
{
    const bool across = axis == Qt::Horizontal;
    const int dpi = across ? m_canvas->dpiX() : m_canvas->dpiY();
    const int offset = across ? m_canvas->printOffset().x() : m_canvas->printOffset().y();
    // Device pixels per centimetre, rounded: at 600 dpi, 600 * 100 / 254.0 = 236.2, so 236; two
    // centimetres with a printable offset of 50 give 472 - 50 = 422.
    const int centimetre = qRound(dpi * 100 / 254.0);
    return count * centimetre - offset;
}

bool TPrintText::BeginPrint(const QString &title)
{
    // Stops are reset before the opener runs, so a cancelled job still leaves all 51 stops at 0.
    TabStops.assign(TabStopCount, 0);
    m_canvas = m_opener(title);
    if (!m_canvas)
        return false;
    m_pendingPages = 0;
    LeftMargin = centimetres(2, Qt::Horizontal);
    TopMargin = centimetres(2, Qt::Vertical);
    const QSize page = m_canvas->pageSize();
    Position = TPrintPosition{LeftMargin, TopMargin, page.width(),
                              page.height() - centimetres(1, Qt::Vertical), 0};
    QFont font = m_canvas->font();
    font.setFamily(u"MS Sans Serif"_s);
    font.setPointSize(10);
    m_canvas->setFont(font);
    return true;
}

void TPrintText::EndPrint()
{
    if (!m_canvas)
        return;
    // Pages asked for after the last text stay unprinted: no blank sheet ends a job.
    m_pendingPages = 0;
    std::unique_ptr<PrintCanvas> canvas = std::move(m_canvas);
    canvas->endJob();
}

void TPrintText::PrintStrings(const QStringList &lines, const QString &title)
{
    if (lines.isEmpty())
        return;
    if (!BeginPrint(title))
        return;
    const int pageWidth = m_canvas->pageSize().width();
    // Stops 0 to 10 divide the page into tenths; with a page width of 4805, 4805 / 10 = 480, so
    // stop 0 is 480, stop 9 is 4800 and stop 10 is 5280, past the page. Stops 11 to 50 stay 0.
    for (int i = 0; i <= 10; ++i)
        TabStops[i] = (i + 1) * (pageWidth / 10);
    QString text;
    // Every line, the last one too, ends in CR LF; PrintBuffer drops the CR and starts a new line
    // at the LF, and any page that last line end asks for is dropped by EndPrint.
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    PrintBuffer(Position, text);
    EndPrint();
}

void TPrintText::NewPage(TPrintPosition &pos)
{
    pos.X = LeftMargin;
    pos.Y = TopMargin;
    ++m_pendingPages;
}

void TPrintText::flushPages()
{
    for (; m_pendingPages > 0; --m_pendingPages)
        m_canvas->newPage();
}

void TPrintText::NewLine(TPrintPosition &pos)
{
    pos.X = LeftMargin;
    pos.Y += pos.LineHeight > 0 ? pos.LineHeight : m_canvas->fontHeight();
    // The test uses the finished line's height before it is cleared: with Bottom 6000 and
    // LineHeight 50, a new page starts once Y passes 5900; after an empty line, only once Y passes
    // Bottom.
    if (pos.Bottom - 2 * pos.LineHeight < pos.Y)
        NewPage(pos);
    pos.LineHeight = 0;
}

void TPrintText::PrintChars(TPrintPosition &pos, QStringView text)
{
    while (!text.isEmpty()) {
        // The longest start of the text that fits before Right (widths grow with the length).
        qsizetype fit = text.size();
        if (pos.X + m_canvas->textExtent(text.toString()).width() > pos.Right) {
            // Binary search in which low always fits (the empty start holds) and high stays below
            // the known failing length; middle rounds up so the range shrinks. Five characters
            // with three fitting try middles 2, 3 and 4 and leave low 3.
            qsizetype low = 0;
            qsizetype high = text.size() - 1;
            while (low < high) {
                const qsizetype middle = (low + high + 1) / 2;
                if (pos.X + m_canvas->textExtent(text.first(middle).toString()).width() > pos.Right)
                    high = middle - 1;
                else
                    low = middle;
            }
            fit = low;
        }
        // A character wider than the whole line still prints, alone on its line, rather
        // than starting new lines for ever.
        if (fit == 0 && pos.X <= LeftMargin)
            fit = 1;
        const QString part = text.first(fit).toString();
        const QSize extent = m_canvas->textExtent(part);
        if (pos.LineHeight < extent.height())
            pos.LineHeight = extent.height() + 2;
        // Pages counted by NewPage become real only just before text is drawn on them.
        if (fit > 0) {
            flushPages();
            m_canvas->textOut(pos.X, pos.Y, part);
        }
        text = text.sliced(fit);
        // Leftover text means the line is full and the rest continues on the next line; when
        // nothing fitted after earlier text, nothing is drawn and the whole text moves down.
        if (text.isEmpty())
            pos.X += extent.width();
        else
            NewLine(pos);
    }
}

void TPrintText::flushRun(TPrintPosition &pos, QStringView text, qsizetype runStart, qsizetype end)
{
    if (end > runStart)
        PrintChars(pos, text.sliced(runStart, end - runStart));
}

int TPrintText::tabStop(int number) const
{
    // A number outside the list gives 0, so the position falls back to the left margin.
    if (number < 0 || number >= static_cast<int>(TabStops.size()))
        return 0;
    return TabStops[static_cast<std::size_t>(number)];
}

void TPrintText::setStyle(bool bold, bool underline, bool italic)
{
    QFont font = m_canvas->font();
    font.setBold(bold);
    font.setUnderline(underline);
    font.setItalic(italic);
    m_canvas->setFont(font);
}

void TPrintText::dotLeader(TPrintPosition &pos, int target)
{
    // A stop beyond the line's end is filled up to the end of the line only.
    const int limit = std::min(target, pos.Right);
    // A dot of zero width would never advance X, so no leader is drawn then.
    const int dotWidth = m_canvas->textExtent(u"."_s).width();
    if (dotWidth <= 0)
        return;
    // Each dot goes through PrintChars, which advances X; the second test stops before a dot that
    // would not fit and so would wrap.
    while (pos.X < limit && pos.X + dotWidth <= pos.Right)
        PrintChars(pos, u".");
}

void TPrintText::handleTag(TPrintPosition &pos, QChar letter, QStringView numberText)
{
    const char16_t code = letter.unicode();
    // "{n}" is checked before the number is parsed because it has none, and toInt fails on an
    // empty number.
    if (code == u'n') {
        NewPage(pos);
        return;
    }
    if (code != u'p' && code != u'b' && code != u'u' && code != u'i' && code != u'z')
        return; // "f", "@" and any other letter do nothing
    bool ok = false;
    const int number = numberText.toInt(&ok);
    if (!ok)
        return; // a letter without a whole number is no tag: it prints nothing
    const QFont font = m_canvas->font();
    switch (code) {
    case u'p':
        // Stops count from the left margin: stop 3 at 1920 with a margin of 422 puts X at 2342. A
        // stop past Right gives the start of a new line instead.
        pos.X = tabStop(number) + LeftMargin;
        if (pos.X > pos.Right)
            NewLine(pos);
        break;
    case u'b':
        // Each style tag keeps the other two styles as the current font has them; numbers other
        // than 0 and 1 change nothing.
        if (number == 0 || number == 1)
            setStyle(number == 1, font.underline(), font.italic());
        break;
    case u'u':
        if (number == 0 || number == 1)
            setStyle(font.bold(), number == 1, font.italic());
        break;
    case u'i':
        if (number == 0 || number == 1)
            setStyle(font.bold(), font.underline(), number == 1);
        break;
    case u'z':
        dotLeader(pos, tabStop(number) + LeftMargin);
        break;
    }
}

void TPrintText::PrintBuffer(TPrintPosition &pos, QStringView text)
{
    const qsizetype count = text.size();
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < count) {
        const QChar c = text[i];
        // A CR only ends the pending run; LF starts a new line and FF a new page.
        if (c == u'\n' || c == u'\f' || c == u'\r') {
            flushRun(pos, text, run, i);
            if (c == u'\n')
                NewLine(pos);
            else if (c == u'\f')
                NewPage(pos);
            run = ++i;
            continue;
        }
        if (c != u'{') {
            ++i;
            continue;
        }
        flushRun(pos, text, run, i);
        // The closing brace must lie within five characters counted from the opening one, so close
        // is 1 to 4: "{b1}" gives 3 and the number "1"; "{p100}" is too long, loses its brace and
        // letter and prints "100}". Only "{}" gives 1, which does nothing.
        const qsizetype close = text.sliced(i, std::min<qsizetype>(5, count - i)).indexOf(u'}');
        if (close < 0) {
            // Not a tag: the brace and the character after it are dropped.
            i = std::min(count, i + 2);
        } else {
            if (close >= 1) {
                const QChar letter = text[i + 1];
                const QStringView number = close >= 2 ? text.sliced(i + 2, close - 2) : QStringView();
                handleTag(pos, letter, number);
            }
            i += close + 1;
        }
        run = i;
    }
    flushRun(pos, text, run, count);
}

} // namespace lx::printing
