#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace lx::print {

// One print job: pages drawn with a painter onto a printer, a PDF file or, in tests, images.
// The painter's origin is the top-left corner of the printable area; its units are device
// pixels. A job that is neither finished nor aborted is finished when it is destroyed, so the
// pages drawn so far always reach the printer, also when drawing failed half-way.
class PrintJob
{
public:
    virtual ~PrintJob() = default;

    virtual QPainter &painter() = 0;
    // The paint device, for font metrics at the printer's resolution.
    virtual QPaintDevice *device() = 0;
    virtual void newPage() = 0;
    // The printable area in device pixels (the printer's page width and height).
    virtual QSize pageSize() const = 0;
    // From the paper's edge to the printable area, in device pixels: the printer's unprintable
    // border, its printing offset.
    virtual QPoint printOffset() const = 0;
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // Hands the pages over; false (the message shown) when they could not be written.
    virtual bool finish() = 0;
    // Drops the job: nothing is printed, no file is left behind.
    virtual void abort() = 0;
};

// The printer that jobs go to. The program uses the system's printers; tests install their own.
class Printers
{
public:
    virtual ~Printers() = default;

    // The print dialog of a form: the user picks the printer for the jobs that follow.
    // False when cancelled.
    virtual bool choosePrinter(QWidget *parent = nullptr) = 0;
    virtual void setOrientation(QPageLayout::Orientation orientation) = 0;
    virtual QPageLayout::Orientation orientation() const = 0;
    // Starts a job with this title in the print queue on the current printer or, when no
    // printer is set up, on a PDF file the user names. nullptr when the user cancelled or the
    // job could not start (the message has been shown).
    virtual std::unique_ptr<PrintJob> beginJob(const QString &title, QWidget *parent = nullptr) = 0;
};

// Replaces the printers for the whole program; nullptr brings back the system's printers.
void setPrinters(Printers *printers);
Printers &printers();

// The system's printers through Qt. The dialogs are virtual so that tests can answer them. A PDF
// file is for its owner and group only, and takes its name only once it is complete.
class SystemPrinters : public Printers
{
public:
    SystemPrinters();
    ~SystemPrinters() override;

    bool choosePrinter(QWidget *parent = nullptr) override;
    void setOrientation(QPageLayout::Orientation orientation) override;
    QPageLayout::Orientation orientation() const override;
    std::unique_ptr<PrintJob> beginJob(const QString &title, QWidget *parent = nullptr) override;

protected:
    // The names of the printers set up on this computer.
    virtual QStringList printerNames() const;
    virtual bool execPrintDialog(QPrinter &printer, QWidget *parent);
    // The PDF file to print to; empty when the user cancels.
    virtual QString askPdfFileName(const QString &suggested, QWidget *parent);

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_pdfFallback = false;
};

// For tests: every job draws into images of one page size and resolution; the jobs stay
// readable afterwards. Installs itself on construction and restores the previous printers on
// destruction.
class ImagePrinters : public Printers
{
public:
    struct Job
    {
        QString title;
        std::vector<QImage> pages;
        bool finished = false;
        bool aborted = false;
    };

    // A4 at 100 dots per inch unless told otherwise.
    explicit ImagePrinters(QSize pageSize = QSize(827, 1169), int dpi = 100,
                           QPoint printOffset = QPoint());
    ~ImagePrinters() override;

    bool choosePrinter(QWidget *parent = nullptr) override;
    void setOrientation(QPageLayout::Orientation orientation) override;
    QPageLayout::Orientation orientation() const override;
    std::unique_ptr<PrintJob> beginJob(const QString &title, QWidget *parent = nullptr) override;

    // The answer of the print dialog and of the start of a job (false: the user cancels).
    void setChooseAnswer(bool answer) { m_chooseAnswer = answer; }
    void setCancelJobs(bool cancel) { m_cancelJobs = cancel; }
    int dialogsShown() const { return m_dialogs; }
    int jobsAsked() const { return m_asked; }
    const std::vector<Job> &jobs() const { return m_jobs; }

private:
    friend class ImageJob;
    Printers *m_previous = nullptr;
    QSize m_pageSize;
    int m_dpi;
    QPoint m_offset;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    bool m_chooseAnswer = true;
    bool m_cancelJobs = false;
    int m_dialogs = 0;
    int m_asked = 0;
    std::vector<Job> m_jobs;
};

} // namespace lx::print
