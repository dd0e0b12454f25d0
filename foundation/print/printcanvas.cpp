/*
 * Implements PrintCanvas on a job of the current printer, measuring with font metrics of the job's
 * device and drawing with its painter. The canvas keeps its own copy of the font and puts it on
 * the painter at setFont, before each textOut and after each new page. printerCanvasOpener returns
 * a function that starts a job and wraps it, or gives nullptr when no job starts.
 */
#include "foundation/print/printcanvas.h"

#include <QFontMetrics>

namespace lx::printing {

JobCanvas::JobCanvas(std::unique_ptr<lx::print::PrintJob> job)
    : m_job(std::move(job))
{
    // The canvas starts with the painter's font.
    m_font = m_job->painter().font();
}

JobCanvas::~JobCanvas() = default;

QSize JobCanvas::pageSize() const
{
    return m_job->pageSize();
}

QPoint JobCanvas::printOffset() const
{
    return m_job->printOffset();
}

int JobCanvas::dpiX() const
{
    return m_job->dpiX();
}

int JobCanvas::dpiY() const
{
    return m_job->dpiY();
}

QFont JobCanvas::font() const
{
    return m_font;
}

void JobCanvas::setFont(const QFont &font)
{
    m_font = font;
    m_job->painter().setFont(m_font);
}

QSize JobCanvas::textExtent(const QString &text)
{
    // Measured on the job's device, so widths are in printer pixels, the same units as the drawing
    // positions.
    const QFontMetrics metrics(m_font, m_job->device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int JobCanvas::fontHeight()
{
    return QFontMetrics(m_font, m_job->device()).height();
}

void JobCanvas::textOut(int x, int y, const QString &text)
{
    QPainter &painter = m_job->painter();
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    // drawText takes the baseline; adding the ascent puts the top of the line at y.
    painter.drawText(x, y + QFontMetrics(m_font, m_job->device()).ascent(), text);
}

void JobCanvas::newPage()
{
    m_job->newPage();
    // So text on the new page keeps the canvas font.
    m_job->painter().setFont(m_font);
}

void JobCanvas::endJob()
{
    m_job->finish();
}

CanvasOpener printerCanvasOpener()
{
    return [](const QString &title) -> std::unique_ptr<PrintCanvas> {
        auto job = lx::print::printers().beginJob(title);
        if (!job)
            return nullptr;
        return std::make_unique<JobCanvas>(std::move(job));
    };
}

} // namespace lx::printing
