#include "tests/fuzz/fuzzsupport.h"

#include "foundation/print/rtftohtml.h"
#include "foundation/print/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

// A document built from the input (the bytes 1 to 7 switch styles, size and paragraphs, the
// rest is text with its tabs and line breaks) written as rich text: plain 7-bit, balanced
// groups, and readable again by RtfToHtml.
LX_FUZZ_TARGET(rtfwriter)
{
    lx::fuzz::ensureApplication();
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    const QString input = lx::fuzz::text(data, size);
    QString run;
    auto flush = [&] {
        cursor.insertText(run, format);
        run.clear();
    };
    for (QChar c : input) {
        switch (c.unicode()) {
        case 1: flush(); format.setFontWeight(format.fontWeight() == QFont::Bold ? QFont::Normal : QFont::Bold); break;
        case 2: flush(); format.setFontItalic(!format.fontItalic()); break;
        case 3: flush(); format.setFontUnderline(!format.fontUnderline()); break;
        case 4: flush(); format.setFontStrikeOut(!format.fontStrikeOut()); break;
        case 5: flush(); format.setFontPointSize(6 + (run.size() + cursor.position()) % 30); break;
        case 6: flush(); cursor.insertBlock(); break;
        case 7: run += QChar(QChar::LineSeparator); break;
        default: run += c; break;
        }
    }
    flush();
    const QByteArray rtf = lx::printing::RtfText(document);
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        lx::fuzz::check(c > 0 && c < 0x7F, "rtfwriter: byte beyond 7-bit ASCII");
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}')
            lx::fuzz::check(--depth >= 0, "rtfwriter: group closed that was not open");
    }
    lx::fuzz::check(depth == 0, "rtfwriter: groups left open");
    QStringList lines;
    Zibrel::RtfToHtml(QString::fromLatin1(rtf), lines);
    return 0;
}
