// Local tables: one SQLite file "<table>.dat" per table in the database's folder, with
// "<table>.lck" beside it for the locks of the cursors (open-file-description locks, so that two
// sessions of one process are two users, and the kernel drops them when the holder dies).

#include "platform/db/backend.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QTime>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>


using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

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

class SqliteBackend final : public Backend
{
public:
    SqliteBackend(const QString &folder, const QString &sessionName)
        : m_folder(QDir::cleanPath(folder))
        , m_sessionName(sessionName)
    {
    }

    ~SqliteBackend() override
    {
        const auto bases = m_tables;
        for (const auto &[base, t] : bases)
            closeTable(base);
    }

    bool isRemote() const override { return false; }
    QString location() const override { return QDir::toNativeSeparators(m_folder); }
    QString rowIdColumn() const override { return u"rowid"_s; }

    QString filePath(const QString &base) const { return m_folder + u'/' + base + u".dat"_s; }

    bool tableExists(const QString &base) override { return QFileInfo(filePath(base)).isFile(); }

    QStringList tableNames() override
    {
        QStringList names;
        const QStringList files = QDir(m_folder).entryList({u"*.dat"_s}, QDir::Files, QDir::Name);
        for (const QString &file : files)
            names << file.chopped(4).toLower();
        return names;
    }

    QSqlDatabase connection(const QString &base, const QString &tableName) override
    {
        Table &t = m_tables[base];
        if (!t.connectionName.isEmpty())
            return QSqlDatabase::database(t.connectionName, false);
        if (!tableExists(base)) {
            m_tables.erase(base);
            throw tableMissing(tableName);
        }
        t.connectionName = uniqueConnectionName(u"lxdb-"_s + m_sessionName);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, t.connectionName);
        // mode=rw: a table file that vanished is never created empty behind our back.
        db.setDatabaseName(QUrl::fromLocalFile(filePath(base)).toString(QUrl::FullyEncoded) + u"?mode=rw"_s);
        db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            dropConnection(t);
            m_tables.erase(base);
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
            QSqlQuery q(db);
            if (!q.exec(u"SELECT name FROM sqlite_master WHERE type='table' AND name=%1"_s.arg(literal(base)))) {
                throw corrupt(tableName, q.lastError().text());
            }
            if (!q.next())
                throw corrupt(tableName, u"geen tabel %1 in het bestand"_s.arg(base));
        }
        QStringList notNull;
        {
            QSqlQuery q(db);
            q.exec(u"PRAGMA table_info(%1)"_s.arg(quoteIdent(base)));
            while (q.next()) {
                TFieldDef f;
                f.name = q.value(1).toString();
                const QString declared = q.value(2).toString();
                if (!parseDeclaredType(declared, q.value(5).toInt() > 0, f))
                    throw corrupt(tableName, u"onbekend veldtype %1"_s.arg(declared));
                if (q.value(3).toInt() != 0)
                    notNull << f.name;
                if (!q.value(4).isNull())
                    f.defaultValue = parseDefault(f, q.value(4).toString());
                def.fields << f;
            }
        }
        QSqlQuery list(db);
        list.exec(u"PRAGMA index_list(%1)"_s.arg(quoteIdent(base)));
        const QString prefix = base + u'#';
        while (list.next()) {
            const QString sqlName = list.value(1).toString();
            if (!sqlName.startsWith(prefix))
                continue;
            TIndexDef index;
            index.name = sqlName.mid(prefix.size());
            index.unique = list.value(2).toInt() != 0;
            QSqlQuery info(db);
            info.exec(u"PRAGMA index_info(%1)"_s.arg(quoteIdent(sqlName)));
            while (info.next())
                index.fields << info.value(2).toString();
            def.indexes << index;
        }
        std::sort(def.indexes.begin(), def.indexes.end(),
                  [](const TIndexDef &a, const TIndexDef &b) { return a.name < b.name; });
        markRequired(def, notNull);
        return def;
    }

    void createTable(const TTableDef &def) override
    {
        const QString base = baseTableName(def.name);
        if (tableExists(base))
            return;
        QDir().mkpath(m_folder);
        // Built beside the table and then linked into place: a crash never leaves half a
        // table, and a table that appeared meanwhile is never overwritten.
        const QString tmp = filePath(base) + u".new"_s;
        QFile::remove(tmp);
        const QString name = uniqueConnectionName(u"lxdb-create"_s);
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(tmp);
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                q.exec(u"PRAGMA journal_mode=DELETE"_s);
                const QStringList statements = createStatements(def);
                for (const QString &sql : statements) {
                    if (!q.exec(sql)) {
                        error = q.lastError().text();
                        break;
                    }
                }
                q = QSqlQuery();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (error.isEmpty() && ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(filePath(base)).constData()) != 0
            && errno != EEXIST)
            error = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(tmp);
        if (!error.isEmpty())
            throw EDBEngineError(ErrorCodes::EngineFailure,
                                 u"De tabel %1 kan niet worden gemaakt in %2: %3"_s.arg(def.name, location(), error),
                                 def.name);
    }

    void releaseTable(const QString &base) override
    {
        auto it = m_tables.find(base);
        if (it == m_tables.end())
            return;
        Table &t = it->second;
        if (t.shared > 0 || t.exclusive > 0 || !t.rows.empty())
            return;
        closeTable(base);
    }

    bool lockTable(const QString &base, bool exclusive) override
    {
        Table &t = m_tables[base];
        if (t.fd < 0 && !openLockFile(base, t))
            return false;
        if (exclusive) {
            if (t.exclusive == 0 && !setLock(t.fd, F_WRLCK, 0))
                return false;
            ++t.exclusive;
        } else {
            if (t.shared == 0 && t.exclusive == 0 && !setLock(t.fd, F_RDLCK, 0))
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
            if (--t.exclusive == 0)
                setLock(t.fd, t.shared > 0 ? F_RDLCK : F_UNLCK, 0);
        } else if (!exclusive && t.shared > 0) {
            if (--t.shared == 0 && t.exclusive == 0)
                setLock(t.fd, F_UNLCK, 0);
        }
    }

    bool lockRow(const QString &base, qint64 rowId) override
    {
        Table &t = m_tables[base];
        if (t.fd < 0 && !openLockFile(base, t))
            return false;
        int &count = t.rows[rowId];
        if (count == 0 && !setLock(t.fd, F_WRLCK, 1 + rowId)) {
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
            setLock(t.fd, F_UNLCK, 1 + rowId);
            t.rows.erase(row);
        }
    }

    bool rowLockedByOther(const QString &base, qint64 rowId) override
    {
        Table &t = m_tables[base];
        if (t.fd < 0 && !openLockFile(base, t))
            return false;
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 1 + rowId;
        fl.l_len = 1;
        if (::fcntl(t.fd, F_OFD_GETLK, &fl) != 0)
            return false;
        return fl.l_type != F_UNLCK;
    }

    QVariant toStorage(const TFieldDef &def, const QVariant &value) const override
    {
        if (!value.isValid() || value.isNull())
            return QVariant(QMetaType::fromType<QString>()); // bound as NULL
        switch (def.type) {
        case TFieldType::Boolean: return value.toBool() ? 1 : 0;
        case TFieldType::Date: return value.toDate().toString(Qt::ISODate);
        case TFieldType::Time: return value.toTime().toString(Qt::ISODateWithMs);
        case TFieldType::DateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
        default: return value;
        }
    }

    EDBEngineError errorFor(const QSqlQuery &query, const QString &tableName) const override
    {
        const QSqlError error = query.lastError();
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
            if (error.text().contains(u"NOT NULL"_s, Qt::CaseInsensitive))
                return requiredFieldEmpty(tableName);
            return keyViolation(tableName);
        default:
            return Backend::errorFor(query, tableName);
        }
    }

private:
    struct Table
    {
        QString connectionName;
        int fd = -1;
        int shared = 0;
        int exclusive = 0;
        std::map<qint64, int> rows;
    };

    EDBEngineError corrupt(const QString &tableName, const QString &detail) const
    {
        return EDBEngineError(ErrorCodes::TableCorrupt,
                              u"Het bestand van tabel %1 in %2 is geen tabel of is beschadigd (%3)."_s
                                  .arg(tableName, location(), detail),
                              tableName);
    }

    static QStringList createStatements(const TTableDef &def)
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

    bool openLockFile(const QString &base, Table &t)
    {
        const QByteArray path = QFile::encodeName(m_folder + u'/' + base + u".lck"_s);
        t.fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (t.fd < 0)
            t.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        return t.fd >= 0;
    }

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
        if (t.connectionName.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(t.connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(t.connectionName);
        t.connectionName.clear();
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
        m_tables.erase(it);
    }

    QString m_folder;
    QString m_sessionName;
    std::map<QString, Table> m_tables;
};

} // namespace

std::unique_ptr<Backend> makeSqliteBackend(const QString &folder, const QString &sessionName)
{
    return std::make_unique<SqliteBackend>(folder, sessionName);
}

} // namespace lx::db
