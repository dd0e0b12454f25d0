#pragma once

#include "foundation/print/printcanvas.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lx::printing::testing {

// One piece of text as the printer object drew it.
struct Drawn
{
    int page;
    int x;
    int y;
    QString text;
    bool bold;
    bool underline;
    bool italic;
    int width;
};

// What a fake job received; outlives the canvas, which goes at the end of the job.
struct FakeJob
{
    QString title;
    std::vector<Drawn> drawn;
    int pages = 1;
    bool ended = false;
};

// A canvas with fixed measures: a page of 1000 x 1400 device pixels at 127 dots per inch (50
// pixels a centimetre) with a printing offset of 10 pixels; every character 10 pixels wide (12
// in bold, "#" 1500), every line 20 pixels high.
class FakeCanvas : public PrintCanvas
{
public:
    explicit FakeCanvas(FakeJob &job)
        : m_job(job)
    {}

    QSize pageSize() const override { return QSize(1000, 1400); }
    QPoint printOffset() const override { return QPoint(10, 10); }
    int dpiX() const override { return 127; }
    int dpiY() const override { return 127; }
    QFont font() const override { return m_font; }
    void setFont(const QFont &font) override { m_font = font; }

    int widthOf(const QString &text) const
    {
        int width = 0;
        for (QChar c : text)
            width += c == u'#' ? 1500 : (m_font.bold() ? 12 : 10);
        return width;
    }

    QSize textExtent(const QString &text) override { return QSize(widthOf(text), 20); }
    int fontHeight() override { return 20; }

    void textOut(int x, int y, const QString &text) override
    {
        m_job.drawn.push_back(Drawn{m_job.pages, x, y, text, m_font.bold(), m_font.underline(),
                                    m_font.italic(), widthOf(text)});
    }

    void newPage() override { ++m_job.pages; }
    void endJob() override { m_job.ended = true; }

private:
    FakeJob &m_job;
    QFont m_font;
};

// Opens fake jobs and keeps them for the test to read.
struct FakePrinter
{
    std::vector<std::unique_ptr<FakeJob>> jobs;
    bool cancel = false;
    int asked = 0;

    CanvasOpener opener()
    {
        return [this](const QString &title) -> std::unique_ptr<PrintCanvas> {
            ++asked;
            if (cancel)
                return nullptr;
            jobs.push_back(std::make_unique<FakeJob>());
            jobs.back()->title = title;
            return std::make_unique<FakeCanvas>(*jobs.back());
        };
    }
};

// The drawn pieces as "page:x,y:style:text", style the letters b, u and i or "-"; pieces of one
// style that follow each other on a line are joined, so a dot leader reads as one piece.
inline QStringList rendered(const FakeJob &job)
{
    QStringList out;
    const Drawn *previous = nullptr;
    int startX = 0;
    QString text;
    auto style = [](const Drawn &d) {
        QString s;
        if (d.bold)
            s += u'b';
        if (d.underline)
            s += u'u';
        if (d.italic)
            s += u'i';
        return s.isEmpty() ? QStringLiteral("-") : s;
    };
    auto flush = [&]() {
        if (previous)
            out << QStringLiteral("%1:%2,%3:%4:%5").arg(previous->page).arg(startX).arg(previous->y).arg(style(*previous), text);
    };
    int endX = 0;
    for (const Drawn &d : job.drawn) {
        const bool joins = previous && previous->page == d.page && previous->y == d.y
                           && endX == d.x && style(*previous) == style(d);
        if (joins) {
            text += d.text;
        } else {
            flush();
            startX = d.x;
            text = d.text;
        }
        previous = &d;
        endX = d.x + d.width;
    }
    flush();
    return out;
}

} // namespace lx::printing::testing
