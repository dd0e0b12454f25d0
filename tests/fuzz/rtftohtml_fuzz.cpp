#include "tests/fuzz/fuzzsupport.h"

#include "foundation/print/rtftohtml.h"

#include <QRegularExpression>

#include <vector>

namespace {

// The style tags of the output nest and are all closed; nothing else looks like a tag.
bool TagsNest(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z]+)>"));
    std::vector<QString> open;
    for (const QRegularExpressionMatch &match : tag.globalMatch(html)) {
        const QString name = match.captured(2);
        if (name == QStringLiteral("br"))
            continue;
        if (match.captured(1).isEmpty()) {
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name)
                return false;
            open.pop_back();
        }
    }
    return open.empty();
}

} // namespace

// Rich text from a report or from anywhere: HTML whose tags nest, text never becomes markup.
LX_FUZZ_TARGET(rtftohtml)
{
    QStringList lines;
    const QString html = Zibrel::RtfToHtml(lx::fuzz::text(data, size), lines);
    lx::fuzz::check(TagsNest(lines.join(QString())), "rtftohtml: tags do not nest");
    QString stripped = lines.join(QString());
    static const QRegularExpression known(QStringLiteral("</?(B|I|U|SUP|SUB)>|<br>"));
    stripped.remove(known);
    lx::fuzz::check(!stripped.contains(u'<') && !stripped.contains(u'>'), "rtftohtml: text became markup");
    lx::fuzz::check(html.size() >= stripped.size(), "rtftohtml: lines and text differ");
    return 0;
}
