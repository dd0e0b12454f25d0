#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lx::db {

// Field types of the engine. String(n) cuts text to n characters on store; Smallint is 16-bit,
// Integer 32-bit; AutoInc is an Integer the table fills on insert; Memo is text of any length;
// Blob and Graphic are bytes.
enum class TFieldType { String, Smallint, Integer, AutoInc, Boolean, Float, Date, Time, DateTime, Memo, Blob, Graphic };

struct TFieldDef
{
    QString name;
    TFieldType type = TFieldType::Integer;
    int size = 0;          // characters, String only
    bool required = false; // a post with this field empty fails (ErrorCodes::RequiredField)
    QVariant defaultValue; // given to new rows; invalid = no default (empty)
};

// A named index. The primary index has an empty name and is the table's default order.
// Fields of an index are stored never empty (0, "" instead), so every order is total; rows
// with equal keys keep the order in which they were added.
struct TIndexDef
{
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TTableDef
{
    QString name; // as the programs name it: "Results", "NEXTNO.DAT", "log.dat"
    QList<TFieldDef> fields;
    QList<TIndexDef> indexes;

    const TFieldDef *field(const QString &fieldName) const; // ignores case
};

// "NEXTNO.DAT" -> "nextno", "Results" -> "results": the SQL name of a table and, with ".dat",
// its file name in a local folder.
QString baseTableName(const QString &tableName);

QString fieldTypeName(TFieldType type); // "String", "Integer", ... for messages

} // namespace lx::db
