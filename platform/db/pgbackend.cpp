// Remote tables: one PostgreSQL database per remote database name, the same tables as the local
// files, and advisory locks in place of the lock files (the server drops them when the holder's
// connection ends).

#include "platform/db/backend.h"
#include "platform/db/database.h"
#include "platform/db/driverwait.h"
#include "platform/db/serverprobe.h"
#include "platform/db/sharedconnection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSocketNotifier>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

QString columnType(const TFieldDef &f)
{
    switch (f.type) {
    case TFieldType::String: return u"varchar(%1) COLLATE \"C\""_s.arg(f.size);
    case TFieldType::Smallint: return u"smallint"_s;
    case TFieldType::Integer: return u"integer"_s;
    case TFieldType::AutoInc: return u"serial"_s;
    case TFieldType::Boolean: return u"boolean"_s;
    case TFieldType::Float: return u"double precision"_s;
    case TFieldType::Date: return u"date"_s;
    case TFieldType::Time: return u"time"_s;
    case TFieldType::DateTime: return u"timestamp"_s;
    case TFieldType::Memo: return u"text COLLATE \"C\""_s;
    case TFieldType::Blob:
    case TFieldType::Graphic: return u"bytea"_s;
    }
    return {};
}

QString literal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: return u'\'' + value.toDate().toString(Qt::ISODate) + u'\'';
    default: {
        QString text = value.toString();
        text.replace(u'\'', u"''"_s);
        return u'\'' + text + u'\'';
    }
    }
}

// A stable 31-bit number per table for the advisory locks.
int lockKey(const QString &base)
{
    quint32 hash = 2166136261u;
    const QByteArray bytes = base.toUtf8();
    for (char c : bytes) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return int(hash & 0x7fffffff);
}

// The program and process, as the server's list of connections shows them to its administrator
// (letters, digits and dashes only: the driver passes the options on as they stand).
QString serverApplicationName()
{
    QString program = QCoreApplication::applicationName().left(40);
    for (QChar &c : program) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    }
    return u"%1-%2"_s.arg(program.isEmpty() ? u"lexvane"_s : program).arg(QCoreApplication::applicationPid());
}

// A server that vanishes without a word (a power cut, a pulled cable) is noticed by both ends
// within about 12 s: TCP probes an idle connection and gives up on data the other end does not
// acknowledge, and the server is asked to do the same for its side, so that the locks of a
// client that vanished go. Nothing reaches the server as a statement.
const std::vector<std::pair<QByteArray, QByteArray>> &deadConnectionParams()
{
    static const std::vector<std::pair<QByteArray, QByteArray>> params{
        {"keepalives", "1"},
        {"keepalives_idle", "5"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "12000"},
        {"options", "-c tcp_keepalives_idle=5 -c tcp_keepalives_interval=2 -c tcp_keepalives_count=3 "
                    "-c tcp_user_timeout=12000"},
    };
    return params;
}

// The same for the driver's connect options (values with spaces quoted as libpq reads them).
QString deadConnectionOptions()
{
    QStringList options;
    for (const auto &[key, value] : deadConnectionParams()) {
        const QString text = QString::fromLatin1(value);
        options << QString::fromLatin1(key) + u'=' + (text.contains(u' ') ? u'\'' + text + u'\'' : text);
    }
    return options.join(u';');
}

// An ordinary statement that gets no answer within this is given up, and its server is treated
// as one that cannot be reached, about as soon as a vanished server is noticed. A server whose
// processes hang (on its disk, or stopped) still acknowledges every packet, so nothing else
// would end the wait.
constexpr int StatementMs = 15000;
// Rebuilding a table (compaction, mending its indexes) legitimately takes long on a big table.
constexpr int MaintenanceMs = 60 * 60 * 1000;

// libpq's connection under the driver, for its socket and for cancelling a statement.
PGconn *libpqConnection(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    // The driver names the type by the struct behind libpq's typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QSqlDatabase openServerConnection(const QString &connectionName, const TServerAccount &account,
                                  const QString &database, int timeoutSeconds = 5)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
    db.setHostName(account.host);
    db.setPort(account.port);
    db.setUserName(account.user);
    db.setPassword(account.password);
    db.setDatabaseName(database);
    // The program and process show in the server's list of connections, for its administrator.
    db.setConnectOptions(u"connect_timeout=%1;application_name=%2;%3"_s.arg(timeoutSeconds)
                             .arg(serverApplicationName(), deadConnectionOptions()));
    // The driver's connect_timeout ends the log-on; what the driver asks the server once logged
    // on is bounded like a statement.
    RunBounded([&] { return libpqConnection(db.driver()); }, timeoutSeconds * 1000 + StatementMs,
               [&] { return db.open(); });
    return db;
}

// Whether a connection still stands, without a word to the server: what the server sent
// meanwhile is read (a server that goes says so and closes), and a closed socket is a dropped
// connection.
bool socketStands(const QSqlDatabase &db)
{
    PGconn *conn = libpqConnection(db.driver());
    return conn && PQconsumeInput(conn) == 1 && PQstatus(conn) == CONNECTION_OK;
}

// Why the server refused a log-on, from its words (the driver gives no error code for a failed
// log-on; a verbose one carries the code in its text). Waiting changes none of these.
enum class Refusal { None, Rules, Account, NoDatabase, NoRight };

Refusal logOnRefusal(const QString &text)
{
    // A full server answers too, but room comes back.
    if (text.contains(u"53300:"_s) || text.contains(u"too many"_s) || text.contains(u"remaining connection slots"_s))
        return Refusal::None;
    // "no pg_hba.conf entry for host …", "pg_hba.conf rejects connection for host …"
    if (text.contains(u"pg_hba.conf"_s))
        return Refusal::Rules;
    if (text.contains(u"3D000:"_s) || (text.contains(u"database \""_s) && text.contains(u"does not exist"_s)))
        return Refusal::NoDatabase;
    if (text.contains(u"permission denied for database"_s) || text.contains(u"CONNECT privilege"_s))
        return Refusal::NoRight;
    if (text.contains(u"28000:"_s) || text.contains(u"28P01:"_s) || text.contains(u"authentication"_s)
        || text.contains(u"password"_s) || text.contains(u"role \""_s))
        return Refusal::Account;
    return Refusal::None;
}

// Whether the server answers a log-on, found out without waiting: libpq's connection attempt
// takes a step each time its socket is ready, in the event loop. Only a host name is looked up
// at once, as the driver does. Giving up is destroying it; the answer is told to the receiver
// after the step that found it, so that it may end the probe.
class LogOnProbe
{
public:
    LogOnProbe(const TServerAccount &account, const QString &database, QObject *receiver,
               std::function<void()> answered)
        : m_receiver(receiver)
        , m_answered(std::move(answered))
    {
        const QByteArray host = account.host.toUtf8(), port = QByteArray::number(account.port),
                         user = account.user.toUtf8(), password = account.password.toUtf8(), name = database.toUtf8(),
                         program = serverApplicationName().toUtf8();
        std::vector<const char *> keys{"host", "port", "user", "password", "dbname", "application_name"};
        std::vector<const char *> values{host.constData(),     port.constData(), user.constData(),
                                         password.constData(), name.constData(), program.constData()};
        for (const auto &[key, value] : deadConnectionParams()) {
            keys.push_back(key.constData());
            values.push_back(value.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
        // The error code of a refusal in the text, whatever language the server speaks.
        if (m_conn)
            PQsetErrorVerbosity(m_conn, PQERRORS_VERBOSE);
        m_started.start();
        step(PGRES_POLLING_WRITING);
    }
    ~LogOnProbe()
    {
        m_notifier.reset(); // before its socket closes
        if (m_conn)
            PQfinish(m_conn);
    }
    LogOnProbe(const LogOnProbe &) = delete;
    LogOnProbe &operator=(const LogOnProbe &) = delete;

    // Still waiting for the server's next word, for this long.
    bool waiting() const { return m_notifier != nullptr; }
    qint64 age() const { return m_started.elapsed(); }
    // The server answered and refused the log-on (pg_hba.conf, the account, the database).
    bool refused() const { return m_refused; }

private:
    void step(PostgresPollingStatusType status)
    {
        // The notifier may be the sender of the signal being handled.
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier.release()->deleteLater();
        }
        if (!m_conn || PQstatus(m_conn) == CONNECTION_BAD || status == PGRES_POLLING_FAILED || PQsocket(m_conn) < 0) {
            m_refused = m_conn && logOnRefusal(QString::fromUtf8(PQerrorMessage(m_conn))) != Refusal::None;
            return; // not taken: the next round tries again
        }
        if (status == PGRES_POLLING_OK) {
            QTimer::singleShot(0, m_receiver, m_answered);
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(
            PQsocket(m_conn), status == PGRES_POLLING_READING ? QSocketNotifier::Read : QSocketNotifier::Write);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { step(PQconnectPoll(m_conn)); });
    }

    QObject *m_receiver;
    std::function<void()> m_answered;
    PGconn *m_conn = nullptr;
    bool m_refused = false;
    QElapsedTimer m_started;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

bool connectionLost(const QSqlError &error)
{
    return error.nativeErrorCode().startsWith(u"08"_s) || error.nativeErrorCode().startsWith(u"57P"_s)
           || error.type() == QSqlError::ConnectionError;
}

// Insufficient resources (class 53) other than a full disk: the server is there but takes no
// more work now. A refused log-on carries no error code, only the server's words.
bool serverBusy(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    if (state.startsWith(u"53"_s))
        return state != u"53100"_s;
    const QString text = error.text();
    return text.contains(u"too many clients"_s) || text.contains(u"remaining connection slots"_s)
           || text.contains(u"too many connections"_s) || text.contains(u"out of memory"_s);
}

EDBEngineError serverBusyError(const TServerAccount &account, const QString &database)
{
    const QString whom = MessagesAudience() == Audience::Pupils
                             ? u"en zeg het tegen je juf of meester."_s
                             : u"en vraag de systeembeheerder van de school om meer verbindingen toe te staan als het "
                               u"vaker gebeurt."_s;
    EDBEngineError error(ErrorCodes::ServerUnreachable,
                         u"De server van de school (%1:%2) is vol: er werken nu te veel computers tegelijk mee. "
                         u"Probeer het over een paar minuten opnieuw %3"_s.arg(account.host)
                             .arg(account.port)
                             .arg(whom),
                         database);
    error.SetServerBusy();
    return error;
}

// The server answers and refuses: said at once, with what is wrong and whom to ask.
EDBEngineError logOnRefusedError(const TServerAccount &account, const QString &database, Refusal refusal)
{
    const bool pupils = MessagesAudience() == Audience::Pupils;
    QString why;
    QString whom;
    switch (refusal) {
    case Refusal::Rules:
        why = u"pg_hba.conf op de server laat gebruiker %1 van deze computer niet toe tot database %2."_s.arg(
            account.user, database);
        whom = pupils ? u"Zeg het tegen je juf of meester: de systeembeheerder van de school moet deze computer "
                        u"toelaten in pg_hba.conf op de server."_s
                      : u"Vraag de systeembeheerder van de school om deze computer toe te laten in pg_hba.conf op de "
                        u"server."_s;
        break;
    case Refusal::NoDatabase:
        why = u"de database %1 bestaat daar niet."_s.arg(database);
        whom = pupils ? u"Zeg het tegen je juf of meester: de systeembeheerder van de school moet de database maken "
                        u"(lxinstall --remote)."_s
                      : u"Vraag de systeembeheerder van de school om de database te maken (lxinstall --remote) of de "
                        u"naam in database.ini na te kijken."_s;
        break;
    case Refusal::NoRight:
        why = u"gebruiker %1 uit dbsrvr.ini mag database %2 niet gebruiken."_s.arg(account.user, database);
        whom = pupils ? u"Zeg het tegen je juf of meester: de systeembeheerder van de school moet gebruiker %1 "
                        u"toegang tot de database geven."_s.arg(account.user)
                      : u"Vraag de systeembeheerder van de school om gebruiker %1 toegang (CONNECT) tot de database "
                        u"te geven."_s.arg(account.user);
        break;
    case Refusal::Account:
    case Refusal::None:
        why = u"de gebruiker %1 uit dbsrvr.ini of het wachtwoord klopt niet."_s.arg(account.user);
        whom = pupils ? u"Zeg het tegen je juf of meester: de systeembeheerder van de school moet "
                        u"\"Server User\" en \"Server Password\" in dbsrvr.ini nakijken."_s
                      : u"Vraag de systeembeheerder van de school om \"Server User\" en \"Server Password\" "
                        u"in dbsrvr.ini na te kijken."_s;
        break;
    }
    return EDBEngineError(ErrorCodes::LogOnRefused,
                          u"De server van de school (%1:%2) weigert de aanmelding: %3 %4"_s.arg(account.host)
                              .arg(account.port)
                              .arg(why, whom),
                          database);
}

EDBEngineError unreachableError(const TServerAccount &account, const QString &database);

EDBEngineError serverError(const TServerAccount &account, const QString &database, const QSqlError &error)
{
    if (serverBusy(error))
        return serverBusyError(account, database);
    const Refusal refusal = logOnRefusal(error.text());
    if (refusal != Refusal::None)
        return logOnRefusedError(account, database, refusal);
    // The driver's own words mean nothing to a pupil or teacher.
    return unreachableError(account, database);
}

EDBEngineError unreachableError(const TServerAccount &account, const QString &database)
{
    return EDBEngineError(ErrorCodes::ServerUnreachable,
                          u"De server van de school (%1:%2) is niet bereikbaar. Probeer het later opnieuw of "
                          u"waarschuw de beheerder."_s
                              .arg(account.host)
                              .arg(account.port),
                          database);
}

// A connection the session cannot do without: when it does not open, its name is given back
// and the reason thrown in the programs' own words.
QSqlDatabase openServerConnectionOrThrow(const QString &connectionName, const TServerAccount &account,
                                         const QString &database)
{
    QSqlDatabase db = openServerConnection(connectionName, account, database);
    if (!db.isOpen()) {
        const EDBEngineError error = serverError(account, database, db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw error;
    }
    return db;
}

class PostgresBackend final : public Backend
{
public:
    PostgresBackend(const TServerAccount &account, const QString &database, const QString &sessionName)
        : m_account(account)
        , m_database(database)
        , m_owner(uniqueConnectionName(u"lxpg-"_s + sessionName))
        , m_shared(account, database)
    {
    }

    ~PostgresBackend() override { closeConnection(); }

    bool isRemote() const override { return true; }
    QString location() const override
    {
        return u"%1:%2/%3"_s.arg(m_account.host).arg(m_account.port).arg(m_database);
    }
    QString rowIdColumn() const override { return u"lx_rowid"_s; }

    // The sessions of one process share one connection per server database: a class of
    // launchers, each with a module inside, would otherwise fill the server. The connection
    // stays for the life of the process. One that the server dropped (a restart, a network
    // fault) is opened again at the next use, with the locks of every session on it; while a
    // transaction was on it, its rows are gone and nothing more is stored until the
    // transaction is rolled back.
    QSqlDatabase sharedDb()
    {
        const QString name = m_shared.name();
        if (!name.isEmpty() && !m_shared.lost()) {
            if (name != m_sharedName)
                adoptShared(name);
            return QSqlDatabase::database(name, false);
        }
        adoptShared(QString());
        const QString fresh = uniqueConnectionName(u"lxpg-shared"_s);
        QSqlDatabase db = openServerConnectionOrThrow(fresh, m_account, m_database);
        try {
            retakeLocks(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(fresh);
            throw;
        }
        if (!name.isEmpty()) {
            closeNamed(name);
            // A transaction of another session went with the old connection; it finds out
            // at its next statement.
            m_shared.setTransactionOwner(QString());
        }
        m_shared.setName(fresh);
        m_sharedName = fresh;
        return db;
    }

    // The shared connection changed under this session (or goes now): its statements on the
    // old one go, and a transaction of its own on it is lost.
    void adoptShared(const QString &name)
    {
        if (!m_sharedName.isEmpty()) {
            dropStatementsOf(m_sharedName);
            // Only a transaction already begun went with the old connection; one about to
            // begin starts on the new one.
            if (m_txPlace == TxPlace::Shared && inTransaction())
                m_transactionLost = true;
        }
        if (!m_user) {
            m_shared.addUser();
            m_user = true;
        }
        m_sharedName = name;
    }

    // A connection of this session alone, for the moments when another session of the process
    // has a transaction on the shared one: the two stay two users to each other.
    QSqlDatabase ownDb()
    {
        if (m_ownOpen && !m_ownLost)
            return QSqlDatabase::database(m_owner, false);
        if (m_ownOpen && m_txPlace == TxPlace::Own && inTransaction())
            m_transactionLost = true;
        closeOwn();
        QSqlDatabase db = openServerConnectionOrThrow(m_owner, m_account, m_database);
        m_ownOpen = true;
        return db;
    }

    // The connection this session's next statement goes to.
    QSqlDatabase db()
    {
        refuseWhileWaiting();
        // Locks belong to the shared connection, whatever transaction runs.
        if (m_forceShared) {
            QSqlDatabase shared = sharedDb();
            m_lastName = shared.connectionName();
            return shared;
        }
        if (m_transactionLost)
            throw transactionLostError();
        QSqlDatabase chosen;
        if (m_txPlace == TxPlace::Own) {
            chosen = ownDb();
        } else if (m_txPlace == TxPlace::Shared) {
            chosen = sharedDb();
        } else {
            const QString owner = m_shared.transactionOwner();
            chosen = !owner.isEmpty() && owner != m_owner ? ownDb() : sharedDb();
        }
        if (m_transactionLost)
            throw transactionLostError();
        m_lastName = chosen.connectionName();
        return chosen;
    }

    QString statementScope(const QString &base) override { return db().connectionName() + u'\x02' + base; }

    void dropStatementsOf(const QString &connectionName)
    {
        const QString prefix = connectionName + u'\x02';
        for (auto it = m_statements.begin(); it != m_statements.end();) {
            if (it->first.startsWith(prefix))
                it = m_statements.erase(it);
            else
                ++it;
        }
    }

    static void closeNamed(const QString &name)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void closeOwn()
    {
        dropStatementsOf(m_owner);
        if (m_ownOpen)
            closeNamed(m_owner);
        m_ownOpen = false;
        m_ownLost = false;
    }

    // This session goes: its locks are let go of (the connection may stay for other sessions),
    // and the last session on the connection closes it.
    void closeConnection()
    {
        m_probe.reset();
        m_watch.reset();
        m_statements.clear();
        closeOwn();
        if (!m_user)
            return;
        for (auto &[base, c] : m_locks) {
            for (auto &[row, count] : c.rows)
                letGo({lockKey(base), row, true}, count);
            letGo({lockKey(base), 0, true}, c.exclusive);
            letGo({lockKey(base), 0, false}, c.shared);
        }
        m_locks.clear();
        if (m_shared.transactionOwner() == m_owner)
            m_shared.setTransactionOwner(QString());
        const QString name = m_shared.name();
        m_user = false;
        m_sharedName.clear();
        if (m_shared.removeUser() == 0 && !name.isEmpty())
            closeNamed(name);
    }

    // The server dropped every advisory lock with the old connection: the locks of every session
    // of the process are taken again. A table that another user took meanwhile is reported as in
    // use; a row another user took meanwhile is no longer held, and the edit that held it is
    // refused when it is stored (rowLockState), while the connection serves everything else.
    void retakeLocks(QSqlDatabase &conn)
    {
        for (const SharedServerConnection::Lock &lock : m_shared.everyLock()) {
            const QString function = lock.exclusive ? u"pg_try_advisory_lock"_s : u"pg_try_advisory_lock_shared"_s;
            QSqlQuery q(conn);
            q.prepare(u"SELECT %1(?, ?)"_s.arg(function));
            q.bindValue(0, lock.key);
            q.bindValue(1, int(lock.sub));
            if (!bounded(q.driver(), StatementMs, [&] { return q.exec(); }))
                throw serverError(m_account, m_database, q.lastError());
            const bool granted = q.next() && q.value(0).toBool();
            if (!granted && lock.sub != 0) {
                m_shared.dropLock(lock);
                continue;
            }
            if (!granted)
                throw EDBEngineError(ErrorCodes::TableInUse,
                                     u"De verbinding met de databaseserver was verbroken en een tabel van %1 is "
                                     u"intussen in gebruik genomen door een andere gebruiker."_s.arg(location()),
                                     m_database);
        }
    }

    EDBEngineError transactionLostError() const
    {
        return EDBEngineError(ErrorCodes::ServerUnreachable,
                              u"De verbinding met de server van de school (%1:%2) was verbroken: wat sinds het "
                              u"begin van deze handeling is ingevoerd, is niet opgeslagen."_s
                                  .arg(m_account.host)
                                  .arg(m_account.port),
                              m_database);
    }

    // The driver does not always name a dropped connection: a failure without the server's
    // error code is checked with a statement that cannot fail otherwise.
    bool connectionGone(const QSqlError &error) const
    {
        if (connectionLost(error))
            return true;
        if (!error.nativeErrorCode().isEmpty() || m_lastName.isEmpty() || !QSqlDatabase::contains(m_lastName))
            return false;
        QSqlQuery probe(QSqlDatabase::database(m_lastName, false));
        if (bounded(probe.driver(), StatementMs, [&] { return probe.exec(u"SELECT 1"_s); }))
            return false;
        return probe.lastError().nativeErrorCode().isEmpty() || connectionLost(probe.lastError());
    }

    // A failure that means the connection is gone marks it for opening again; inside a
    // transaction the transaction is gone with it.
    bool noteFailure(const QSqlError &error) const
    {
        if (!connectionGone(error))
            return false;
        markLost(m_lastName);
        if (inTransaction())
            m_transactionLost = true;
        return true;
    }

    void markLost(const QString &connectionName) const
    {
        if (connectionName == m_owner)
            m_ownLost = true;
        else if (!connectionName.isEmpty() && connectionName == m_shared.name())
            const_cast<SharedServerConnection &>(m_shared).markLost();
    }

    // A statement that met a dropped connection runs once more on a new one when nothing of
    // it can have been done: it was not sent yet, or it only reads. A write is not sent twice.
    bool retryAfterFailure(const QSqlQuery &failed, const QString &sql, bool executed) override
    {
        if (!noteFailure(failed.lastError()) || m_transactionLost)
            return false;
        return !executed || sql.startsWith(u"SELECT "_s);
    }

    // The transaction runs on the shared connection unless another session of the process has
    // one there.
    void transactionStarting() override
    {
        const QString owner = m_shared.transactionOwner();
        if (owner.isEmpty() || owner == m_owner) {
            m_txPlace = TxPlace::Shared;
            m_shared.setTransactionOwner(m_owner);
        } else {
            m_txPlace = TxPlace::Own;
        }
    }

    bool commitAnswerCanBeLost() const override { return true; }

    TCommitCheck commitCheck(const QString &tableName) override
    {
        Rows q = exec(u"SELECT txid_current(), pg_backend_pid()"_s, {}, tableName);
        if (!q.next())
            throw failure(tableName, u"de server noemt de transactie niet"_s, QString());
        return {q.value(0).toLongLong(), q.value(1).toLongLong()};
    }

    EDBEngineError commitAnswerLost(const QString &tableName) const override
    {
        return EDBEngineError(ErrorCodes::ServerUnreachable,
                              u"De server van de school (%1:%2) gaf geen antwoord op het opslaan in tabel %3. Bij de "
                              u"volgende poging wordt eerst nagevraagd of het al is opgeslagen."_s
                                  .arg(m_account.host)
                                  .arg(m_account.port)
                                  .arg(tableName),
                              tableName);
    }

    // The server keeps the outcome of every transaction. One still open belongs to the process
    // that served the lost connection and that the server has not yet seen go: it is ended
    // here, so that a COMMIT still on its way can no longer store the write behind our back,
    // and waited for, so that the locks it held are free for this session again.
    bool wasCommitted(const TCommitCheck &check, const QString &tableName) override
    {
        constexpr int Attempts = 50;
        constexpr int PauseMs = 100;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            Rows q = exec(u"SELECT txid_status(?)"_s, {check.transaction}, tableName);
            const QString status = q.next() ? q.value(0).toString() : QString();
            if (status == u"committed"_s)
                return true;
            if (status == u"aborted"_s)
                return false;
            if (status != u"in progress"_s)
                throw failure(tableName, u"de server weet niet meer of een eerdere opslag is gelukt"_s, status);
            // Only that process, while it still runs that transaction: its number may be given
            // to another one once it has gone.
            exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = ? "
                 "AND backend_xid::text::bigint = ?"_s,
                 {check.serverProcess, check.transaction % (qint64(1) << 32)}, tableName);
            for (int waited = 0; waited < Attempts; ++waited) {
                if (!exec(u"SELECT 1 FROM pg_stat_activity WHERE pid = ?"_s, {check.serverProcess}, tableName).next())
                    break;
                QThread::msleep(PauseMs);
            }
        }
        throw commitAnswerLost(tableName);
    }

    void transactionsEnded() override
    {
        if (m_txPlace == TxPlace::Shared && m_shared.transactionOwner() == m_owner)
            m_shared.setTransactionOwner(QString());
        m_txPlace = TxPlace::None;
        m_transactionLost = false;
    }

    // A write is never sent twice, so one after a pause (a pupil's answer, a click) first makes
    // sure the connection still stands: a server restarted meanwhile then costs a new
    // connection, not the row. Writes in a quick series skip the check.
    void beforeStatement(const QString &sql) override
    {
        if (!m_transactionLost && !inTransaction() && !sql.startsWith(u"SELECT "_s) && m_sinceUse.isValid()
            && m_sinceUse.elapsed() > 20 && !m_lastName.isEmpty() && QSqlDatabase::contains(m_lastName)) {
            QSqlQuery probe(QSqlDatabase::database(m_lastName, false));
            if (!bounded(probe.driver(), StatementMs, [&] { return probe.exec(u"SELECT 1"_s); }))
                noteFailure(probe.lastError());
        }
        m_sinceUse.start();
        if (m_transactionLost)
            throw transactionLostError();
    }

    QSqlDatabase connection(const QString &, const QString &) override { return db(); }

    bool driverCall(QSqlQuery &query, const std::function<bool()> &call) override
    {
        return bounded(query.driver(), StatementMs, call);
    }
    // Every answer is read whole within the statement's bound.
    bool rowsAsTheyCome() const override { return false; }

    // What the event loop runs while a statement of this thread waits for the server (a timer,
    // a queued call) cannot use the connection meanwhile: it finds the server not answering.
    void refuseWhileWaiting() const
    {
        if (WaitingForDriver())
            throw unreachableError(m_account, m_database);
    }

    bool bounded(const QSqlDriver *driver, int boundMs, const std::function<bool()> &call) const
    {
        refuseWhileWaiting();
        return RunBounded([driver] { return libpqConnection(driver); }, boundMs, call);
    }

    // The rows of a catalogue or lock statement, read at once so the connection is free again.
    struct Rows
    {
        std::vector<QVariantList> rows;
        int at = -1;
        bool next() { return ++at < int(rows.size()); }
        QVariant value(int i) const { return rows.at(at).value(i); }
    };

    // Kept prepared like the tables' statements: one PREPARE per connection, none per call.
    Rows exec(const QString &sql, const QVariantList &params, const QString &tableName)
    {
        QSqlQuery &q = run(u"\x01server"_s, tableName, sql, params);
        Rows result;
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            result.rows.push_back(std::move(row));
        }
        q.finish();
        return result;
    }

    bool tableExists(const QString &base) override
    {
        if (knownDefinition(base))
            return true;
        Rows q = exec(u"SELECT 1 FROM pg_class WHERE relname = ? AND relnamespace = 'public'::regnamespace "
                           "AND relkind IN ('r', 'p')"_s,
                           {base}, base);
        return q.next();
    }

    QStringList tableNames() override
    {
        Rows q = exec(u"SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' ORDER BY 1"_s,
                           {}, QString());
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // A table's definition is read once per process, for every session on this server database:
    // every open would otherwise cost two catalogue queries, which counters under contention and
    // a class starting its turns feel.
    TTableDef describe(const QString &base, const QString &tableName) override
    {
        std::optional<TTableDef> known = knownDefinition(base);
        if (!known) {
            known = describeTable(base, tableName);
            std::lock_guard lock(definitionsMutex());
            definitions()[definitionKey(base)] = *known;
        }
        known->name = tableName;
        return *known;
    }

    QString definitionKey(const QString &base) const { return location() + u'\x01' + base; }

    std::optional<TTableDef> knownDefinition(const QString &base) const
    {
        std::lock_guard lock(definitionsMutex());
        auto it = definitions().find(definitionKey(base));
        if (it == definitions().end())
            return std::nullopt;
        return it->second;
    }

    static std::mutex &definitionsMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<QString, TTableDef> &definitions()
    {
        static std::map<QString, TTableDef> known;
        return known;
    }

    TTableDef describeTable(const QString &base, const QString &tableName)
    {
        TTableDef def;
        def.name = tableName;
        // The system catalogue, not information_schema: its views cost a server many times more.
        Rows q = exec(
            u"SELECT a.attname, t.typname, a.atttypmod, pg_get_expr(d.adbin, d.adrelid), a.attnotnull, "
            "col_description(a.attrelid, a.attnum) "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE c.relname = ? AND c.relnamespace = 'public'::regnamespace AND a.attnum > 0 "
            "AND NOT a.attisdropped ORDER BY a.attnum"_s,
            {base}, tableName);
        QStringList notNull;
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (name == rowIdColumn())
                continue;
            TFieldDef f;
            f.name = name;
            const QString type = q.value(1).toString();
            const QString dflt = q.value(3).toString();
            if (type == u"varchar"_s) {
                f.type = TFieldType::String;
                f.size = q.value(2).toInt() - 4; // the type modifier holds the length plus a header
            } else if (type == u"int2"_s) {
                f.type = TFieldType::Smallint;
            } else if (type == u"int4"_s) {
                f.type = dflt.startsWith(u"nextval("_s) ? TFieldType::AutoInc : TFieldType::Integer;
            } else if (type == u"bool"_s) {
                f.type = TFieldType::Boolean;
            } else if (type == u"float8"_s || type == u"float4"_s) {
                f.type = TFieldType::Float;
            } else if (type == u"date"_s) {
                f.type = TFieldType::Date;
            } else if (type == u"time"_s) {
                f.type = TFieldType::Time;
            } else if (type == u"timestamp"_s) {
                f.type = TFieldType::DateTime;
            } else if (type == u"text"_s) {
                f.type = TFieldType::Memo;
            } else if (type == u"bytea"_s) {
                f.type = q.value(5).toString() == u"Graphic"_s ? TFieldType::Graphic : TFieldType::Blob;
            } else {
                throw EDBEngineError(ErrorCodes::TableCorrupt,
                                     u"De tabel %1 op %2 heeft een onbekend veldtype %3."_s.arg(tableName, location(), type),
                                     tableName);
            }
            if (!q.value(3).isNull())
                f.defaultValue = parseDefault(f, dflt);
            if (q.value(4).toBool())
                notNull << f.name;
            def.fields << f;
        }
        if (def.fields.isEmpty())
            throw tableMissing(tableName);
        Rows ix = exec(
            u"SELECT i.relname, x.indisunique, a.attname FROM pg_class t "
            "JOIN pg_index x ON x.indrelid = t.oid JOIN pg_class i ON i.oid = x.indexrelid "
            "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) "
            "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
            "WHERE t.relname = ? AND t.relnamespace = 'public'::regnamespace ORDER BY i.relname, k.ord"_s,
            {base}, tableName);
        const QString prefix = base + u'#';
        while (ix.next()) {
            const QString sqlName = ix.value(0).toString();
            if (!sqlName.startsWith(prefix))
                continue;
            const QString name = sqlName.mid(prefix.size());
            if (def.indexes.isEmpty() || def.indexes.last().name != name)
                def.indexes << TIndexDef{name, {}, ix.value(1).toBool()};
            const QString column = ix.value(2).toString();
            if (column != rowIdColumn())
                def.indexes.last().fields << column;
        }
        markRequired(def, notNull);
        return def;
    }

    void createTable(const TTableDef &def) override
    {
        const QString base = baseTableName(def.name);
        const QStringList indexed = indexedFields(def);
        QStringList columns{u"lx_rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s};
        QStringList statements;
        for (const TFieldDef &f : def.fields) {
            columns << columnDefinition(f, indexed, columnType(f), literal);
            if (f.type == TFieldType::Graphic)
                statements << u"COMMENT ON COLUMN %1.%2 IS 'Graphic'"_s.arg(quoteIdent(base), quoteIdent(f.name));
        }
        statements.prepend(u"CREATE TABLE %1 (%2)"_s.arg(quoteIdent(base), columns.join(u", "_s)));
        // Rows with equal keys keep the order in which they came.
        for (const TIndexDef &i : def.indexes)
            statements << createIndexStatement(base, i, rowIdColumn());
        {
            std::lock_guard lock(definitionsMutex());
            definitions().erase(definitionKey(base));
        }
        QSqlDatabase conn = db();
        const auto onServer = [&](const std::function<bool()> &call) {
            return bounded(conn.driver(), StatementMs, call);
        };
        onServer([&] { return conn.transaction(); });
        // A table made meanwhile by another installer is left as it is.
        QSqlQuery q(conn);
        onServer([&] { return q.exec(u"SELECT pg_advisory_xact_lock(%1, -1)"_s.arg(lockKey(base))); });
        if (tableExists(base)) {
            onServer([&] { return conn.rollback(); });
            return;
        }
        for (const QString &sql : std::as_const(statements)) {
            if (!onServer([&] { return q.exec(sql); })) {
                const EDBEngineError error = errorFor(q, def.name);
                onServer([&] { return conn.rollback(); });
                throw error;
            }
        }
        onServer([&] { return conn.commit(); });
    }

    void releaseTable(const QString &) override {}

    bool tableHeld(const QString &base) const override
    {
        auto it = m_locks.find(base);
        return it != m_locks.end() && (it->second.shared > 0 || it->second.exclusive > 0 || !it->second.rows.empty());
    }

    std::set<qint64> rowsLockedByOthers(const QString &base) override
    {
        OnShared onShared(*this);
        Rows q = exec(u"SELECT objid::bigint FROM pg_locks WHERE locktype = 'advisory' AND classid::bigint = ? "
                           "AND objsubid = 2 AND objid <> 0 AND pid <> pg_backend_pid() "
                           "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"_s,
                           {qlonglong(lockKey(base))}, base);
        std::set<qint64> locked;
        while (q.next())
            locked.insert(q.value(0).toLongLong());
        for (qint64 row : m_shared.rowsOfOthers(m_owner, lockKey(base)))
            locked.insert(row);
        return locked;
    }

    // The server keeps its own pages sound; what it can mend is its indexes.
    TRepairResult repairTable(const QString &base, const QString &tableName, const TTableDef *,
                              const TKeepFindings &) override
    {
        maintain(u"REINDEX TABLE %1"_s.arg(quoteIdent(base)), tableName);
        return {};
    }

    void optimizeTable(const QString &base, const QString &tableName) override
    {
        maintain(u"VACUUM FULL %1"_s.arg(quoteIdent(base)), tableName);
    }

    // Maintenance runs outside any transaction and gives up when another connection still
    // holds the table, rather than wait for it.
    void maintain(const QString &sql, const QString &tableName)
    {
        if (inTransaction())
            throw EDBEngineError(ErrorCodes::InvalidRequest,
                                 u"De tabel %1 kan niet worden onderhouden tijdens een transactie."_s.arg(tableName),
                                 tableName);
        exec(u"SELECT set_config('lock_timeout', '5000', false)"_s, {}, tableName);
        QSqlQuery q(db());
        const bool done = bounded(q.driver(), MaintenanceMs, [&] { return q.exec(sql); });
        const QSqlError error = q.lastError();
        q = QSqlQuery();
        exec(u"SELECT set_config('lock_timeout', '0', false)"_s, {}, tableName);
        if (done)
            return;
        if (noteFailure(error))
            throw serverError(m_account, m_database, error);
        if (error.nativeErrorCode() == u"55P03"_s)
            throw EDBEngineError(ErrorCodes::TableInUse,
                                 u"De tabel %1 is in gebruik door een andere gebruiker."_s.arg(tableName), tableName);
        if (error.nativeErrorCode() == u"42P01"_s)
            throw tableMissing(tableName);
        throw failure(tableName, u"onderhoud van de tabel mislukt"_s, error.text());
    }

    // Lock statements go to the shared connection, which holds the advisory locks of every
    // session of the process.
    struct OnShared
    {
        explicit OnShared(PostgresBackend &backend)
            : b(backend)
            , was(backend.m_forceShared)
        {
            b.m_forceShared = true;
        }
        ~OnShared() { b.m_forceShared = was; }
        PostgresBackend &b;
        bool was;
    };

    bool tryLock(const QString &function, int key, qint64 sub, const QString &base)
    {
        OnShared onShared(*this);
        Rows q = exec(u"SELECT %1(?, ?)"_s.arg(function), {key, int(sub)}, base);
        return q.next() && q.value(0).toBool();
    }

    // The server sees one connection for the whole process, so it takes a lock once, for the
    // first session that wants it, and lets go once the last one does. The sessions of the
    // process are still users to each other: what another one holds is refused here.
    bool lockTable(const QString &base, bool exclusive, int waitMs) override
    {
        const int key = lockKey(base);
        if (m_shared.heldByOthers(m_owner, key, 0, true) > 0
            || (exclusive && m_shared.heldByOthers(m_owner, key, 0, false) > 0))
            return false;
        const SharedServerConnection::Lock lock{key, 0, exclusive};
        if (m_shared.heldInAll(lock) == 0
            && !lockOrWait(exclusive ? u"pg_advisory_lock"_s : u"pg_advisory_lock_shared"_s, key, 0, base, waitMs))
            return false;
        m_shared.add(m_owner, lock, 1);
        Counts &c = m_locks[base];
        ++(exclusive ? c.exclusive : c.shared);
        if (exclusive)
            watchLocks();
        return true;
    }

    // Tries the lock; when another holds it, waits on the server (which hands a released lock
    // to the longest waiter) for at most waitMs.
    bool lockOrWait(const QString &function, int key, qint64 sub, const QString &base, int waitMs)
    {
        OnShared onShared(*this);
        const QString tryFunction = u"pg_try_"_s + function.mid(3);
        if (tryLock(tryFunction, key, sub, base))
            return true;
        if (waitMs <= 0)
            return false;
        exec(u"SELECT set_config('lock_timeout', ?, false)"_s, {QString::number(waitMs)}, base);
        QSqlQuery q(db());
        q.prepare(u"SELECT %1(?, ?)"_s.arg(function));
        q.bindValue(0, key);
        q.bindValue(1, int(sub));
        const bool locked = bounded(q.driver(), waitMs + StatementMs, [&] { return q.exec(); });
        const QSqlError error = q.lastError();
        q = QSqlQuery();
        exec(u"SELECT set_config('lock_timeout', '0', false)"_s, {}, base);
        if (!locked && noteFailure(error))
            throw serverError(m_account, m_database, error);
        if (!locked && error.nativeErrorCode() != u"55P03"_s)
            throw Backend::failure(base, QString(), error.text());
        return locked;
    }

    // Letting go never fails: a lock the server cannot be told about went with the connection.
    void unlockTable(const QString &base, bool exclusive) override
    {
        Counts &c = m_locks[base];
        int &mine = exclusive ? c.exclusive : c.shared;
        if (mine == 0)
            return;
        --mine;
        letGo({lockKey(base), 0, exclusive}, 1);
    }

    // This session's hold on a lock ends `count` times; the server's lock ends with the last
    // session's.
    void letGo(const SharedServerConnection::Lock &lock, int count)
    {
        if (count <= 0)
            return;
        m_shared.add(m_owner, lock, -count);
        if (m_shared.heldInAll(lock) > 0 || m_shared.name().isEmpty() || m_shared.lost())
            return; // still held for another session, or gone with the connection
        try {
            tryLock(lock.exclusive ? u"pg_advisory_unlock"_s : u"pg_advisory_unlock_shared"_s, lock.key, lock.sub,
                    m_database);
        } catch (const EDBEngineError &) {
            // The connection went meanwhile, and the lock with it.
        }
    }

    // Another session of this process lets go only when this one has returned: it is not
    // waited for. Another user is, on the server, which hands over a released lock at once.
    bool lockRow(const QString &base, qint64 rowId, int waitMs) override
    {
        const int key = lockKey(base);
        if (m_shared.heldByOthers(m_owner, key, rowId, true) > 0)
            return false;
        const SharedServerConnection::Lock lock{key, rowId, true};
        if (m_locks[base].rows[rowId] == 0 && m_shared.heldInAll(lock) == 0
            && !lockOrWait(u"pg_advisory_lock"_s, key, rowId, base, waitMs)) {
            m_locks[base].rows.erase(rowId);
            return false;
        }
        Counts &c = m_locks[base];
        if (c.rows[rowId]++ == 0)
            c.rowConnections[rowId] = m_shared.name();
        m_shared.add(m_owner, lock, 1);
        watchLocks();
        return true;
    }

    RowLockState rowLockState(const QString &base, qint64 rowId) override
    {
        // After a pause the connection is tried first: one the server dropped is opened again
        // now, with the locks of every session.
        if (!m_sinceUse.isValid() || m_sinceUse.elapsed() > 20) {
            OnShared onShared(*this);
            exec(u"SELECT 1"_s, {}, base);
        }
        auto it = m_locks.find(base);
        if (it == m_locks.end() || it->second.rows.count(rowId) == 0)
            return RowLockState::Lost;
        Counts &c = it->second;
        if (m_shared.heldBy(m_owner, {lockKey(base), rowId, true}) == 0) {
            c.rows.erase(rowId);
            c.rowConnections.erase(rowId);
            return RowLockState::Lost;
        }
        QString &heldOn = c.rowConnections[rowId];
        if (heldOn == m_shared.name())
            return RowLockState::Held;
        heldOn = m_shared.name();
        return RowLockState::Retaken;
    }

    void unlockRow(const QString &base, qint64 rowId) override
    {
        auto &rows = m_locks[base].rows;
        auto it = rows.find(rowId);
        if (it == rows.end())
            return;
        if (--it->second == 0) {
            rows.erase(it);
            m_locks[base].rowConnections.erase(rowId);
        }
        letGo({lockKey(base), rowId, true}, 1);
    }

    bool rowLockedByOther(const QString &base, qint64 rowId) override
    {
        if (m_shared.heldByOthers(m_owner, lockKey(base), rowId, true) > 0)
            return true;
        OnShared onShared(*this);
        Rows q = exec(u"SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND classid::bigint = ? "
                           "AND objid::bigint = ? AND objsubid = 2 AND pid <> pg_backend_pid() "
                           "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"_s,
                           {qlonglong(lockKey(base)), qlonglong(rowId)}, base);
        return q.next();
    }

    QVariant toStorage(const TFieldDef &def, const QVariant &value) const override
    {
        if (!value.isValid() || value.isNull()) {
            switch (def.type) {
            case TFieldType::String:
            case TFieldType::Memo: return QVariant(QMetaType::fromType<QString>());
            case TFieldType::Boolean: return QVariant(QMetaType::fromType<bool>());
            case TFieldType::Float: return QVariant(QMetaType::fromType<double>());
            case TFieldType::Date: return QVariant(QMetaType::fromType<QDate>());
            case TFieldType::Time: return QVariant(QMetaType::fromType<QTime>());
            case TFieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
            case TFieldType::Blob:
            case TFieldType::Graphic: return QVariant(QMetaType::fromType<QByteArray>());
            default: return QVariant(QMetaType::fromType<int>());
            }
        }
        return value;
    }

    EDBEngineError errorFor(const QSqlQuery &query, const QString &tableName) const override
    {
        const QSqlError error = query.lastError();
        const QString state = error.nativeErrorCode();
        if (state == u"23505"_s)
            return keyViolation(tableName);
        if (state == u"23502"_s)
            return requiredFieldEmpty(tableName);
        if (state == u"42P01"_s)
            return tableMissing(tableName);
        if (noteFailure(error))
            return m_transactionLost ? transactionLostError() : serverError(m_account, m_database, error);
        if (state == u"25006"_s)
            return failure(tableName, u"de database is alleen-lezen"_s, error.text());
        if (state == u"42501"_s)
            return failure(tableName, u"geen rechten op de tabel"_s, error.text());
        if (state == u"2200H"_s) // the sequence of a serial column reached its highest value
            return counterUsedUp(tableName);
        if (state == u"53100"_s)
            return failure(tableName, u"de schijf van de databaseserver is vol"_s, error.text());
        if (serverBusy(error))
            return serverBusyError(m_account, m_database);
        return Backend::errorFor(query, tableName);
    }

private:
    struct Counts
    {
        int shared = 0;
        int exclusive = 0;
        std::map<qint64, int> rows;
        std::map<qint64, QString> rowConnections; // the shared connection each row was locked on
    };

    // A row in edit and an exclusive open are held while the user thinks. The server drops them
    // with the connection (a restart), and nobody else would be kept out until this session's
    // next statement: while it holds one, the connection's socket is looked at every second
    // (nothing is sent, a teacher program holds its mark all day), and once it has gone the
    // server is tried every second, however long it stays away, without ever making the window
    // wait; as soon as it answers the connection is opened again, with its locks.
    static constexpr int WatchMs = 1000;
    // A table another user took meanwhile is not asked for every second.
    static constexpr int LongestWatchMs = 16000;
    static constexpr int ProbeMs = 5000;

    bool holdsLocksAcrossThinkTime() const
    {
        return std::any_of(m_locks.begin(), m_locks.end(),
                           [](const auto &entry) { return entry.second.exclusive > 0 || !entry.second.rows.empty(); });
    }

    void watchLocks()
    {
        // Only a thread that runs an event loop can be looked after between statements.
        if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
            return;
        if (!m_watch) {
            m_watch = std::make_unique<QTimer>();
            QObject::connect(m_watch.get(), &QTimer::timeout, m_watch.get(), [this] { keepLocksOnTheServer(); });
        }
        if (!m_watch->isActive())
            m_watch->start(WatchMs);
    }

    // A transaction finds out itself; its connection is not opened again under it.
    bool mayPutLocksBack() const
    {
        return holdsLocksAcrossThinkTime() && !inTransaction() && m_shared.transactionOwner().isEmpty();
    }

    void keepLocksOnTheServer()
    {
        // A statement of this thread waits on the connection: it finds out itself.
        if (WaitingForDriver())
            return;
        if (!holdsLocksAcrossThinkTime()) {
            m_probe.reset();
            m_watch->stop();
            return;
        }
        if (!mayPutLocksBack())
            return;
        const QString name = m_shared.name();
        if (!name.isEmpty() && !m_shared.lost()) {
            if (socketStands(QSqlDatabase::database(name, false))) {
                m_probe.reset();
                m_watch->setInterval(WatchMs);
                return;
            }
            m_shared.markLost();
        }
        probeServer();
    }

    // A log-on under way is given the time the driver gives one; one not taken is tried again,
    // a refused one less often: the server answered, and asking every second would fill its log
    // until its administrator mends what refuses it.
    void probeServer()
    {
        if (m_probe && m_probe->waiting() && m_probe->age() < ProbeMs)
            return;
        if (m_probe && m_probe->refused() && m_watch->interval() < LongestWatchMs) {
            m_probe.reset();
            m_watch->setInterval(LongestWatchMs);
            return;
        }
        m_probe = std::make_unique<LogOnProbe>(m_account, m_database, m_watch.get(), [this] { putLocksBack(); });
    }

    void putLocksBack()
    {
        m_probe.reset();
        if (!mayPutLocksBack())
            return;
        try {
            sharedDb();
            m_watch->setInterval(WatchMs);
        } catch (const EDBEngineError &e) {
            // The server is not ready yet (tried again next round), a table is in use, or the
            // server refuses the log-on.
            if (e.ErrorCode() == ErrorCodes::TableInUse || e.ErrorCode() == ErrorCodes::LogOnRefused)
                m_watch->setInterval(std::min(m_watch->interval() * 2, LongestWatchMs));
        }
    }

    enum class TxPlace { None, Shared, Own };

    TServerAccount m_account;
    QString m_database;
    QString m_owner; // this session on this database, process-wide; also its own connection's name
    SharedServerConnection m_shared;
    QString m_sharedName;                   // the shared connection this session's statements are on
    bool m_user = false;                    // counted among the shared connection's users
    bool m_ownOpen = false;
    mutable bool m_ownLost = false;
    QString m_lastName;                     // the connection of the last statement
    bool m_forceShared = false;
    TxPlace m_txPlace = TxPlace::None;
    QElapsedTimer m_sinceUse;               // since the last statement
    mutable bool m_transactionLost = false; // a transaction's rows went with the connection
    std::map<QString, Counts> m_locks;      // this session's own
    std::unique_ptr<QTimer> m_watch;        // while locks are held across think time
    std::unique_ptr<LogOnProbe> m_probe;    // whether the server answers, while it is away
};

} // namespace

std::unique_ptr<Backend> makePostgresBackend(const QString &host, int port, const QString &user,
                                             const QString &password, const QString &database,
                                             const QString &sessionName)
{
    return std::make_unique<PostgresBackend>(TServerAccount{host, port, user, password}, database, sessionName);
}

void CreateRemoteDatabase(const TServerAccount &account, const QString &databaseName)
{
    const QString name = uniqueConnectionName(u"lxpg-admin"_s);
    std::optional<EDBEngineError> failure;
    {
        QSqlDatabase db = openServerConnection(name, account, u"postgres"_s);
        if (!db.isOpen()) {
            failure = serverError(account, u"postgres"_s, db.lastError());
        } else {
            QSqlQuery q(db);
            q.prepare(u"SELECT 1 FROM pg_database WHERE datname = ?"_s);
            q.bindValue(0, databaseName);
            q.exec();
            if (!q.next()) {
                QSqlQuery create(db);
                if (!create.exec(u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0"_s.arg(quoteIdent(databaseName)))
                    && create.lastError().nativeErrorCode() != u"42P04"_s)
                    failure = EDBEngineError(ErrorCodes::EngineFailure,
                                             u"De database %1 kan niet worden gemaakt op %2:%3: %4"_s
                                                 .arg(databaseName, account.host)
                                                 .arg(account.port)
                                                 .arg(create.lastError().databaseText()),
                                             databaseName);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (failure)
        throw *failure;
}

bool ServerAnswersLogOn(const TServerAccount &account, const QString &database)
{
    const QString name = uniqueConnectionName(u"lxpg-probe"_s);
    bool answered = false;
    {
        // The shortest time the driver allows: a wait window that polls stays responsive.
        QSqlDatabase db = openServerConnection(name, account, database, 2);
        answered = db.isOpen() || (!serverBusy(db.lastError()) && logOnRefusal(db.lastError().text()) != Refusal::None);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answered;
}

} // namespace lx::db
