#pragma once

#include <QString>
#include <QStringList>

namespace Zibrel {

// Turns rich text (as the report builder writes it) into the small HTML of the groups' e-mail
// reports: one list line per paragraph, "<br>" for a carriage return and "\line", a blank for
// "\tab", <B>, <I>, <U>, <SUP> and <SUB> for the styles (always properly nested), HTML entities for accented letters; font and colour tables are
// skipped. An escaped control character (the report's table markers) stays as the marker
// "[$hh]" for the caller to replace. The text itself is escaped for HTML, and every tag that is
// opened is closed again. Clears the list, fills it and returns its text (each line followed
// by CR LF).
QString RtfToHtml(const QString &rtf, QStringList &lines);

} // namespace Zibrel
