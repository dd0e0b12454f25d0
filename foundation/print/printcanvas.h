#pragma once

#include "platform/print/printers.h"

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace lx::printing {

// What the plain-text printer needs of a printer: its page in device pixels, a font, and text
// measured and drawn on it. The running job behind a canvas is ended when the canvas goes.
class PrintCanvas
{
public:
    virtual ~PrintCanvas() = default;

    virtual QSize pageSize() const = 0;
    virtual QPoint printOffset() const = 0;
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;

    virtual QFont font() const = 0;
    virtual void setFont(const QFont &font) = 0;
    // Width and height of the text in the current font.
    virtual QSize textExtent(const QString &text) = 0;
    // Height of the current font (its text metrics height).
    virtual int fontHeight() = 0;
    // Draws the text with the top of its line at y.
    virtual void textOut(int x, int y, const QString &text) = 0;
    virtual void newPage() = 0;
    // Hands the pages to the printer.
    virtual void endJob() = 0;
};

// Opens a canvas for one job with this title in the print queue; nullptr when no job starts
// (the user cancelled).
using CanvasOpener = std::function<std::unique_ptr<PrintCanvas>(const QString &title)>;

// A canvas on a job of the current printer (lx::print::printers()).
class JobCanvas : public PrintCanvas
{
public:
    explicit JobCanvas(std::unique_ptr<lx::print::PrintJob> job);
    ~JobCanvas() override;

    QSize pageSize() const override;
    QPoint printOffset() const override;
    int dpiX() const override;
    int dpiY() const override;
    QFont font() const override;
    void setFont(const QFont &font) override;
    QSize textExtent(const QString &text) override;
    int fontHeight() override;
    void textOut(int x, int y, const QString &text) override;
    void newPage() override;
    void endJob() override;

    lx::print::PrintJob &job() { return *m_job; }

private:
    std::unique_ptr<lx::print::PrintJob> m_job;
    QFont m_font;
};

// The opener every printer object uses unless given another: a job on the current printer.
CanvasOpener printerCanvasOpener();

} // namespace lx::printing
