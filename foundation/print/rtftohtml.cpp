/*
 * Turns RTF text into lines of HTML. Scanner reads the source once, character by character: braces
 * push and pop the style bits of a group, and control words change styles, add breaks or
 * characters, or skip the font and colour tables. All other characters are escaped into the
 * current line. Styles are kept as a bit set, and the tags written so far are kept in order so
 * that switchTo can close and reopen them and they always nest. Each "\par" moves the line into
 * the caller's list, and RtfToHtml joins the lines with CR LF.
 */
#include "foundation/print/rtftohtml.h"

#include "platform/text/cp1252.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace Zibrel {

namespace {

enum Attribute : unsigned {
    Bold = 1u << 3,
    Italic = 1u << 4,
    Superscript = 1u << 6,
    Subscript = 1u << 7,
    Underline = 1u << 10,
};

struct TagPair
{
    Attribute attribute;
    QString open;
    QString close;
};

// The order in which open styles are closed.
const std::vector<TagPair> &tagPairs()
{
    // Styles newly switched on are opened in this list's order; m_open points into this single
    // static list and finds pairs by address.
    static const std::vector<TagPair> pairs = {
        {Bold, u"<B>"_s, u"</B>"_s},
        {Underline, u"<U>"_s, u"</U>"_s},
        {Italic, u"<I>"_s, u"</I>"_s},
        {Superscript, u"<SUP>"_s, u"</SUP>"_s},
        {Subscript, u"<SUB>"_s, u"</SUB>"_s},
    };
    return pairs;
}

QString accentEntity(int code)
{
    // Codes with no entry give an empty string, and escapedByte then decodes the byte instead.
    switch (code) {
    case 0xE6: return u"&aelig;"_s;
    case 0xC6: return u"&AElig;"_s;
    case 0xF8: return u"&oslash;"_s;
    case 0xD8: return u"&Oslash;"_s;
    case 0xE5: return u"&aring;"_s;
    case 0xC5: return u"&Aring;"_s;
    case 0xE9: return u"&eacute;"_s;
    case 0xC9: return u"&Eacute;"_s;
    case 0xFC: return u"&uuml;"_s;
    case 0xDC: return u"&Uuml;"_s;
    case 0xE4: return u"&auml;"_s;
    case 0xC4: return u"&Auml;"_s;
    case 0xEF: return u"&iuml;"_s;
    case 0xCF: return u"&Iuml;"_s;
    case 0xEB: return u"&euml;"_s;
    case 0xCB: return u"&Euml;"_s;
    case 0xE2: return u"&acirc;"_s;
    case 0xC2: return u"&Acirc;"_s;
    case 0xEA: return u"&ecirc;"_s;
    case 0xCA: return u"&Ecirc;"_s;
    case 0xEE: return u"&icirc;"_s;
    case 0xCE: return u"&Icirc;"_s;
    case 0xE3: return u"&atilde;"_s;
    case 0xC3: return u"&Atilde;"_s;
    case 0xF1: return u"&ntilde;"_s;
    case 0xD1: return u"&Ntilde;"_s;
    case 0xE8: return u"&egrave;"_s;
    case 0xC8: return u"&Egrave;"_s;
    default: return {};
    }
}

QString numericEntity(char32_t codePoint)
{
    // Decimal reference: U+00E9 gives "&#233;".
    return u"&#%1;"_s.arg(static_cast<uint>(codePoint));
}

// Text from pupils and teachers never becomes markup.
QString escapedCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'<': return u"&lt;"_s;
    case u'>': return u"&gt;"_s;
    case u'&': return u"&amp;"_s;
    case u'"': return u"&quot;"_s;
    default:
        break;
    }
    // Anything beyond ASCII becomes a numeric reference; control characters below 0x20 pass
    // unchanged.
    if (c.unicode() > 0x7E)
        return numericEntity(c.unicode());
    return QString(c);
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    const char16_t upper = c.toUpper().unicode();
    if (upper >= u'A' && upper <= u'F')
        return upper - u'A' + 10;
    return -1;
}

class Scanner
{
public:
    Scanner(const QString &source, QStringList &lines)
        : m_text(source)
        , m_lines(lines)
    {}

    void run()
    {
        const qsizetype count = m_text.size();
        while (m_pos < count) {
            const QChar c = m_text[m_pos];
            // Line breaks in the source: LF is dropped and CR becomes a break within the same HTML
            // line.
            if (c == u'\n') {
                ++m_pos;
            } else if (c == u'\r') {
                m_line += u"<br>"_s;
                ++m_pos;
            } else if (c == u'{') {
                // Each group remembers the styles in force at its start, and its "}" brings them
                // back.
                m_stack.push_back(m_attributes);
                ++m_pos;
            } else if (c == u'}') {
                closeGroup();
                ++m_pos;
            } else if (c == u'\\') {
                controlWord();
            } else {
                m_line += escapedCharacter(c);
                ++m_pos;
            }
        }
        // All tags are closed at the end, and the last line is kept even when it is empty.
        switchTo(0);
        m_lines.append(m_line);
    }

private:
    // Writes the tags that take the open styles to the wanted ones. Tags close in the reverse
    // order of opening: a style that ends under a later one closes that one first and opens it
    // again after ("<B>a<U>b</U></B><U>c</U>"), so the tags always nest.
    void switchTo(unsigned wanted)
    {
        // Open tags stay from the bottom up for as long as each is still wanted; the first
        // unwanted one and every tag above it are closed.
        qsizetype keep = 0;
        while (keep < qsizetype(m_open.size()) && (wanted & m_open[keep]->attribute))
            ++keep;
        std::vector<const TagPair *> reopen;
        while (qsizetype(m_open.size()) > keep) {
            const TagPair *pair = m_open.back();
            m_open.pop_back();
            m_line += pair->close;
            if (wanted & pair->attribute)
                reopen.insert(reopen.begin(), pair);
        }
        // With <B><U> open and only underline wanted, nothing is kept: "</U></B>" is written and U
        // is reopened, giving "</U></B><U>".
        for (const TagPair *pair : reopen)
            open(*pair);
        // Styles that are wanted but not yet open follow, in tagPairs order.
        for (const TagPair &pair : tagPairs()) {
            if ((wanted & pair.attribute)
                && std::none_of(m_open.begin(), m_open.end(), [&](const TagPair *p) { return p == &pair; }))
                open(pair);
        }
        m_attributes = wanted;
    }

    void open(const TagPair &pair)
    {
        m_line += pair.open;
        m_open.push_back(&pair);
    }

    void setAttribute(Attribute attribute, bool on)
    {
        switchTo(on ? (m_attributes | attribute) : (m_attributes & ~unsigned(attribute)));
    }

    // A "}" without its "{" changes nothing.
    void closeGroup()
    {
        if (m_stack.empty())
            return;
        const unsigned outer = m_stack.back();
        m_stack.pop_back();
        switchTo(outer);
    }

    void escapedByte(int code)
    {
        const QString entity = accentEntity(code);
        // A named entity wins; a control code shows as "[$" plus two upper-case hex digits (9
        // gives "[$09]"); any other byte is decoded to one character and escaped.
        if (!entity.isEmpty())
            m_line += entity;
        else if (code < 0x20 || code == 0x7F)
            m_line += u"[$%1]"_s.arg(code, 2, 16, QChar(u'0')).toUpper();
        else
            m_line += escapedCharacter(lx::cp1252::decode(QByteArray(1, char(code))).at(0));
    }

    // "\'hh" at m_pos; a damaged code is dropped.
    void hexEscape()
    {
        // Skips the backslash and the quote. With fewer than two hex digits the digits read are
        // lost and the next character is read as text: "\'4g" drops the 4 and keeps g.
        m_pos += 2;
        int code = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_text.size()) {
            const int value = hexValue(m_text[m_pos]);
            if (value < 0)
                break;
            code = code * 16 + value;
            ++digits;
            ++m_pos;
        }
        if (digits == 2)
            escapedByte(code);
    }

    // Skips the group the scanner is in, nested groups included, up to its "}".
    void skipGroup()
    {
        // Depth 1 stands for the "{" before the table word, which run already pushed.
        int depth = 1;
        while (m_pos < m_text.size() && depth > 0) {
            const QChar c = m_text[m_pos];
            // A backslash skips the character after it, so escaped braces do not change the depth.
            if (c == u'\\')
                m_pos += 2;
            else {
                if (c == u'{')
                    ++depth;
                else if (c == u'}')
                    --depth;
                ++m_pos;
            }
        }
        // Closing pops the styles that the brace pushed; if the text ends first, nothing is
        // popped.
        if (depth == 0)
            closeGroup();
    }

    void unicodeCharacter(char16_t value)
    {
        // A high surrogate waits for its low half, and the pair becomes one numeric reference for
        // the full code point.
        if (QChar::isHighSurrogate(value)) {
            m_highSurrogate = value;
            return;
        }
        if (QChar::isLowSurrogate(value)) {
            if (m_highSurrogate)
                m_line += numericEntity(QChar::surrogateToUcs4(m_highSurrogate, value));
        } else if (value > 0) {
            m_line += escapedCharacter(QChar(value));
        }
        // Any other character clears the waiting half, so a high surrogate without a low one is
        // lost, as are a lone low half and the value 0.
        m_highSurrogate = 0;
    }

    // After "\uN" the next character is the stand-in for readers without Unicode.
    void skipStandIn()
    {
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        if (c == u'\\' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'')
            m_pos += 4;
        else if (c != u'\\' && c != u'{' && c != u'}')
            ++m_pos;
    }

    void controlWord()
    {
        const qsizetype count = m_text.size();
        if (m_pos + 1 >= count) {
            ++m_pos;
            return;
        }
        const QChar next = m_text[m_pos + 1];
        if (next == u'\'') {
            hexEscape();
            return;
        }
        if (next == u'\\' || next == u'{' || next == u'}') {
            m_line += escapedCharacter(next);
            m_pos += 2;
            return;
        }
        if (next == u'*') {
            m_line += u"[$]"_s;
            m_pos += 2;
            return;
        }
        if (!isAsciiLetter(next)) {
            m_pos += 2; // another control symbol: nothing to show
            return;
        }
        qsizetype end = m_pos + 1;
        while (end < count && isAsciiLetter(m_text[end]))
            ++end;
        const QString name = m_text.sliced(m_pos + 1, end - m_pos - 1).toUpper();
        const qsizetype parameterStart = end;
        // The parameter is an optional minus and digits; one space after it is the delimiter and
        // is consumed: "\b0 x" gives name B and parameter "0", and reading resumes at x.
        if (end < count && m_text[end] == u'-')
            ++end;
        while (end < count && isDigit(m_text[end]))
            ++end;
        const QStringView parameter = QStringView(m_text).sliced(parameterStart, end - parameterStart);
        if (end < count && m_text[end] == u' ')
            ++end;
        m_pos = end;
        apply(name, parameter);
    }

    void apply(const QString &name, QStringView parameter)
    {
        // A parameter of 0 switches a style off ("\b0"); without one, or with another
        // number, the style is on.
        const bool on = parameter.isEmpty() || parameter.toInt() != 0;
        // Names are upper case here because controlWord upper-cases them, so "\B" and "\b" act
        // alike; words not listed are ignored.
        if (name == u"PAR") {
            m_lines.append(m_line);
            m_line.clear();
        } else if (name == u"TAB") {
            m_line += u' ';
        } else if (name == u"LINE") {
            m_line += u"<br>"_s;
        } else if (name == u"B") {
            setAttribute(Bold, on);
        } else if (name == u"I") {
            setAttribute(Italic, on);
        } else if (name == u"UL") {
            setAttribute(Underline, on);
        } else if (name == u"ULNONE") {
            setAttribute(Underline, false);
        } else if (name == u"UP") {
            setAttribute(Superscript, on);
        } else if (name == u"DN") {
            setAttribute(Subscript, on);
        } else if (name == u"PLAIN") {
            switchTo(0);
        } else if (name == u"FONTTBL" || name == u"COLORTBL") {
            // The rest of the table's group, nested groups included, produces no output.
            skipGroup();
        } else if (name == u"U" && !parameter.isEmpty()) {
            // Negative values count as signed 16-bit: -10179 + 65536 = 55357, a high surrogate.
            int value = parameter.toInt();
            if (value < 0)
                value += 65536;
            unicodeCharacter(char16_t(value));
            skipStandIn();
        }
    }

    // A reference to the source, so a Scanner must not outlive the string it reads.
    const QString &m_text;
    QStringList &m_lines;
    qsizetype m_pos = 0;
    QString m_line;
    // Style bits in force now; m_stack holds those of each enclosing group.
    unsigned m_attributes = 0;
    std::vector<unsigned> m_stack;
    std::vector<const TagPair *> m_open; // in the order written
    // High half of a surrogate pair waiting for its low half, or 0 when none is waiting.
    char16_t m_highSurrogate = 0;
};

} // namespace

QString RtfToHtml(const QString &rtf, QStringList &lines)
{
    // Lines from an earlier call are dropped first. Each line gets CR LF, the last one too, so an
    // empty source yields one empty line and "\r\n".
    lines.clear();
    Scanner(rtf, lines).run();
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

} // namespace Zibrel
