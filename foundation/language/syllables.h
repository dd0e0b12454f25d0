#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace lx::db {
class TSession;
}

// Splits a Dutch word into syllables, written as the word with "-" at each boundary
// ("kin-de-ren"). Stored splits of the table SYLLABLE ("syllable.dat": TextStr, the word without
// "-", and InSyllables, its split) come first, so teachers can record the words the rule gets
// wrong; every other word goes through the consonant-run rule.
//
// The stored splits are read into memory when the table is opened (and again by Refresh, which
// the syllable editors call after they have changed the table).
class TSyllables
{
public:
    TSyllables();
    ~TSyllables();
    TSyllables(const TSyllables &) = delete;
    TSyllables &operator=(const TSyllables &) = delete;

    // The word with "-" at its boundaries; "" while the table is not open.
    QString Split(const QString &word);
    // The number of "-" in Split(word) plus 1; 1 for every word while the table is not open.
    int GetSyllableCount(const QString &word);

    // A full path of "syllable.dat": when the file exists the table is read from it, otherwise
    // nothing changes. Throws lx::db::EDBEngineError when the file cannot be read as a table.
    void SetTableName(const QString &path);
    const QString &TableName() const { return m_tableName; }
    // A database name on the server: the table "syllable.dat" of that database is read, in the
    // session given (the program's own session by default). Throws lx::db::EDBEngineError.
    void SetDatabaseName(const QString &name);
    void SetDatabaseName(const QString &name, lx::db::TSession &session);
    const QString &DatabaseName() const { return m_databaseName; }

    bool Active() const { return m_active; }
    void Close();
    // Reads the table again from where it was last read.
    void Refresh();

    // Where the table was read from, for the windows that edit it: the database alias of its
    // file or server database, in TableSession(); no session while no table was found.
    static const QString &TableAlias();
    static const QString &TableFileName();
    lx::db::TSession *TableSession() const { return m_session; }

    // Opens on splits already read (word without "-" -> split).
    void OpenWith(QHash<QString, QString> storedSplits);

    // The consonant-run rule alone. lastPointer receives the rule's final 1-based position.
    static QString SplitByRule(QStringView word, int *lastPointer = nullptr);

    // The longest word the table can hold whole (the size of TextStr).
    static constexpr int MaxStoredWordLength = 30;

    bool ClearWord = true;   // Split removes every "-" from the word first
    bool Found = false;      // the last Split came from the table
    int LetterPointer = 0;   // the rule's working position (1-based) after the last Split

private:
    void LoadLocal(const QString &path);
    void LoadRemote(const QString &name, lx::db::TSession &session);

    QString m_tableName;
    QString m_databaseName;
    lx::db::TSession *m_session = nullptr;
    bool m_active = false;
    QHash<QString, QString> m_stored;
};

// The one TSyllables of the program. It exists (closed) until SetUpSyllables points it at a table.
TSyllables &Syllables();

// Where the programs of an installation find the syllable table: the product's
// "data/syllable.dat" when that exists, else the central register's; in remote mode (dbsrvr.ini
// [setup] database=remote) the product's or the central register's server database, by the same
// test on the local file.
struct TSyllableTablePlace
{
    bool remote = false;
    bool product = false;   // the product's table, else the central register's
    QString file;           // the table's file, when not remote
    QString remoteDatabase; // the server database, when remote
};
TSyllableTablePlace SyllableTablePlace(const QString &mainDir);

// Creates a new Syllables and points it at the table of SyllableTablePlace.
void SetUpSyllables();
void SetUpSyllables(const QString &mainDir, lx::db::TSession &session);
// The homework-stick program's set-up: local files only, dbsrvr.ini is not read.
void SetUpHomeSyllables();
void SetUpHomeSyllables(const QString &mainDir);
