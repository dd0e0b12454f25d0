#include "platform/print/printers.h"

#include "platform/text/replacingfile.h"
#include "platform/ui/messagebox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lx::print {

namespace {

Printers *g_printers = nullptr;

SystemPrinters &systemPrinters()
{
    static SystemPrinters printers;
    return printers;
}

// A job on paper through a QPrinter, or on a PDF file. Qt's PDF engine does not tell when a write
// fails: on a file it reports success for a PDF that a full disk or a size limit cut short. So a
// PDF is drawn into memory, checked to be whole, and written by the replacing writer, which says
// why it cannot write and leaves what was there as it was: owner and group only (printed pages
// hold pupils' names and results), never through a link at the name, written in place only where
// another account's file may not be replaced.
class PrinterJob : public PrintJob
{
public:
    PrinterJob(QPrinter &printer, QString pdfFile)
        : m_printer(printer)
        , m_pdfFile(std::move(pdfFile))
    {}

    ~PrinterJob() override
    {
        if (m_painter.isActive())
            finish();
    }

    // False with the reason when the job could not start.
    bool start(QString &reason)
    {
        if (m_pdfFile.isEmpty())
            return m_painter.begin(&m_printer);
        m_out = std::make_unique<lx::ReplacingFile>(m_pdfFile, lx::FileRights::OwnerAndGroup);
        if (!m_out->open()) {
            reason = m_out->reason();
            return false;
        }
        m_drawn.open(QIODevice::WriteOnly);
        m_pdf = std::make_unique<QPdfWriter>(&m_drawn);
        m_pdf->setResolution(m_printer.resolution());
        m_pdf->setPageLayout(m_printer.pageLayout());
        m_pdf->setTitle(m_printer.docName());
        m_pdf->setCreator(m_printer.creator());
        return m_painter.begin(m_pdf.get());
    }

    QPainter &painter() override { return m_painter; }
    QPaintDevice *device() override { return m_pdf ? static_cast<QPaintDevice *>(m_pdf.get()) : &m_printer; }
    void newPage() override
    {
        if (m_pdf)
            m_pdf->newPage();
        else
            m_printer.newPage();
    }

    QSize pageSize() const override { return paintRect().size(); }
    QPoint printOffset() const override { return paintRect().topLeft(); }
    int dpiX() const override { return m_pdf ? m_pdf->logicalDpiX() : m_printer.logicalDpiX(); }
    int dpiY() const override { return m_pdf ? m_pdf->logicalDpiY() : m_printer.logicalDpiY(); }

    bool finish() override
    {
        if (!m_painter.isActive())
            return false;
        const bool ended = m_painter.end();
        if (m_pdfFile.isEmpty()) {
            if (!ended)
                lx::ui::error(u"Het afdrukken is mislukt."_s);
            return ended;
        }
        if (!ended || !wholePdf(m_drawn.data()))
            return failPdf(QString());
        return placePdf();
    }

    void abort() override
    {
        if (!m_painter.isActive())
            return;
        if (!m_pdf)
            m_printer.abort();
        m_painter.end();
        drop();
    }

private:
    QRect paintRect() const
    {
        return m_pdf ? m_pdf->pageLayout().paintRectPixels(m_pdf->resolution())
                     : m_printer.pageLayout().paintRectPixels(m_printer.resolution());
    }

    // A PDF ends with its end-of-file mark, after the table of its objects.
    static bool wholePdf(const QByteArray &pdf)
    {
        return pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF") && pdf.contains("startxref");
    }

    void drop()
    {
        m_out.reset();
        m_pdf.reset();
        m_drawn.close();
        m_drawn.setData(QByteArray());
    }

    // The writer's message names the file, the cause and what became of an earlier file.
    bool failPdf(const QString &message)
    {
        drop();
        lx::ui::error(message.isEmpty()
                          ? u"Het PDF-bestand \"%1\" kon niet worden gemaakt. Een bestand met die naam is gebleven zoals het was."_s
                                .arg(QDir::toNativeSeparators(m_pdfFile))
                          : message);
        return false;
    }

    bool placePdf()
    {
        if (!m_out->write(m_drawn.data()) || !m_out->commit())
            return failPdf(m_out->errorString());
        drop();
        return true;
    }

    QPrinter &m_printer;
    QString m_pdfFile;
    QPainter m_painter;
    QBuffer m_drawn;
    std::unique_ptr<QPdfWriter> m_pdf;
    std::unique_ptr<lx::ReplacingFile> m_out;
};

// A file name that the file systems of a school accept, made from a job title.
QString suggestedPdfName(const QString &title)
{
    QString name = title.simplified();
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    if (name.isEmpty())
        name = u"Afdruk"_s;
    // A folder that is not there would make the dialog open in the program's own folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + u".pdf"_s);
}

} // namespace

void setPrinters(Printers *printers)
{
    g_printers = printers;
}

Printers &printers()
{
    return g_printers ? *g_printers : systemPrinters();
}

SystemPrinters::SystemPrinters()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{}

SystemPrinters::~SystemPrinters() = default;

QStringList SystemPrinters::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

bool SystemPrinters::execPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"Afdrukken"_s);
    return dialog.exec() == QDialog::Accepted;
}

QString SystemPrinters::askPdfFileName(const QString &suggested, QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, u"Afdrukken naar een PDF-bestand"_s, suggested,
                                        u"PDF-bestanden (*.pdf)"_s);
}

bool SystemPrinters::choosePrinter(QWidget *parent)
{
    // Without a printer there is nothing to choose: the job asks for its PDF file instead.
    if (printerNames().isEmpty())
        return true;
    return execPrintDialog(*m_printer, parent);
}

void SystemPrinters::setOrientation(QPageLayout::Orientation orientation)
{
    m_printer->setPageOrientation(orientation);
}

QPageLayout::Orientation SystemPrinters::orientation() const
{
    return m_printer->pageLayout().orientation();
}

std::unique_ptr<PrintJob> SystemPrinters::beginJob(const QString &title, QWidget *parent)
{
    QString pdfFile;
    if (printerNames().isEmpty()) {
        pdfFile = askPdfFileName(suggestedPdfName(title), parent);
        if (pdfFile.isEmpty())
            return nullptr;
        if (QFileInfo(pdfFile).suffix().isEmpty())
            pdfFile += u".pdf"_s;
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(pdfFile);
        m_pdfFallback = true;
    } else if (m_pdfFallback) {
        // A printer has been set up since the last job went to a PDF file.
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setOutputFileName(QString());
        m_pdfFallback = false;
    } else if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        // A PDF file picked in the print dialog.
        pdfFile = m_printer->outputFileName();
    }
    m_printer->setDocName(title);
    auto job = std::make_unique<PrinterJob>(*m_printer, pdfFile);
    QString reason;
    if (!job->start(reason)) {
        if (pdfFile.isEmpty())
            lx::ui::error(u"Het afdrukken kan niet beginnen: de printer is niet bereikbaar."_s, parent);
        else if (reason.isEmpty())
            lx::ui::error(u"Het PDF-bestand \"%1\" kan niet worden aangemaakt."_s.arg(QDir::toNativeSeparators(pdfFile)),
                          parent);
        else
            lx::ui::error(u"Het PDF-bestand \"%1\" kan niet worden aangemaakt (%2)."_s.arg(
                              QDir::toNativeSeparators(pdfFile), reason),
                          parent);
        return nullptr;
    }
    return job;
}

// Pages as images; each finished page is kept in the job record of its printers.
class ImageJob : public PrintJob
{
public:
    ImageJob(ImagePrinters &owner, std::size_t index, QSize size, int dpi, QPoint offset)
        : m_owner(owner)
        , m_index(index)
        , m_size(size)
        , m_dpi(dpi)
        , m_offset(offset)
    {
        startPage();
    }

    ~ImageJob() override
    {
        if (m_painter.isActive())
            finish();
    }

    QPainter &painter() override { return m_painter; }
    QPaintDevice *device() override { return &m_page; }

    void newPage() override
    {
        m_painter.end();
        m_pages.push_back(m_page);
        startPage();
    }

    QSize pageSize() const override { return m_size; }
    QPoint printOffset() const override { return m_offset; }
    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }

    bool finish() override
    {
        if (!m_painter.isActive())
            return false;
        m_painter.end();
        m_pages.push_back(m_page);
        ImagePrinters::Job &job = m_owner.m_jobs[m_index];
        job.pages = std::move(m_pages);
        job.finished = true;
        return true;
    }

    void abort() override
    {
        if (!m_painter.isActive())
            return;
        m_painter.end();
        m_owner.m_jobs[m_index].aborted = true;
    }

private:
    void startPage()
    {
        m_page = QImage(m_size, QImage::Format_RGB32);
        const int dotsPerMetre = qRound(m_dpi / 0.0254);
        m_page.setDotsPerMeterX(dotsPerMetre);
        m_page.setDotsPerMeterY(dotsPerMetre);
        m_page.fill(Qt::white);
        m_painter.begin(&m_page);
    }

    ImagePrinters &m_owner;
    std::size_t m_index;
    QSize m_size;
    int m_dpi;
    QPoint m_offset;
    QImage m_page;
    QPainter m_painter;
    std::vector<QImage> m_pages;
};

ImagePrinters::ImagePrinters(QSize pageSize, int dpi, QPoint printOffset)
    : m_previous(g_printers)
    , m_pageSize(pageSize)
    , m_dpi(dpi)
    , m_offset(printOffset)
{
    setPrinters(this);
}

ImagePrinters::~ImagePrinters()
{
    setPrinters(m_previous);
}

bool ImagePrinters::choosePrinter(QWidget *)
{
    ++m_dialogs;
    return m_chooseAnswer;
}

void ImagePrinters::setOrientation(QPageLayout::Orientation orientation)
{
    m_orientation = orientation;
}

QPageLayout::Orientation ImagePrinters::orientation() const
{
    return m_orientation;
}

std::unique_ptr<PrintJob> ImagePrinters::beginJob(const QString &title, QWidget *)
{
    ++m_asked;
    if (m_cancelJobs)
        return nullptr;
    QSize size = m_pageSize;
    if (m_orientation == QPageLayout::Landscape)
        size.transpose();
    m_jobs.push_back(Job{title, {}, false, false});
    return std::make_unique<ImageJob>(*this, m_jobs.size() - 1, size, m_dpi, m_offset);
}

} // namespace lx::print
