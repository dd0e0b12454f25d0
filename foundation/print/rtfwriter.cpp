/*
 * Serialises a QTextDocument to RTF bytes in two passes. A Writer first walks every fragment to
 * fill the font and colour tables, then write() emits those tables and each paragraph, switching
 * character attributes only where a run differs from the one before. The RunState kept in m_state
 * makes those switches minimal, so stateOf and switchTo must run in document order. Tab stops
 * stored in points as a block property become RTF stops here, and LayOutTabStops turns them into
 * device positions.
 */
#include "foundation/print/rtfwriter.h"

#include "platform/text/cp1252.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

using namespace Qt::StringLiterals;

namespace lx::printing {

namespace {

// A font-table entry. Two runs share an index only when both family and character set match.
struct FontEntry
{
    QString family;
    int charset = 0;
    bool operator==(const FontEntry &other) const = default;
};

// What a run of text looks like, as far as the writer keeps it.
struct RunState
{
    // Index into the font table. halfPoints is in RTF's \fs units, so 20 means 10 pt.
    int font = 0;
    int halfPoints = 20;
    int color = 0; // 0: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// Takes the first family the format names and falls back to the document's default font when the
// property is absent or its first entry is empty.
QString familyOf(const QTextCharFormat &format, const QTextDocument &document)
{
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            return families.first();
    }
    return document.defaultFont().family();
}

// Size in rounded half points, so 10.5 pt gives 21. A missing or non-positive size falls back to
// the document default, then to 10 pt (20).
int halfPointsOf(const QTextCharFormat &format, const QTextDocument &document)
{
    double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0;
    if (points <= 0)
        points = document.defaultFont().pointSizeF();
    if (points <= 0)
        points = 10;
    return qRound(points * 2);
}

class Writer
{
public:
    explicit Writer(const QTextDocument &document)
        : m_document(document)
    {
        // Entry 0 is the default family with charset 0, matching \deff0 and the \f0 the body
        // starts with, so runs in that font reuse index 0.
        m_fonts.push_back({familyOf(QTextCharFormat(), document), 0});
        // Filling the tables before write() lets the header list every font and colour before the
        // body refers to them.
        collectTables();
    }

    QByteArray write()
    {
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl";
        for (std::size_t i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(qsizetype(i)) + "\\fnil\\fcharset"
                   + QByteArray::number(m_fonts[i].charset) + ' ' + escaped(m_fonts[i].family) + ";}";
        }
        out += "}\n";
        // With no colours the table is left out, and every run keeps index 0, the automatic
        // colour.
        if (!m_colors.empty()) {
            // The empty first entry is index 0 (automatic), so the first collected colour is \cf1,
            // matching colorIndex's i + 1.
            out += "{\\colortbl ;";
            for (const QColor &color : m_colors) {
                out += "\\red" + QByteArray::number(color.red()) + "\\green"
                       + QByteArray::number(color.green()) + "\\blue"
                       + QByteArray::number(color.blue()) + ';';
            }
            out += "}\n";
        }
        out += "\\viewkind4\\uc1";
        // m_state starts at the document default, so the first run emits only what differs from
        // it.
        m_state.halfPoints = halfPointsOf(QTextCharFormat(), m_document);
        out += "\\f0\\fs" + QByteArray::number(m_state.halfPoints);
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            out += "\\pard";
            const QList<int> tabs = block.blockFormat().property(TabStopsInPoints).value<QList<int>>();
            for (int points : tabs)
                out += "\\tx" + QByteArray::number(points * 20);
            // The space ends the last control word so that the paragraph text is not read as part
            // of it.
            out += ' ';
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                out += switchTo(stateOf(fragment.charFormat()));
                out += escaped(fragment.text());
            }
            // The paragraph mark carries the format the line end was typed with, so a
            // styled line ends its style before its mark ("\\b0\\par").
            if (block.next().isValid()) {
                out += switchTo(stateOf(block.next().charFormat()));
                out += "\\par\n";
            }
        }
        out += "\n}\n";
        return out;
    }

private:
    void collectTables()
    {
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                fontIndex(format);
                colorIndex(format);
            }
        }
    }

    // Linear lookup by equality. A new family and charset pair is appended and takes the next
    // index, so indices stay in first-seen order.
    int fontIndex(const QTextCharFormat &format)
    {
        const FontEntry entry{familyOf(format, m_document), format.property(CharacterSet).toInt()};
        for (std::size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i] == entry)
                return int(i);
        }
        m_fonts.push_back(entry);
        return int(m_fonts.size() - 1);
    }

    // Returns 0 for a run without an explicit foreground and a 1-based index otherwise. Colours
    // are compared by rgb(), which ignores alpha.
    int colorIndex(const QTextCharFormat &format)
    {
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            return 0;
        const QColor color = format.foreground().color();
        for (std::size_t i = 0; i < m_colors.size(); ++i) {
            if (m_colors[i].rgb() == color.rgb())
                return int(i + 1);
        }
        m_colors.push_back(color);
        return int(m_colors.size());
    }

    RunState stateOf(const QTextCharFormat &format)
    {
        RunState state;
        state.font = fontIndex(format);
        state.halfPoints = halfPointsOf(format, m_document);
        state.color = colorIndex(format);
        // Bold means any weight from DemiBold upward.
        state.bold = format.fontWeight() >= QFont::DemiBold;
        state.italic = format.fontItalic();
        state.underline = format.fontUnderline();
        state.strike = format.fontStrikeOut();
        return state;
    }

    // Emits only the attributes that differ from m_state, then records wanted as current. Going
    // from bold 10 pt to plain 12 pt gives "\b0\fs24 ". When nothing changed, no bytes are added,
    // so adjacent runs join directly.
    QByteArray switchTo(const RunState &wanted)
    {
        QByteArray out;
        auto toggle = [&out](bool now, bool then, const char *on, const char *off) {
            if (now != then)
                out += then ? on : off;
        };
        toggle(m_state.bold, wanted.bold, "\\b", "\\b0");
        toggle(m_state.italic, wanted.italic, "\\i", "\\i0");
        toggle(m_state.underline, wanted.underline, "\\ul", "\\ulnone");
        toggle(m_state.strike, wanted.strike, "\\strike", "\\strike0");
        if (m_state.font != wanted.font)
            out += "\\f" + QByteArray::number(wanted.font);
        if (m_state.halfPoints != wanted.halfPoints)
            out += "\\fs" + QByteArray::number(wanted.halfPoints);
        if (m_state.color != wanted.color)
            out += "\\cf" + QByteArray::number(wanted.color);
        m_state = wanted;
        if (!out.isEmpty())
            out += ' ';
        return out;
    }

    // Writes one byte as RTF's \'hh escape with lowercase digits, so 0xE9 gives \'e9.
    static QByteArray hexEscape(unsigned char byte)
    {
        static const char digits[] = "0123456789abcdef";
        QByteArray out = "\\'";
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        return out;
    }

    static QByteArray escaped(const QString &text)
    {
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const char16_t code = c.unicode();
            if (code == u'\\' || code == u'{' || code == u'}') {
                out += '\\';
                out += char(code);
            } else if (code == u'\t') {
                out += "\\tab ";
            } else if (code == QChar::LineSeparator) {
                out += "\\line ";
            } else if (code < 0x20 || code == 0x7F) {
                out += hexEscape(static_cast<unsigned char>(code));
            } else if (code < 0x7F) {
                out += char(code);
            } else if (lx::cp1252::canEncode(QString(c))) {
                out += hexEscape(static_cast<unsigned char>(lx::cp1252::encode(QString(c)).at(0)));
            } else {
                // Beyond Windows-1252: Unicode with "?" for readers that lack it.
                out += "\\u" + QByteArray::number(static_cast<qint16>(code)) + '?';
            }
        }
        return out;
    }

    const QTextDocument &m_document;
    std::vector<FontEntry> m_fonts;
    std::vector<QColor> m_colors;
    RunState m_state;
};

} // namespace

QByteArray RtfText(const QTextDocument &document)
{
    return Writer(document).write();
}

// Rebuilds the pixel tab positions from the stored point values, so at 96 dpi a 160 pt stop lands
// at 213.33. Blocks without the property keep their tab positions.
void LayOutTabStops(QTextDocument &document, double dpi)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(TabStopsInPoints))
            continue;
        QList<QTextOption::Tab> tabs;
        for (int points : format.property(TabStopsInPoints).value<QList<int>>())
            tabs.append(QTextOption::Tab(points * dpi / 72.0, QTextOption::LeftTab));
        format.setTabPositions(tabs);
        // The format is applied through a cursor because a QTextBlock's format cannot be set
        // directly.
        QTextCursor(block).setBlockFormat(format);
    }
}

} // namespace lx::printing
