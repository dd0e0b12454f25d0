#include "platform/db/sqliterepair.h"
#include "platform/db/backend.h"
#include "platform/db/sqliterepairpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lx::db::sqlite {
namespace {

EDBEngineError fileError(const QString &tableName, const QString &what, const QString &detail)
{
    return EDBEngineError(ErrorCodes::EngineFailure, u"%1 (tabel %2): %3"_s.arg(what, tableName, detail), tableName);
}

// One private connection to a file, removed when done.
class Connection
{
public:
    Connection(const QString &path, bool create)
        : m_name(uniqueConnectionName(u"lxdb-repair"_s))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                           + (create ? u"?mode=rwc"_s : u"?mode=rw"_s));
        db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"_s);
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_open; }
    const QString &error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

void syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The rewritten file gets the rights and group of the one it replaces, so the school's other
// accounts keep sharing it.
void copyOwnership(const QString &from, const QString &to)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return;
    const QByteArray target = QFile::encodeName(to);
    (void)::chown(target.constData(), uid_t(-1), st.st_gid);
    (void)::chmod(target.constData(), st.st_mode & 07777);
}

// Puts `fresh` in the place of `path`; `path` as it was stays as `backup`. The table file is
// never missing: the backup is a second name of the old file, and the rename replaces at once.
void swapIn(const QString &fresh, const QString &path, const QString &backup, const QString &tableName)
{
    copyOwnership(path, fresh);
    syncPath(fresh, false);
    QFile::remove(backup);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(fresh);
        throw fileError(tableName, u"De reservekopie %1 kan niet worden gemaakt"_s.arg(QDir::toNativeSeparators(backup)),
                        reason);
    }
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(fresh);
        throw fileError(tableName, u"De herstelde tabel kan niet op haar plaats worden gezet"_s, reason);
    }
    syncPath(QFileInfo(path).absolutePath(), true);
}

// Every problem integrity_check lists; empty when the file is sound. A check that cannot even
// run (a page it cannot read) is a problem too.
QStringList integrityProblems(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(u"PRAGMA integrity_check"_s))
        return {q.lastError().text()};
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != u"ok"_s)
            problems << line;
    }
    if (q.lastError().isValid())
        problems << q.lastError().text();
    return problems;
}

struct SchemaEntry
{
    QString type;
    QString name;
    QString sql;
};

std::vector<SchemaEntry> readSchema(QSqlDatabase db, const QString &tableName)
{
    QSqlQuery q(db);
    std::vector<SchemaEntry> entries;
    if (q.exec(u"SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
               "ORDER BY type = 'table' DESC"_s)) {
        while (q.next())
            entries.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    if (q.lastError().isValid() || entries.empty() || entries.front().type != u"table"_s)
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"De tabel %1 is zo beschadigd dat ze niet kan worden hersteld: de opbouw van de tabel is "
                             u"onleesbaar (%2). Het bestand is ongewijzigd gelaten."_s
                                 .arg(tableName, q.lastError().text()),
                             tableName);
    return entries;
}

// The rows a damaged table still lists: every walk through it (forward, backward, along each
// index) stops at the first unreadable page, so together they reach the most rows. One walk
// that reaches its end lists them all, as every row has an entry in every full index.
struct RowListing
{
    std::set<qint64> ids;
    bool complete = false;
};

RowListing listedRowIds(QSqlDatabase db, const QString &base, const std::vector<SchemaEntry> &schema)
{
    QStringList walks{u"SELECT rowid FROM %1 ORDER BY rowid"_s.arg(quoteIdent(base)),
                      u"SELECT rowid FROM %1 ORDER BY rowid DESC"_s.arg(quoteIdent(base))};
    QStringList partial;
    for (const SchemaEntry &e : schema) {
        if (e.type != u"index"_s)
            continue;
        const QString walk = u"SELECT rowid FROM %1 INDEXED BY %2"_s.arg(quoteIdent(base), quoteIdent(e.name));
        walks << walk;
        if (e.sql.contains(u" WHERE "_s, Qt::CaseInsensitive))
            partial << walk; // lists only some rows, however far it reaches
    }
    RowListing listing;
    for (const QString &sql : walks) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            continue;
        while (q.next())
            listing.ids.insert(q.value(0).toLongLong());
        if (!q.lastError().isValid() && !partial.contains(sql))
            listing.complete = true;
    }
    return listing;
}

struct Columns
{
    QStringList names;
    int rowIdColumn = -1; // an INTEGER PRIMARY KEY column holds the row's identity
};

Columns readColumns(QSqlDatabase db, const QString &base)
{
    Columns c;
    QSqlQuery q(db);
    q.exec(u"PRAGMA table_info(%1)"_s.arg(quoteIdent(base)));
    int keyColumns = 0;
    while (q.next()) {
        if (q.value(5).toInt() > 0) {
            ++keyColumns;
            if (q.value(2).toString().compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0)
                c.rowIdColumn = int(c.names.size());
        }
        c.names << q.value(1).toString();
    }
    if (keyColumns != 1) // only a key of one INTEGER column is the row's identity
        c.rowIdColumn = -1;
    return c;
}

// The root pages of the file's other tables (the counters table among them): their leaf pages
// hold no rows of this table.
std::vector<qint64> otherTableRoots(QSqlDatabase db, const QString &base)
{
    std::vector<qint64> roots;
    QSqlQuery q(db);
    if (q.exec(u"SELECT name, rootpage FROM sqlite_master WHERE type = 'table'"_s)) {
        while (q.next()) {
            if (q.value(0).toString() != base)
                roots.push_back(q.value(1).toLongLong());
        }
    }
    return roots;
}

// The number the table's counter (AUTOINCREMENT) had reached, as far as it can be read.
qint64 counterReached(QSqlDatabase db, const QString &base)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT seq FROM sqlite_sequence WHERE name = ?"_s);
    q.bindValue(0, base);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// The rebuilt table's counter never goes below a number the damaged table had given: a new row
// would otherwise take the number of a row still in the damaged copy, or of a lost one.
void keepCounterAtLeast(QSqlDatabase db, const QString &base, qint64 highest, const QString &tableName)
{
    QSqlQuery exists(db);
    if (!exists.exec(u"SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"_s) || !exists.next())
        return; // no counter in this table
    exists.finish();
    QSqlQuery q(db);
    q.prepare(u"UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"_s);
    q.bindValue(0, highest);
    q.bindValue(1, base);
    q.bindValue(2, highest);
    bool ok = q.exec();
    if (ok) {
        q.prepare(u"INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                  "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"_s);
        q.bindValue(0, base);
        q.bindValue(1, highest);
        q.bindValue(2, base);
        ok = q.exec();
    }
    if (!ok)
        throw fileError(tableName, u"De teller van de herstelde tabel kan niet worden gezet"_s, q.lastError().text());
}

// Copies every row that can be read into `to`: first those the engine still reaches, then those
// on intact leaf pages that only a walk over the file's pages finds (a damaged page above them
// cuts them off from the engine). `result` learns how many were kept and lost.
void copyReadableRows(QSqlDatabase from, QSqlDatabase to, const QString &path, const QString &base,
                      const std::vector<SchemaEntry> &schema, const QString &tableName, TRepairResult &result)
{
    const Columns columns = readColumns(from, base);
    if (columns.names.isEmpty())
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"De tabel %1 is zo beschadigd dat haar velden onleesbaar zijn. Het bestand is ongewijzigd "
                             u"gelaten."_s.arg(tableName),
                             tableName);
    const bool rowIdIsColumn = columns.rowIdColumn >= 0;
    QStringList quoted;
    for (const QString &n : columns.names)
        quoted << quoteIdent(n);
    const QString list = (rowIdIsColumn ? QString() : u"rowid, "_s) + quoted.join(u", "_s);
    QStringList marks(int(columns.names.size()) + (rowIdIsColumn ? 0 : 1), u"?"_s);

    QSqlQuery read(from);
    read.setForwardOnly(true);
    read.prepare(u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(list, quoteIdent(base)));
    QSqlQuery write(to);
    write.prepare(u"INSERT OR IGNORE INTO %1 (%2) VALUES (%3)"_s.arg(quoteIdent(base), list, marks.join(u", "_s)));
    std::set<qint64> kept;
    QSqlQuery(to).exec(u"BEGIN"_s);
    const RowListing listing = listedRowIds(from, base, schema);
    for (qint64 id : listing.ids) {
        read.bindValue(0, id);
        if (!read.exec() || !read.next())
            continue; // the engine cannot reach the row; the page walk below may
        const QSqlRecord record = read.record();
        for (int i = 0; i < record.count(); ++i)
            write.bindValue(i, read.value(i));
        read.finish();
        if (!write.exec())
            throw fileError(tableName, u"De herstelde tabel kan niet worden geschreven"_s, write.lastError().text());
        if (write.numRowsAffected() > 0)
            kept.insert(id);
    }
    read = QSqlQuery();

    // A row written before columns were added holds fewer values; the others take their default.
    const PageScan scan = scanLeafPages(path, otherTableRoots(from, base), int(columns.names.size()));
    std::map<QString, QSqlQuery> inserts; // per column list
    for (const PageRow &row : scan.rows) {
        if (kept.count(row.rowId) || row.values.isEmpty())
            continue;
        QVariantList values = row.values;
        QStringList names;
        for (int i = 0; i < values.size(); ++i)
            names << quoted.at(i);
        if (rowIdIsColumn && columns.rowIdColumn < values.size()) {
            values[columns.rowIdColumn] = row.rowId;
        } else {
            names.prepend(u"rowid"_s);
            values.prepend(row.rowId);
        }
        const QString sql = u"INSERT OR IGNORE INTO %1 (%2) VALUES (%3)"_s.arg(
            quoteIdent(base), names.join(u", "_s), QStringList(int(values.size()), u"?"_s).join(u", "_s));
        auto [at, added] = inserts.try_emplace(sql, to);
        QSqlQuery &insert = at->second;
        if (added)
            insert.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        if (!insert.exec())
            throw fileError(tableName, u"De herstelde tabel kan niet worden geschreven"_s, insert.lastError().text());
        if (insert.numRowsAffected() > 0)
            kept.insert(row.rowId);
    }

    qint64 highest = std::max(counterReached(from, base), scan.highestRowId);
    if (!listing.ids.empty())
        highest = std::max(highest, *listing.ids.rbegin());
    if (!kept.empty())
        highest = std::max(highest, *kept.rbegin());
    inserts.clear();
    write = QSqlQuery();
    if (highest > 0)
        keepCounterAtLeast(to, base, highest, tableName);

    QSqlQuery commit(to);
    if (!commit.exec(u"COMMIT"_s))
        throw fileError(tableName, u"De herstelde tabel kan niet worden geschreven"_s, commit.lastError().text());
    qint64 lost = 0;
    for (qint64 id : listing.ids)
        lost += kept.count(id) ? 0 : 1;
    result.rowsKept = qint64(kept.size());
    result.rowsLost = lost;
    result.rowsLostKnown = listing.complete;
}

} // namespace

TRepairResult repairFile(const QString &path, const QString &base, const QString &tableName)
{
    const QString fresh = path + u".new"_s;
    TRepairResult result;
    {
        Connection damaged(path, false);
        if (!damaged.isOpen())
            throw EDBEngineError(ErrorCodes::TableCorrupt,
                                 u"De tabel %1 kan niet worden geopend: %2"_s.arg(tableName, damaged.error()), tableName);
        if (integrityProblems(damaged.db()).isEmpty())
            return result;
        result.damaged = true;
        // Lets the engine read a file shorter than its header says, as far as it goes; nothing
        // is written to this file.
        QSqlQuery(damaged.db()).exec(u"PRAGMA writable_schema=ON"_s);
        const std::vector<SchemaEntry> schema = readSchema(damaged.db(), tableName);
        QFile::remove(fresh);
        Connection rebuilt(fresh, true);
        if (!rebuilt.isOpen())
            throw fileError(tableName, u"De herstelde tabel kan niet worden gemaakt"_s, rebuilt.error());
        QSqlQuery q(rebuilt.db());
        q.exec(u"PRAGMA journal_mode=DELETE"_s);
        q.exec(u"PRAGMA synchronous=FULL"_s);
        for (const SchemaEntry &e : schema) {
            if (!q.exec(e.sql)) {
                const QString reason = q.lastError().text();
                q = QSqlQuery();
                QFile::remove(fresh);
                throw fileError(tableName, u"De herstelde tabel kan niet worden opgebouwd"_s, reason);
            }
        }
        q = QSqlQuery();
        try {
            copyReadableRows(damaged.db(), rebuilt.db(), path, base, schema, tableName, result);
        } catch (...) {
            QFile::remove(fresh);
            throw;
        }
    }
    result.backupFile = QFileInfo(path).path() + u'/' + base + u".dup"_s;
    swapIn(fresh, path, result.backupFile, tableName);
    return result;
}

void compactFile(const QString &path, const QString &tableName)
{
    const QString fresh = path + u".new"_s;
    QFile::remove(fresh);
    {
        Connection table(path, false);
        if (!table.isOpen())
            throw EDBEngineError(ErrorCodes::TableCorrupt,
                                 u"De tabel %1 kan niet worden geopend: %2"_s.arg(tableName, table.error()), tableName);
        QSqlQuery q(table.db());
        q.prepare(u"VACUUM INTO ?"_s);
        q.bindValue(0, fresh);
        if (!q.exec()) {
            const QSqlError error = q.lastError();
            q = QSqlQuery();
            QFile::remove(fresh);
            const int code = error.nativeErrorCode().toInt() & 0xff;
            if (code == 11 || code == 26)
                throw EDBEngineError(ErrorCodes::TableCorrupt,
                                     u"De tabel %1 is beschadigd en kan niet worden gecomprimeerd; herstel haar eerst "
                                     u"(%2)."_s.arg(tableName, error.text()),
                                     tableName);
            throw fileError(tableName, u"De tabel kan niet worden gecomprimeerd"_s, error.text());
        }
    }
    const QString base = QFileInfo(path).completeBaseName();
    swapIn(fresh, path, QFileInfo(path).path() + u'/' + base + u".dbk"_s, tableName);
}

} // namespace lx::db::sqlite
