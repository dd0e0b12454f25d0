/*
 * Decides whether a group's mail report is due, and turns the report's RTF into the mail's HTML
 * body and subject. MailHtmlFromRtf normalises control words and line ends, runs RtfToHtml, wraps
 * the lines in html and font tags, and finally turns the converter's [$hh] markers into table
 * tags.
 */
#include "foundation/reports/duereports.h"

#include "foundation/print/rtftohtml.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace Reports {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

const QString FontTag = u"<font face=\"Arial\" size=\"2\">"_s;

} // namespace

bool IsReportDue(const TReportSchedule &schedule, const QDate &today, bool groupHasPupils)
{
    if (schedule.frequency <= 0 || schedule.eMailAddress.trimmed().isEmpty())
        return false;
    // Counts the distance in days in either direction. A report never sent counts as 3650 days
    // old, so any interval has passed.
    const qint64 days = schedule.lastSent.isValid() ? std::llabs(schedule.lastSent.daysTo(today)) : 3650;
    switch (schedule.period) {
    case 1:
    case 2:
    case 3: {
        static constexpr int unitDays[] = {1, 7, 30};
        // For example, frequency 2 with period 2 (weeks) needs 14 days since the last mail.
        const qint64 limit = qint64(schedule.frequency) * unitDays[schedule.period - 1];
        return days >= limit && groupHasPupils;
    }
    default: {
        // Sunday = 4 ... Saturday = 10; Qt counts Monday = 1 ... Sunday = 7.
        const int sundayFirst = today.dayOfWeek() % 7 + 1;
        // The days > 0 test stops a second mail on the same day. This case does not require
        // pupils.
        if (sundayFirst == schedule.period - 3 && days > 0)
            return true;
        return days > 7 && groupHasPupils;
    }
    }
}

QString RewriteNoneControlWords(const QString &rtf)
{
    QString out;
    out.reserve(rtf.size());
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    while (i < n) {
        const QChar c = rtf[i];
        if (c != u'\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && !isAsciiLetter(rtf[i + 1])) {
            // A control symbol ("\\", "\{", "\'e9"): copied as it stands.
            out += rtf.sliced(i, 2);
            i += 2;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isAsciiLetter(rtf[end]))
            ++end;
        QString word = rtf.sliced(i, end - i);
        if (word.size() > 5 && word.endsWith(u"none"_s))
            word = word.chopped(4) + u'0';
        out += word;
        i = end;
    }
    return out;
}

QString MailHtmlFromRtf(const QString &rtf)
{
    // The converter breaks lines where the text has a carriage return, as the rich-text files of
    // old had after every paragraph; ours end their lines with LF alone.
    QString source = RewriteNoneControlWords(rtf);
    source.replace(u"\r\n"_s, u"\n"_s);
    // Collapsing CR LF to LF first keeps existing pairs from turning into CR CR LF.
    source.replace(u'\n', u"\r\n"_s);
    QStringList lines;
    Zibrel::RtfToHtml(source, lines);
    lines.prepend(FontTag);
    lines.prepend(u"<html>"_s);
    lines.append(u"</html>"_s);
    QString text = lines.join(u"\r\n"_s);
    text.replace(u"[$02]"_s, u"<table>"_s);
    text.replace(u"[$03]"_s, u"</table>"_s);
    text.replace(u"[$0E]"_s, u"<td>"_s + FontTag);
    text.replace(u"[$0F]"_s, u"</td>"_s);
    text.replace(u"[$05]"_s, u"<tr>"_s);
    text.replace(u"[$06]"_s, u"</tr>"_s);
    return text;
}

QString MailSubject(const QString &groupName)
{
    QString name = groupName;
    // Runs of CR, LF and tab become one space, so the subject stays on one header line.
    name.replace(QRegularExpression(u"[\\r\\n\\t]+"_s), u" "_s);
    return u"Rapportage Lexvane - groep "_s + name.trimmed();
}

} // namespace Reports
