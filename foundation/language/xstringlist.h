#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Error of a record string list; the text is the Dutch message for the user.
class EXStringListError : public std::runtime_error
{
public:
    explicit EXStringListError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// A string list used as a small table: each line a record of field values each closed by "|",
// named by a schema such as "ErrorCount|WordStr|Date|AnswerStr|CAangeboden|", walked with a
// record pointer RP (0-based) and the end and begin flags Eof/Bof (EOF itself is a C macro).
class TXStringList : public QStringList
{
public:
    explicit TXStringList(const QString &schema = {});

    void SetSchema(const QString &s);
    const QString &Schema() const { return m_schema; }
    const QString &SeparatorStr() const { return m_separator; }
    void Assign(const TXStringList &source);

    // Lines joined with CR LF, each ended by one (as the memo fields hold them); setting splits on
    // CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString &text);

    void First();
    void Last();
    void Next();
    void Previous();
    void CheckRP();
    int RecordCount() const { return int(size()); }

    int GetFieldIndex(const QString &name) const;
    QString GetValueAsString(const QString &name);
    int GetValueAsInteger(const QString &name);
    void SetValueByName(const QString &name, const QString &value);
    void SetValueByName(const QString &name, int value);
    void IncValueByName(const QString &name, int delta);
    void AddRecord();
    void DeleteCurrent();
    bool Locate(const QString &name, const QString &value);
    // Ascending on the whole-number value of the field (a value that is no number counts as 0);
    // not stable. A field name not in the schema does nothing.
    void SortList(const QString &name);

    // A value as it can be stored in a field: "|" and line ends would break the record apart and
    // a leading double quote would join it with the next field, so they are replaced.
    static QString SafeValue(const QString &value);

    int RP = 0;
    bool Eof = true;
    bool Bof = true;

private:
    int FieldIndexForAccess(const QString &name);
    void QuickSort(std::vector<int> &keys, int l, int r);

    QString m_schema;
    QString m_separator;
    QString m_safe;
};
