/*
 * Holds the shared frame of one product's section in the care overview. Open tries the tables
 * early and ignores an engine error, and WriteSection tries them again. WriteSection writes the
 * heading in 12 pt Arial, then switches to 10 pt and takes the first name from the pupils cursor.
 * It then either hands over to the subclass's WriteBody or writes one line saying no level is set.
 * The text helpers write into the shared report, and the free functions parse dates and lay lists
 * out in two columns.
 */
#include "utilities/care/caresection.h"

#include "foundation/print/xrtf.h"
#include "platform/db/table.h"
#include "platform/ui/hourglass.h"

#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace Care {

TCareSection::TCareSection(const TReportContext &context)
    : m_context(context)
{
}

TCareSection::~TCareSection() = default;

void TCareSection::Open()
{
    try {
        OpenTables();
    } catch (const lx::db::EDBEngineError &) {
        // Tried again, and reported, when the section is written.
    }
}

void TCareSection::WriteSection()
{
    lx::ui::Hourglass hourglass;
    xrtf::SetFont(m_context.report, u"Arial"_s, 12, 0, 0);
    BoldLine(ProductName());
    xrtf::SetFont(m_context.report, u"Arial"_s, 10, 0, 0);
    // Read again on every call, so each pupil written gets his own name.
    FirstName = m_context.pupils->FieldByName(u"FirstName"_s).AsString();
    try {
        OpenTables();
        // Only exactly one row leads to the body: zero rows and two or more rows both give the "no
        // level" line.
        if (SettingsRowCount() == 1)
            WriteBody();
        else
            Line(u"Er is in %1 nog geen niveau ingesteld voor %2."_s.arg(ProductName(), FirstName));
    } catch (const lx::db::EDBEngineError &e) {
        // One product that cannot be read does not take the other sections with it.
        Line();
        Line(u"De gegevens van %1 kunnen niet worden gelezen: %2"_s.arg(ProductName(), e.Message()));
    }
    Line();
}

bool TCareSection::PupilIsPractising()
{
    if (!m_context.pupils->IsRecordLocked())
        return false;
    Append(FirstName + u" is op het ogenblik aan het oefenen."_s);
    return true;
}

void TCareSection::Append(const QString &text) { xrtf::AppendText(m_context.report, text); }
void TCareSection::Line(const QString &text) { xrtf::AppendLine(m_context.report, text); }
void TCareSection::Italic(const QString &text) { xrtf::AppendStyled(m_context.report, text, lx::printing::fsItalic); }
void TCareSection::ItalicLine(const QString &text)
{
    xrtf::AppendStyledLine(m_context.report, text, lx::printing::fsItalic);
}
void TCareSection::BoldLine(const QString &text) { xrtf::AppendStyledLine(m_context.report, text, lx::printing::fsBold); }
void TCareSection::Tabs(const QList<int> &positions) { xrtf::SetTabs(m_context.report, positions); }

QDate ParseDashedDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'-');
    if (parts.size() != 3)
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts.at(0).toInt(&okDay);
    const int month = parts.at(1).toInt(&okMonth);
    const int year = parts.at(2).toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    // The numbers are not range-checked here; day 31 of month 2 gives an invalid QDate, which
    // callers test with isValid.
    return QDate(year, month, day);
}

qint64 DaysApart(const QDate &a, const QDate &b)
{
    return std::abs(a.daysTo(b));
}

QStringList TwoColumns(QStringList entries)
{
    // An odd count gets an empty entry, so every left entry has a right partner. For example, 5
    // entries become 6 and half is 3, giving the pairs (e0, e3), (e1, e4) and (e2, empty).
    if (entries.size() % 2 == 1)
        entries << QString();
    const int half = int(entries.size()) / 2;
    QStringList lines;
    for (int i = 0; i < half; ++i)
        lines << entries.at(i) << u'\t' + entries.at(i + half);
    return lines;
}

} // namespace Care
