#include "platform/db/sqliteinplace.h"
#include "platform/db/dberror.h"
#include "platform/db/maintenance.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

TInPlaceWatch &watch()
{
    static TInPlaceWatch current;
    return current;
}

} // namespace

void SetInPlaceWatch(TInPlaceWatch steps)
{
    watch() = std::move(steps);
}

namespace sqlite {
namespace {

// Pages written per step of the backup. The cache is kept small, so that a large table goes to
// its file in journalled steps rather than all held in memory.
constexpr int PagesPerStep = 16;
constexpr int CachePages = 32;

class Handle
{
public:
    Handle(const QString &path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"geen geheugen"_s;
            sqlite3_close(m_db);
            m_db = nullptr;
        } else {
            sqlite3_busy_timeout(m_db, 10000);
        }
    }
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    sqlite3 *db() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_error; }

    // The first value the statement gives; empty when it fails.
    QString value(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        QString result;
        if (m_db && sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

EDBEngineError writeFailed(const QString &tableName, const QString &detail)
{
    return EDBEngineError(ErrorCodes::EngineFailure,
                          u"De nieuwe inhoud van de tabel kan niet in haar bestand worden geschreven (tabel %1): %2. "
                          u"De tabel is gebleven zoals ze was."_s.arg(tableName, detail),
                          tableName);
}

} // namespace

void writeThroughJournal(const QString &fresh, const QString &path, const QString &tableName)
{
    Handle from(fresh, SQLITE_OPEN_READONLY);
    Handle to(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    if (!from.db())
        throw writeFailed(tableName, from.error());
    if (!to.db())
        throw writeFailed(tableName, to.error());
    // A damaged table may be shorter than its header says; the journal is the one every program
    // of the suite rolls back, never a write-ahead log.
    to.value("PRAGMA writable_schema=ON");
    if (to.value("PRAGMA journal_mode=DELETE").compare(u"delete"_s, Qt::CaseInsensitive) != 0)
        throw writeFailed(tableName, to.error());
    to.value("PRAGMA synchronous=FULL");
    to.value(QByteArray("PRAGMA cache_size=" + QByteArray::number(CachePages)).constData());
    sqlite3_backup *backup = sqlite3_backup_init(to.db(), "main", from.db(), "main");
    if (!backup)
        throw writeFailed(tableName, to.error());
    int step = SQLITE_OK;
    while ((step = sqlite3_backup_step(backup, PagesPerStep)) == SQLITE_OK)
        inPlaceStep(path, u"bladzijden"_s);
    // Anything short of the whole file is rolled back here, or by the next program to open it.
    const int finished = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE || finished != SQLITE_OK)
        throw writeFailed(tableName, QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finished)));
    inPlaceStep(path, u"vastgelegd"_s);
}

QByteArray contentDigest(const QString &path, bool settle)
{
    if (settle) {
        // Reading the header is enough for the engine to roll back a write left in its journal.
        Handle table(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
        table.value("PRAGMA schema_version");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray header = file.read(100);
    // The change counter, the schema cookie and the number the change counter is valid for.
    for (const int at : {24, 40, 92}) {
        if (header.size() >= at + 4)
            header.replace(at, 4, QByteArray(4, '\0'));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(header);
    if (!hash.addData(&file) || file.error() != QFile::NoError)
        return {};
    return hash.result().toHex();
}

void inPlaceStep(const QString &path, const QString &step)
{
    if (watch())
        watch()(path, step);
}

} // namespace sqlite
} // namespace lx::db
