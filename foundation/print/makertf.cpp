/*
 * Builds a report in a hidden QTextEdit and saves or prints it. The Append, SetTabs and SetFont
 * methods hand the control to xrtf helpers that add to its document; SaveToFile turns that
 * document into RTF through RtfText and writes it through a replacing file, and Print lays a copy
 * of the document out at 96 dots per inch and paints it page by page onto a print job. The control
 * has no Qt parent; the unique_ptr owns it, so it goes with this object and is never shown.
 */
#include "foundation/print/makertf.h"

#include "foundation/helpers/xdos.h"
#include "foundation/print/rtfwriter.h"
#include "platform/print/printers.h"
#include "platform/ui/application.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace lx::printing {

TMakeRTF::TMakeRTF(QObject *owner)
    : QObject(owner)
    , m_richEdit(std::make_unique<QTextEdit>())
{
    // Text added before any SetFont is Arial 10.
    QFont font(u"Arial"_s);
    font.setPointSize(10);
    m_richEdit->document()->setDefaultFont(font);
    m_richEdit->setAcceptRichText(true);
}

TMakeRTF::~TMakeRTF() = default;

void TMakeRTF::SetTabs(const QList<int> &positions)
{
    xrtf::SetTabs(m_richEdit.get(), positions);
}

void TMakeRTF::AppendText(const QString &text)
{
    xrtf::AppendText(m_richEdit.get(), text);
}

void TMakeRTF::AppendStyled(const QString &text, TFontStyles style)
{
    xrtf::AppendStyled(m_richEdit.get(), text, style);
}

void TMakeRTF::AppendLine(const QString &text)
{
    xrtf::AppendLine(m_richEdit.get(), text);
}

void TMakeRTF::AppendStyledLine(const QString &text, TFontStyles style)
{
    xrtf::AppendStyledLine(m_richEdit.get(), text, style);
}

void TMakeRTF::SetFont(const QString &name, int size, lx::ui::TColor color, int charset)
{
    // Here 0 means: keep the colour (so black cannot be chosen).
    xrtf::SetFont(m_richEdit.get(), name, size, color == 0 ? lx::ui::clNone : color, charset);
}

void TMakeRTF::SaveToFile(const QString &fileName, lx::Durability durability) const
{
    lx::ReplacingFile file(fileName, lx::FileRights::OwnerAndGroup, durability);
    // The first failing step ends the chain, and file.reason() gives why for the message.
    if (!file.open() || !file.write(RtfText(*m_richEdit->document())) || !file.commit())
        throw lx::ui::UserError(u"Het bestand \"%1\" kan niet worden aangemaakt: %2"_s
                                    .arg(QFileInfo(fileName).absoluteFilePath(), file.reason()));
}

QString TMakeRTF::SaveToTempFile() const
{
    // A fixed name: each call overwrites the temp.rtf of the call before.
    const QString fileName = XDos::GetTempPathName() + u"/temp.rtf"_s;
    SaveToFile(fileName, lx::Durability::Temporary);
    return fileName;
}

void TMakeRTF::Print(const QString &title) const
{
    std::unique_ptr<lx::print::PrintJob> job = lx::print::printers().beginJob(title);
    if (!job)
        return;
    // Laid out at the screen's 96 dots per inch and drawn scaled up to the printer's.
    constexpr double layoutDpi = 96.0;
    // A copy, so the paint device and page size set for printing leave the control's own document
    // as it was.
    std::unique_ptr<QTextDocument> document(m_richEdit->document()->clone());
    // The 1 by 1 image serves only for its resolution: 96 / 0.0254 gives about 3780 dots per
    // metre.
    QImage layoutDevice(1, 1, QImage::Format_RGB32);
    layoutDevice.setDotsPerMeterX(qRound(layoutDpi / 0.0254));
    layoutDevice.setDotsPerMeterY(qRound(layoutDpi / 0.0254));
    document->documentLayout()->setPaintDevice(&layoutDevice);
    LayOutTabStops(*document, layoutDpi);

    const double scaleX = job->dpiX() / layoutDpi;
    const double scaleY = job->dpiY() / layoutDpi;
    // A 2 cm margin: at 600 dots per inch, 600 * 2 / 2.54 gives 472 device pixels.
    const int marginX = qRound(job->dpiX() * 2 / 2.54);
    const int marginY = qRound(job->dpiY() * 2 / 2.54);
    // The page in layout units: a page 4960 pixels wide at 600 dots per inch has scale 6.25, so
    // (4960 - 944) / 6.25 gives about 642.6.
    const QSizeF page((job->pageSize().width() - 2 * marginX) / scaleX,
                      (job->pageSize().height() - 2 * marginY) / scaleY);
    document->setDocumentMargin(0);
    document->setPageSize(page);
    // An empty document still prints one page.
    const int pages = std::max(1, document->pageCount());
    QPainter &painter = job->painter();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            job->newPage();
        painter.save();
        painter.translate(marginX, marginY);
        painter.scale(scaleX, scaleY);
        // Moves page i's slice of the laid-out document to the top of the sheet; the clip keeps
        // the next page's lines off it.
        painter.translate(0, -i * page.height());
        const QRectF area(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area;
        // Text is black whatever the palette says.
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    job->finish();
}

} // namespace lx::printing
