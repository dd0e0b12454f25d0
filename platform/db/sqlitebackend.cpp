// Local tables: one SQLite file "<table>.dat" per table in the database's folder, with
// "<table>.lck" beside it for the locks of the cursors (open-file-description locks, so that two
// sessions of one process are two users, and the kernel drops them when the holder dies).

#include "platform/db/backend.h"
#include "platform/db/sqliterepair.h"
#include "platform/db/sqlitevfs.h"
#include "platform/text/replacingfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTime>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

// Gives the column type written into CREATE TABLE. parseDeclaredType reads these same spellings
// back, so a change to one spelling needs the matching change there.
QString declaredType(const TFieldDef &f)
{
    switch (f.type) {
    case TFieldType::String: return u"VARCHAR(%1)"_s.arg(f.size);
    case TFieldType::Smallint: return u"SMALLINT"_s;
    case TFieldType::Integer: return u"INTEGER"_s;
    case TFieldType::AutoInc: return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    case TFieldType::Boolean: return u"BOOLEAN"_s;
    case TFieldType::Float: return u"DOUBLE"_s;
    case TFieldType::Date: return u"DATE"_s;
    case TFieldType::Time: return u"TIME"_s;
    case TFieldType::DateTime: return u"DATETIME"_s;
    case TFieldType::Memo: return u"TEXT"_s;
    case TFieldType::Blob: return u"BLOB"_s;
    case TFieldType::Graphic: return u"GRAPHIC BLOB"_s;
    }
    return {};
}

bool parseDeclaredType(const QString &declared, bool pk, TFieldDef &f)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(u"VARCHAR("_s)) {
        f.type = TFieldType::String;
        // Takes the digits between the parentheses: "VARCHAR(30)" has ')' at 10, so mid(8, 2)
        // gives "30".
        f.size = t.mid(8, t.indexOf(u')') - 8).toInt();
    } else if (t == u"SMALLINT"_s) {
        f.type = TFieldType::Smallint;
    } else if (t == u"INTEGER"_s) {
        f.type = pk ? TFieldType::AutoInc : TFieldType::Integer;
    } else if (t == u"BOOLEAN"_s) {
        f.type = TFieldType::Boolean;
    } else if (t == u"DOUBLE"_s || t == u"FLOAT"_s || t == u"REAL"_s) {
        f.type = TFieldType::Float;
    } else if (t == u"DATE"_s) {
        f.type = TFieldType::Date;
    } else if (t == u"TIME"_s) {
        f.type = TFieldType::Time;
    } else if (t == u"DATETIME"_s || t == u"TIMESTAMP"_s) {
        f.type = TFieldType::DateTime;
    } else if (t == u"TEXT"_s || t == u"MEMO"_s) {
        f.type = TFieldType::Memo;
    } else if (t == u"BLOB"_s) {
        f.type = TFieldType::Blob;
    } else if (t == u"GRAPHIC BLOB"_s) {
        f.type = TFieldType::Graphic;
    } else {
        return false;
    }
    return true;
}

// Builds an SQL literal. Booleans become 1 or 0 and whole numbers become digits. Doubles get 17
// significant digits, so they read back as the same double. Anything else is quoted, with single
// quotes doubled, e.g. it's gives 'it''s'.
QString literal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    default: {
        QString text = value.toString();
        text.replace(u'\'', u"''"_s);
        return u'\'' + text + u'\'';
    }
    }
}

} // namespace

// Gives the CREATE TABLE statement followed by one statement per index, to run in that order on an
// empty file, as createTable does on its temporary file.
QStringList sqlite::createStatements(const TTableDef &def)
{
    const QString base = baseTableName(def.name);
    const QStringList indexed = indexedFields(def);
    QStringList columns;
    for (const TFieldDef &f : def.fields)
        columns << columnDefinition(f, indexed, declaredType(f), literal);
    QStringList statements{u"CREATE TABLE %1 (%2)"_s.arg(quoteIdent(base), columns.join(u", "_s))};
    for (const TIndexDef &i : def.indexes)
        statements << createIndexStatement(base, i);
    return statements;
}

namespace {

class SqliteBackend final : public Backend
{
public:
    // The folder is cleaned, so that filePath and lockPath join it with exactly one slash.
    SqliteBackend(const QString &folder, const QString &sessionName)
        : m_folder(QDir::cleanPath(folder))
        , m_sessionName(sessionName)
    {
        // Before the first table of the process is opened: a journal another account's program
        // left in a folder with the sticky bit is rolled back here too.
        sqlite::useSharedFolderJournals();
    }

    ~SqliteBackend() override
    {
        // Iterates over a copy, because closeTable erases entries from m_tables.
        const auto bases = m_tables;
        for (const auto &[base, t] : bases)
            closeTable(base);
    }

    bool isRemote() const override { return false; }
    // BEGIN IMMEDIATE takes SQLite's write lock when the transaction begins, so a conflict with
    // another writer shows at BEGIN rather than at the first write.
    QString beginStatement() const override { return u"BEGIN IMMEDIATE"_s; }
    QString location() const override { return QDir::toNativeSeparators(m_folder); }
    QString rowIdColumn() const override { return u"rowid"_s; }

    QString filePath(const QString &base) const { return m_folder + u'/' + base + u".dat"_s; }
    QString tableLocation(const QString &base) const override { return QDir::toNativeSeparators(filePath(base)); }

    // Only a regular file counts; a folder or a missing path named "<table>.dat" does not.
    bool tableExists(const QString &base) override { return QFileInfo(filePath(base)).isFile(); }

    // A folder the account may not enter hides its tables: the user is told about the rights and
    // whom to ask, not that the table is missing.
    EDBEngineError tableMissing(const QString &tableName) const override
    {
        struct stat info = {};
        const QString path = filePath(baseTableName(tableName));
        // Only EACCES counts here. A file that is simply absent gets the base class's
        // missing-table error.
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == EACCES)
            return EDBEngineError(ErrorCodes::AccessDenied,
                                  u"De tabel %1 kan niet gelezen worden: u hebt geen rechten op de map %2. Vraag de "
                                  u"beheerder u toe te laten tot de groep van de school."_s
                                      .arg(tableName, location()),
                                  tableName);
        return Backend::tableMissing(tableName);
    }

    QStringList tableNames() override
    {
        QStringList names;
        // File names come sorted by name with ".dat" cut off and lower-cased, e.g. "Pupils.dat"
        // gives "pupils".
        const QStringList files = QDir(m_folder).entryList({u"*.dat"_s}, QDir::Files, QDir::Name);
        for (const QString &file : files)
            names << file.chopped(4).toLower();
        return names;
    }

    QSqlDatabase connection(const QString &base, const QString &tableName) override
    {
        // One Qt connection per table, made on first use and reused as long as the entry keeps its
        // name.
        Table &t = m_tables[base];
        if (!t.connectionName.isEmpty())
            return QSqlDatabase::database(t.connectionName, false);
        if (!tableExists(base)) {
            // The entry that m_tables[base] has just made is removed again, so a missing table
            // leaves no state.
            m_tables.erase(base);
            throw tableMissing(tableName);
        }
        // The session name is part of the connection name, so several sessions of one process
        // never share a connection.
        t.connectionName = uniqueConnectionName(u"lxdb-"_s + m_sessionName);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, t.connectionName);
        // mode=rw: a table file that vanished is never created empty behind our back. A table the
        // user may only read is opened for reading only.
        db.setDatabaseName(QUrl::fromLocalFile(filePath(base)).toString(QUrl::FullyEncoded)
                           + (tableWritable(base) ? u"?mode=rw"_s : u"?mode=ro"_s));
        // The URI option makes SQLite honour the mode= part of the name, and the busy timeout lets
        // it wait up to 10 seconds for another program's lock before answering busy.
        db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (!db.open()) {
            const QString text = db.lastError().text();
            // The handle is let go before dropConnection, so removeDatabase finds no copy of the
            // connection still in use.
            db = QSqlDatabase();
            dropConnection(t);
            m_tables.erase(base);
            // An account outside the folder's group is told why, not that the table is damaged.
            if (::faccessat(AT_FDCWD, QFile::encodeName(filePath(base)).constData(), R_OK, AT_EACCESS) != 0
                && (errno == EACCES || errno == EPERM))
                throw EDBEngineError(ErrorCodes::AccessDenied,
                                     u"De tabel %1 kan niet gelezen worden: u hebt geen leesrechten op %2. Vraag de "
                                     u"beheerder u toe te laten tot de groep van de school."_s
                                         .arg(tableName, QDir::toNativeSeparators(filePath(base))),
                                     tableName);
            throw EDBEngineError(ErrorCodes::TableCorrupt,
                                 u"De tabel %1 in %2 kan niet worden geopend: %3"_s.arg(tableName, location(), text),
                                 tableName);
        }
        QSqlQuery pragma(db);
        // Each post is its own durable transaction.
        pragma.exec(u"PRAGMA synchronous=FULL"_s);
        return db;
    }

    TTableDef describe(const QString &base, const QString &tableName) override
    {
        // If reading the definition fails, the table is released again, so the connection opened
        // for it does not linger unless locks or a transaction keep the entry.
        try {
            return describeTable(base, tableName);
        } catch (...) {
            releaseTable(base); // no query or handle of the connection is left at this point
            throw;
        }
    }

    TTableDef describeTable(const QString &base, const QString &tableName)
    {
        QSqlDatabase db = connection(base, tableName);
        TTableDef def;
        def.name = tableName;
        {
            // Each query lives in its own block, so it is finished before the next one runs on the
            // same connection.
            QSqlQuery q(db);
            if (!q.exec(u"SELECT name FROM sqlite_master WHERE type='table' AND name=%1"_s.arg(literal(base)))) {
                throw corrupt(tableName, q.lastError().text());
            }
            if (!q.next())
                throw corrupt(tableName, u"geen tabel %1 in het bestand"_s.arg(base));
        }
        QStringList notNull;
        {
            // A schema read can meet another program's commit: that is the table being busy,
            // never a table without fields.
            QSqlQuery q(db);
            if (!q.exec(u"PRAGMA table_info(%1)"_s.arg(quoteIdent(base))))
                throw errorFor(q, tableName);
            while (q.next()) {
                TFieldDef f;
                f.name = q.value(1).toString();
                const QString declared = q.value(2).toString();
                // table_info gives name, type, notnull, default and pk in columns 1 to 5; pk is
                // above zero only for a primary-key column.
                if (!parseDeclaredType(declared, q.value(5).toInt() > 0, f))
                    throw corrupt(tableName, u"onbekend veldtype %1"_s.arg(declared));
                if (q.value(3).toInt() != 0)
                    notNull << f.name;
                if (!q.value(4).isNull())
                    f.defaultValue = parseDefault(f, q.value(4).toString());
                def.fields << f;
            }
        }
        if (def.fields.isEmpty())
            throw EDBEngineError(ErrorCodes::TableInUse,
                                 u"De tabel %1 is in gebruik door een andere gebruiker."_s.arg(tableName), tableName);
        QSqlQuery list(db);
        if (!list.exec(u"PRAGMA index_list(%1)"_s.arg(quoteIdent(base))))
            throw errorFor(list, tableName);
        // Only indexes carrying the table's prefix belong to the definition, and the prefix is cut
        // off their name, e.g. "pupils#byname" gives "byname".
        const QString prefix = base + u'#';
        while (list.next()) {
            const QString sqlName = list.value(1).toString();
            if (!sqlName.startsWith(prefix))
                continue;
            TIndexDef index;
            index.name = sqlName.mid(prefix.size());
            // index_list has the unique flag in column 2, and index_info has the column name in
            // column 2.
            index.unique = list.value(2).toInt() != 0;
            QSqlQuery info(db);
            if (!info.exec(u"PRAGMA index_info(%1)"_s.arg(quoteIdent(sqlName))))
                throw errorFor(info, tableName);
            while (info.next())
                index.fields << info.value(2).toString();
            def.indexes << index;
        }
        // Sorted by name, so the definition never depends on the order in which SQLite lists the
        // indexes.
        std::sort(def.indexes.begin(), def.indexes.end(),
                  [](const TIndexDef &a, const TIndexDef &b) { return a.name < b.name; });
        markRequired(def, notNull);
        return def;
    }

    void createTable(const TTableDef &def) override
    {
        const QString base = baseTableName(def.name);
        // A table that already exists is left as it is, without error.
        if (tableExists(base))
            return;
        lx::makeSchoolFolder(m_folder);
        // Built beside the table and then linked into place: a crash never leaves half a
        // table, and a table that appeared meanwhile is never overwritten. A name of its own:
        // another program may make the same table now, and another account's cut-off make may
        // have left a file this account may not remove (a folder with the sticky bit).
        // The engine's own rights for a new file (0644 less the umask), as before.
        QString tmp;
        int tmpFd = -1;
        // Tries up to 100 random names. Only EEXIST tries again; any other error stops at once and
        // is reported with its errno.
        for (int attempt = 0; tmpFd < 0 && attempt < 100; ++attempt) {
            // Six letters and digits, as the assistant's clean-up of cut-off runs knows them.
            const quint64 suffix = QRandomGenerator::global()->bounded(quint64(2176782336)); // 36^6
            // The random number in base 36, padded to six characters, e.g. 35 gives "00000z".
            tmp = filePath(base) + u".new."_s + QString::number(suffix, 36).rightJustified(6, u'0');
            // O_EXCL makes the name ours alone: open fails if any file of that name exists.
            tmpFd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (tmpFd < 0 && errno != EEXIST)
                break;
        }
        if (tmpFd < 0)
            throw EDBEngineError(ErrorCodes::EngineFailure,
                                 u"De tabel %1 kan niet worden gemaakt in %2: %3"_s.arg(
                                     def.name, location(), QString::fromLocal8Bit(strerror(errno))),
                                 def.name);
        ::close(tmpFd);
        const QString name = uniqueConnectionName(u"lxdb-create"_s);
        QString error;
        {
            // The QSqlDatabase lives only inside this block, so no copy of it remains when
            // removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(tmp);
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                // The file is built with SQLite's rollback journal, not with write-ahead logging.
                q.exec(u"PRAGMA journal_mode=DELETE"_s);
                const QStringList statements = sqlite::createStatements(def);
                for (const QString &sql : statements) {
                    if (!q.exec(sql)) {
                        error = q.lastError().text();
                        break;
                    }
                }
                // The query is finished before the database is closed.
                q = QSqlQuery();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (error.isEmpty())
            shareWithFolderGroup(tmp);
        // EEXIST counts as success: another program made the table first, and its file is kept.
        if (error.isEmpty() && ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(filePath(base)).constData()) != 0
            && errno != EEXIST)
            error = QString::fromLocal8Bit(strerror(errno));
        // The temporary name is removed in every case; after a successful link the table's own
        // name still holds the file.
        QFile::remove(tmp);
        if (!error.isEmpty())
            throw EDBEngineError(ErrorCodes::EngineFailure,
                                 u"De tabel %1 kan niet worden gemaakt in %2: %3"_s.arg(def.name, location(), error),
                                 def.name);
        // Creates the lock file and gives the new table the folder group's rights.
        prepareForSharing(base);
    }

    bool tableWritable(const QString &base) override
    {
        // The folder must be writable too, because SQLite writes its journal beside the table
        // file. AT_EACCESS checks with the effective user and group.
        return ::faccessat(AT_FDCWD, QFile::encodeName(m_folder).constData(), W_OK, AT_EACCESS) == 0
               && ::faccessat(AT_FDCWD, QFile::encodeName(filePath(base)).constData(), W_OK, AT_EACCESS) == 0;
    }

    bool rowsWritable(const QString &base) override
    {
        if (!tableWritable(base))
            return false;
        const QByteArray lock = QFile::encodeName(lockPath(base));
        // A missing lock file counts as writable, because openLockFile will create it. An existing
        // one must be writable, because row and exclusive locks are write locks and need a
        // descriptor open for writing.
        return ::faccessat(AT_FDCWD, lock.constData(), F_OK, AT_EACCESS) != 0
               || ::faccessat(AT_FDCWD, lock.constData(), W_OK, AT_EACCESS) == 0;
    }

    void prepareForSharing(const QString &base) override
    {
        if (!tableWritable(base))
            return;
        const QByteArray path = QFile::encodeName(lockPath(base));
        // Mode 0666 is first reduced by the umask; shareWithFolderGroup then sets the group's and
        // others' rights.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            throw lockFileDenied(base, errno);
        shareWithFolderGroup(fd);
        ::close(fd);
        shareWithFolderGroup(filePath(base));
    }

    bool tableHeld(const QString &base) const override
    {
        auto it = m_tables.find(base);
        // Held while any table lock or row lock of this session remains on it.
        return it != m_tables.end() && (it->second.shared > 0 || it->second.exclusive > 0 || !it->second.rows.empty());
    }

    std::set<qint64> rowsLockedByOthers(const QString &base) override
    {
        std::set<qint64> locked;
        Table &t = m_tables[base];
        openLockFile(base, t);
        if (t.fd < 0)
            return locked;
        // Each query names the first lock of another holder from `start` on; the next looks after it.
        off_t start = 1;
        while (true) {
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = start;
            fl.l_len = 0;
            if (::fcntl(t.fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
                break;
            // For example, another holder's lock at 5 with length 2 adds rows 4 and 5, and the
            // search goes on at byte 7. A lock of length 0 runs to the end of the file: only its
            // first byte is counted and the search stops.
            const off_t end = fl.l_len == 0 ? fl.l_start + 1 : fl.l_start + fl.l_len;
            for (off_t at = fl.l_start; at < end; ++at)
                locked.insert(qint64(at - 1));
            if (fl.l_len == 0)
                break;
            start = end;
        }
        return locked;
    }

    TRepairResult repairTable(const QString &base, const QString &tableName, const TTableDef *definition,
                              const TKeepFindings &keepFindings) override
    {
        // No connection may keep the old file open while it is repaired or replaced.
        dropCachedConnection(base);
        return sqlite::repairFile(filePath(base), base, tableName, definition, keepFindings);
    }

    void optimizeTable(const QString &base, const QString &tableName) override
    {
        dropCachedConnection(base);
        sqlite::compactFile(filePath(base), tableName);
    }

    void releaseTable(const QString &base) override
    {
        auto it = m_tables.find(base);
        if (it == m_tables.end())
            return;
        Table &t = it->second;
        // The entry stays while any lock count is set, because closing its descriptor would drop
        // those locks.
        if (t.shared > 0 || t.exclusive > 0 || !t.rows.empty())
            return;
        // Its connection holds rows of a transaction: it stays until Commit or Rollback.
        if (!t.connectionName.isEmpty() && connectionInTransaction(t.connectionName))
            return;
        closeTable(base);
    }

    void transactionsEnded() override
    {
        std::vector<QString> idle;
        // Tables whose connections were kept for a transaction are closed now, but only when they
        // hold no table or row lock.
        for (const auto &[base, t] : m_tables) {
            if (t.shared == 0 && t.exclusive == 0 && t.rows.empty())
                idle.push_back(base);
        }
        for (const QString &base : idle)
            closeTable(base);
    }

    bool lockTable(const QString &base, bool exclusive, int waitMs) override
    {
        Table &t = m_tables[base];
        openLockFile(base, t);
        if (exclusive) {
            // Only the first exclusive lock calls fcntl; later ones only count up. Over this
            // session's own shared lock, the write lock replaces the read lock on byte 0.
            if (t.exclusive == 0) {
                // Exclusive locks need a descriptor open for writing; EBADF makes lockFileDenied
                // report missing rights.
                if (!t.lockWritable)
                    throw lockFileDenied(base, EBADF);
                if (!waitForLock(base, t.fd, F_WRLCK, waitMs))
                    return false;
            }
            ++t.exclusive;
        } else {
            // Without a lock file (a folder the user may only read) the table is read unlocked.
            if (t.shared == 0 && t.exclusive == 0 && t.fd >= 0 && !waitForLock(base, t.fd, F_RDLCK, waitMs))
                return false;
            ++t.shared;
        }
        return true;
    }

    void unlockTable(const QString &base, bool exclusive) override
    {
        auto it = m_tables.find(base);
        if (it == m_tables.end() || it->second.fd < 0)
            return;
        Table &t = it->second;
        if (exclusive && t.exclusive > 0) {
            // When the last exclusive lock goes, byte 0 falls back to a read lock if shared locks
            // remain, e.g. shared 1 and exclusive 1 leave a read lock.
            if (--t.exclusive == 0)
                setLock(t.fd, t.shared > 0 ? F_RDLCK : F_UNLCK, 0);
        } else if (!exclusive && t.shared > 0) {
            // A shared lock taken under an exclusive one only counted, so it releases byte 0 only
            // once both counts are zero.
            if (--t.shared == 0 && t.exclusive == 0)
                setLock(t.fd, F_UNLCK, 0);
        }
    }

    bool lockRow(const QString &base, qint64 rowId, int waitMs) override
    {
        Table &t = m_tables[base];
        openLockFile(base, t);
        if (!t.lockWritable)
            throw lockFileDenied(base, EBADF);
        // operator[] makes the entry with count 0 on first use; it is erased again below if the
        // lock is not taken.
        int &count = t.rows[rowId];
        bool locked = false;
        try {
            // A row this session already holds only counts up, with no fcntl. Otherwise it waits
            // for a write lock on byte 1 + rowId.
            locked = count > 0 || waitForLock(base, t.fd, F_WRLCK, waitMs, 1 + rowId);
        } catch (...) {
            t.rows.erase(rowId);
            throw;
        }
        if (!locked) {
            t.rows.erase(rowId);
            return false;
        }
        ++count;
        return true;
    }

    void unlockRow(const QString &base, qint64 rowId) override
    {
        auto it = m_tables.find(base);
        if (it == m_tables.end())
            return;
        Table &t = it->second;
        auto row = t.rows.find(rowId);
        if (row == t.rows.end())
            return;
        if (--row->second == 0) {
            // The byte is released only when this session's last lock on the row goes.
            setLock(t.fd, F_UNLCK, 1 + rowId);
            t.rows.erase(row);
        }
    }

    bool rowLockedByOther(const QString &base, qint64 rowId) override
    {
        Table &t = m_tables[base];
        openLockFile(base, t);
        if (t.fd < 0)
            return false;
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 1 + rowId;
        fl.l_len = 1;
        // Asking for a write lock over the row's single byte reports any other holder's lock on
        // it. A failed query counts as not locked.
        if (::fcntl(t.fd, F_OFD_GETLK, &fl) != 0)
            return false;
        return fl.l_type != F_UNLCK;
    }

    QVariant toStorage(const TFieldDef &def, const QVariant &value) const override
    {
        // A null of type QString binds as SQL NULL.
        if (!value.isValid() || value.isNull())
            return QVariant(QMetaType::fromType<QString>()); // bound as NULL
        switch (def.type) {
        case TFieldType::Boolean: return value.toBool() ? 1 : 0;
        // Dates and times are stored as ISO text, times and date-times with milliseconds, e.g.
        // "08:30:00.000".
        case TFieldType::Date: return value.toDate().toString(Qt::ISODate);
        case TFieldType::Time: return value.toTime().toString(Qt::ISODateWithMs);
        case TFieldType::DateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
        default: return value;
        }
    }

    EDBEngineError errorFor(const QSqlQuery &query, const QString &tableName) const override
    {
        const QSqlError error = query.lastError();
        // The low byte is SQLite's primary result code within an extended one, e.g. 2067 & 0xff =
        // 19, a constraint.
        const int code = error.nativeErrorCode().toInt() & 0xff;
        switch (code) {
        case 5: // busy
        case 6: // locked
            return EDBEngineError(ErrorCodes::TableInUse,
                                  u"De tabel %1 is in gebruik door een andere gebruiker."_s.arg(tableName), tableName);
        case 11: // corrupt
        case 26: // not a database
            return corrupt(tableName, error.text());
        case 19: // constraint
            // A NOT NULL failure means a required field was left empty; any other constraint is
            // taken as a key violation.
            if (error.text().contains(u"NOT NULL"_s, Qt::CaseInsensitive))
                return requiredFieldEmpty(tableName);
            return keyViolation(tableName);
        case 3:  // no permission
        case 23: // not authorised
            return failure(tableName, u"geen toegang tot het bestand"_s, error.text());
        case 8: // read-only
            return failure(tableName, u"de tabel is alleen-lezen (geen schrijfrechten op het bestand of de map)"_s,
                           error.text());
        case 10: // I/O error
            return failure(tableName, u"de schijf gaf een lees- of schrijffout"_s, error.text());
        case 13: // full: the disk, or the table's counter has given its highest number
            // SQLITE_FULL also comes from a table whose numbering is used up, so that case is
            // checked before the disk is blamed.
            if (counterAtItsEnd(tableName))
                return counterUsedUp(tableName);
            return failure(tableName, u"de schijf is vol"_s, error.text());
        case 14: // cannot open
            return failure(tableName, u"het bestand kan niet worden geopend"_s, error.text());
        default:
            return Backend::errorFor(query, tableName);
        }
    }

private:
    // Per-table state of this session. connectionName is empty while no connection is open, and fd
    // is -1 without an open lock file. shared and exclusive count the table locks on byte 0, and
    // rows counts each row lock on byte 1 + rowid.
    struct Table
    {
        QString connectionName;
        int fd = -1;
        // False when the lock file could only be opened read-only; then only shared locks can be
        // taken.
        bool lockWritable = false;
        // Set once both opens have failed, so openLockFile does not try again for this entry.
        bool noLockFile = false;
        int shared = 0;
        int exclusive = 0;
        std::map<qint64, int> rows;
    };

    // SQLite says a table whose AUTOINCREMENT counter, or highest row number, stands at the
    // highest number there is, is full.
    bool counterAtItsEnd(const QString &tableName) const
    {
        const QString base = baseTableName(tableName);
        const auto t = m_tables.find(base);
        if (t == m_tables.end() || t->second.connectionName.isEmpty())
            return false;
        // Only a table with an open connection is checked.
        QSqlQuery q(QSqlDatabase::database(t->second.connectionName, false));
        q.prepare(u"SELECT MAX(n) FROM (SELECT seq AS n FROM sqlite_sequence WHERE name = ? UNION ALL "
                  u"SELECT MAX(rowid) FROM %1)"_s.arg(quoteIdent(base)));
        q.bindValue(0, base);
        // The larger of the AUTOINCREMENT counter and the highest rowid is compared with the
        // largest qint64. A failed query counts as not at its end.
        return q.exec() && q.next() && q.value(0).toLongLong() == std::numeric_limits<qint64>::max();
    }

    EDBEngineError corrupt(const QString &tableName, const QString &detail) const
    {
        return EDBEngineError(ErrorCodes::TableCorrupt,
                              u"Het bestand van tabel %1 in %2 is geen tabel of is beschadigd (%3)."_s
                                  .arg(tableName, location(), detail),
                              tableName);
    }

    QString lockPath(const QString &base) const { return m_folder + u'/' + base + u".lck"_s; }

    EDBEngineError lockFileDenied(const QString &base, int error) const
    {
        const QString path = QDir::toNativeSeparators(lockPath(base));
        // EBADF, passed by callers whose descriptor is read-only, and the rights errors become
        // AccessDenied. Any other error becomes EngineFailure with the system's text.
        if (error == EBADF || error == EACCES || error == EPERM || error == EROFS)
            return EDBEngineError(ErrorCodes::AccessDenied,
                                  u"Geen schrijfrechten op het vergrendelingsbestand %1: de tabel kan alleen gelezen "
                                  u"worden. Laat de beheerder de rechten van de map herstellen."_s.arg(path),
                                  base);
        return EDBEngineError(ErrorCodes::EngineFailure,
                              u"Het vergrendelingsbestand %1 kan niet worden gebruikt: %2"_s.arg(
                                  path, QString::fromLocal8Bit(std::strerror(error))),
                              base);
    }

    // The rights a file of this folder gets on top of its owner's: those of the folder's group
    // (and of everyone) when they may write the folder, so that several accounts share it.
    // Other accounts get none otherwise: the tables hold the pupils' data.
    void shareWithFolderGroup(int fd) const
    {
        struct stat folder = {};
        struct stat file = {};
        // Only a file owned by the effective user is changed.
        if (::stat(QFile::encodeName(m_folder).constData(), &folder) != 0 || ::fstat(fd, &file) != 0
            || file.st_uid != ::geteuid())
            return;
        // For example, in a folder the group may write and others may not, a file of mode 0644
        // becomes 0644 | 060 = 0664, then 0660 after the rights of others are cleared.
        mode_t mode = file.st_mode & 07777;
        if (folder.st_mode & S_IWGRP) {
            mode |= S_IRGRP | S_IWGRP;
            // The file is first given the folder's group. If that fails, its mode is left
            // unchanged.
            if (file.st_gid != folder.st_gid && ::fchown(fd, uid_t(-1), folder.st_gid) != 0)
                return;
        }
        if (folder.st_mode & S_IWOTH)
            mode |= S_IROTH | S_IWOTH;
        else
            mode &= ~mode_t(S_IRWXO);
        if (mode != (file.st_mode & 07777))
            (void)::fchmod(fd, mode);
    }

    void shareWithFolderGroup(const QString &path) const
    {
        // The path variant opens the file read-only just to reach its descriptor, and does nothing
        // if the file cannot be opened.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            shareWithFolderGroup(fd);
            ::close(fd);
        }
    }

    // Opens "<table>.lck" once per table: read-write, or read-only when the user may not write
    // it (shared locks still work then); none at all in a folder the user may only read where
    // the lock file is missing.
    void openLockFile(const QString &base, Table &t)
    {
        if (t.fd >= 0 || t.noLockFile)
            return;
        const QByteArray path = QFile::encodeName(lockPath(base));
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) {
            shareWithFolderGroup(fd);
            t.fd = fd;
            t.lockWritable = true;
            return;
        }
        const int error = errno;
        // Only rights errors and a read-only file system try the read-only open; any other error
        // throws.
        if (error != EACCES && error != EPERM && error != EROFS)
            throw lockFileDenied(base, error);
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            t.fd = fd;
            t.lockWritable = false;
            return;
        }
        t.noLockFile = true;
    }

    // True when locked, false when another user holds a conflicting lock; other failures throw.
    bool tryLock(const QString &base, int fd, short type, qint64 offset) const
    {
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = 1;
        // Sets the lock without waiting, retrying only when a signal interrupts the call. EAGAIN
        // and EACCES both mean another holder's lock is in the way.
        while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EACCES)
                return false;
            throw lockFileDenied(base, errno);
        }
        return true;
    }

    // A table lock is only briefly held by another user (a counter draw), and so is a row stored
    // at once: it is tried again, with short random pauses, for at most waitMs.
    bool waitForLock(const QString &base, int fd, short type, int waitMs, qint64 offset = 0) const
    {
        QElapsedTimer waited;
        waited.start();
        // Each pause is a random 1 to longest milliseconds, and longest doubles up to 16: 1, 2, 4,
        // 8, 16, 16... With waitMs 0 there is a single try.
        int longest = 1;
        while (!tryLock(base, fd, type, offset)) {
            if (waited.elapsed() >= waitMs)
                return false;
            const int pause = 1 + int(QRandomGenerator::global()->bounded(longest));
            const struct timespec ts = {0, long(pause) * 1000000L};
            ::nanosleep(&ts, nullptr);
            longest = std::min(longest * 2, 16);
        }
        return true;
    }

    // Sets or releases one byte without waiting; callers use it to release a lock or turn a write
    // lock into a read lock.
    static bool setLock(int fd, short type, qint64 offset)
    {
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    }

    void dropConnection(Table &t)
    {
        // A table that was never connected has nothing to drop.
        if (t.connectionName.isEmpty())
            return;
        {
            // The copy lives only inside the block, so removeDatabase finds the connection unused.
            QSqlDatabase db = QSqlDatabase::database(t.connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(t.connectionName);
        t.connectionName.clear();
    }

    // The file is about to be replaced: no connection of ours may keep the old one.
    void dropCachedConnection(const QString &base)
    {
        dropStatements(base);
        auto it = m_tables.find(base);
        if (it != m_tables.end())
            dropConnection(it->second);
    }

    void closeTable(const QString &base)
    {
        dropStatements(base);
        auto it = m_tables.find(base);
        if (it == m_tables.end())
            return;
        dropConnection(it->second);
        if (it->second.fd >= 0)
            ::close(it->second.fd); // releases every lock of this session on the table
        // Erasing the entry means the next use opens a new connection and a new lock file
        // descriptor.
        m_tables.erase(it);
    }

    QString m_folder;
    QString m_sessionName;
    // Keyed by base name. Entries come into being through operator[] on a first connection or
    // lock, and are erased by closeTable.
    std::map<QString, Table> m_tables;
};

} // namespace

// Each session gets its own backend with its own connections and lock descriptors, so two sessions
// of one process lock against each other.
std::unique_ptr<Backend> makeSqliteBackend(const QString &folder, const QString &sessionName)
{
    return std::make_unique<SqliteBackend>(folder, sessionName);
}

} // namespace lx::db
