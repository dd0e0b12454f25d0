#pragma once

#include <QDate>
#include <QString>

// When a group's e-mail report is due, and how its report becomes the mail.
namespace Reports {

// The report settings of a group row ("pmaps").
struct TReportSchedule
{
    QString eMailAddress;
    int frequency = 0;
    int period = 0;     // 1 dagen, 2 weken, 3 maanden, 4 zondag ... 10 zaterdag
    QDate lastSent;     // invalid when never sent
};

// Whether the group's report goes out today. Periods of days, weeks and months need the interval
// passed and a pupil in the group; a weekday goes out on that day once (not twice on one day),
// and on any day once more than a week has passed for a group with pupils.
bool IsReportDue(const TReportSchedule &schedule, const QDate &today, bool groupHasPupils);

// Rich text of a report for the mail: only the control words ending in "none" ("\ulnone")
// become their "0" form; the text between them is left as it is.
QString RewriteNoneControlWords(const QString &rtf);

// The report's rich text as the HTML body of the mail (lines joined by CR LF), the difficult
// words' marker characters turned into a table.
QString MailHtmlFromRtf(const QString &rtf);

// "Rapportage Lexvane - groep " and the group's name on one line.
QString MailSubject(const QString &groupName);

} // namespace Reports
