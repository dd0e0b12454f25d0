#pragma once

#include <QByteArray>
#include <QList>

class QTextDocument;
class QTextEdit;

namespace lx::printing {

// Properties that a report keeps in its document beyond what Qt lays out: the tab stops of a
// paragraph in points, and the character set of a run.
enum RtfProperty {
    TabStopsInPoints = 0x100100, // QTextFormat::UserProperty + 0x100
    CharacterSet,
};

// The document as rich text (RTF) that word processors open and RtfToHtml reads: Windows-1252
// with escapes, one paragraph per line. Fonts, sizes, colours, bold, italic, underline,
// strike-out and tab stops are kept.
QByteArray RtfText(const QTextDocument &document);

// Lays the paragraphs' tab stops out for a device of this resolution.
void LayOutTabStops(QTextDocument &document, double dpi);

} // namespace lx::printing
