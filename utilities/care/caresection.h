#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QTextEdit;

namespace lx::db {
class TTable;
}

namespace Care {

// What every section writes with: the report, the pupil shown (the care overview's pupils
// cursor, master of the sections' per-pupil tables), the care overview's folder and today.
struct TReportContext
{
    QTextEdit *report = nullptr;
    lx::db::TTable *pupils = nullptr;
    QString mainDir;
    QDate today;
};

// The number of most recent turns the header announces and the sections look at.
constexpr int TurnsLooked = 8;

// One product's section of the care overview. The frame is shared: the heading, the pupil's
// first name, and the line when the product has no settings row for him; a product whose data
// cannot be read gets a line saying so under its heading, and the other sections still follow.
class TCareSection
{
public:
    explicit TCareSection(const TReportContext &context);
    virtual ~TCareSection();
    TCareSection(const TCareSection &) = delete;
    TCareSection &operator=(const TCareSection &) = delete;

    // The create handler: opens the module's tables. A database that cannot be read is
    // reported by WriteSection, in the report.
    void Open();
    void WriteSection();

protected:
    virtual QString ProductName() const = 0;
    // Opens the module's tables (once); throws the engine's error when the database cannot be read.
    virtual void OpenTables() = 0;
    // The number of settings rows of the pupil shown.
    virtual int SettingsRowCount() = 0;
    virtual void WriteBody() = 0;

    // True (after writing the practising sentence) when another program holds the pupil's row.
    bool PupilIsPractising();

    void Append(const QString &text);
    void Line(const QString &text = {});
    void Italic(const QString &text);
    void ItalicLine(const QString &text);
    void BoldLine(const QString &text);
    void Tabs(const QList<int> &positions);

    TReportContext m_context;
    QString FirstName;
};

// "d-M-yyyy" split at "-": an invalid date when the text is not three numbers.
QDate ParseDashedDate(const QString &text);
// Whole days between the two dates, either direction.
qint64 DaysApart(const QDate &a, const QDate &b);
// Entries in two columns: entry I on the left, entry I + half on the right after a tab.
QStringList TwoColumns(QStringList entries);

} // namespace Care
