/*
 * Keeps the state of one shared server connection as a QVariantHash, stored in a dynamic property
 * named by m_key on one QObject that is found by object name under the application object. Each
 * method loads the whole hash, changes its copy and stores it back, so no reference into the state
 * is ever kept. The hash holds "name", "lost", "users", "transaction" and "locks". "locks" maps
 * "key:sub" to holders named "X owner" or "S owner", each with a count. The account and database
 * are part of m_key, so two logins to the same database keep separate states.
 */
#include "platform/db/sharedconnection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QObject>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

// The object name by which every copy of the engine finds the same state object; it must be the
// same in each copy.
const QString StateObject = u"lx-db-shared-connections"_s;

// A plain QObject under the application object: every copy of the engine finds the same one.
// Without an application object each copy keeps its own.
QObject &stateObject()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QObject *found = app->findChild<QObject *>(StateObject, Qt::FindDirectChildrenOnly))
            return *found;
        // Parented to the application object, so it lives as long as that object and the next
        // findChild finds it.
        auto *made = new QObject(app);
        made->setObjectName(StateObject);
        return *made;
    }
    static QObject *own = new QObject; // outlives the sessions that are statics themselves
    return *own;
}

// Joins key and sub, e.g. key 7 and sub 42 give "7:42"; everyLock and rowsOfOthers split this at
// the colon again.
QString lockId(int key, qint64 sub)
{
    return u"%1:%2"_s.arg(key).arg(sub);
}

// The mode letter and a space before the owner, e.g. "X s1". With an empty owner it gives only the
// prefix "X " or "S ", which the counting methods match against holder names.
QString holder(const QString &owner, bool exclusive)
{
    return (exclusive ? u"X "_s : u"S "_s) + owner;
}

// Puts one lock's holders back into the state; a lock nobody holds any more is dropped.
void putHolders(QVariantHash &state, const QString &id, const QVariantHash &holders)
{
    // The locks map is copied out, changed and written back whole, because the state holds only
    // values.
    QVariantHash locks = state.value(u"locks"_s).toHash();
    if (holders.isEmpty())
        locks.remove(id);
    else
        locks[id] = holders;
    state[u"locks"_s] = locks;
}

} // namespace

SharedServerConnection::SharedServerConnection(const TServerAccount &account, const QString &database)
{
    // The password tells two logins apart without being kept in the clear.
    const QByteArray login = QCryptographicHash::hash(account.password.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // For example, host "db", port 5432, user "u" and database "d" give "lxpg db:5432 u d "
    // followed by 16 hex digits of the password's SHA-256.
    m_key = "lxpg " + u"%1:%2 %3 %4 "_s.arg(account.host).arg(account.port).arg(account.user, database).toUtf8() + login;
}

QVariantHash SharedServerConnection::load() const
{
    return stateObject().property(m_key.constData()).toHash();
}

void SharedServerConnection::store(const QVariantHash &state)
{
    // An empty state is stored as an invalid QVariant, which removes the dynamic property, so a
    // closed connection leaves nothing on the object.
    stateObject().setProperty(m_key.constData(), state.isEmpty() ? QVariant() : QVariant(state));
}

QString SharedServerConnection::name() const
{
    return load().value(u"name"_s).toString();
}

void SharedServerConnection::setName(const QString &name)
{
    QVariantHash state = load();
    state[u"name"_s] = name;
    state.remove(u"lost"_s);
    store(state);
}

bool SharedServerConnection::lost() const
{
    return load().value(u"lost"_s).toBool();
}

void SharedServerConnection::markLost()
{
    QVariantHash state = load();
    state[u"lost"_s] = true;
    store(state);
}

void SharedServerConnection::addUser()
{
    QVariantHash state = load();
    state[u"users"_s] = state.value(u"users"_s).toInt() + 1;
    store(state);
}

int SharedServerConnection::removeUser()
{
    QVariantHash state = load();
    // Clamped at zero, so a removal without a matching addUser never goes negative. At zero the
    // whole state goes, including locks and transaction owner.
    const int users = std::max(0, state.value(u"users"_s).toInt() - 1);
    if (users == 0)
        state.clear(); // the connection closes: nothing of it stays
    else
        state[u"users"_s] = users;
    store(state);
    return users;
}

QString SharedServerConnection::transactionOwner() const
{
    return load().value(u"transaction"_s).toString();
}

void SharedServerConnection::setTransactionOwner(const QString &owner)
{
    QVariantHash state = load();
    if (owner.isEmpty())
        state.remove(u"transaction"_s);
    else
        state[u"transaction"_s] = owner;
    store(state);
}

int SharedServerConnection::heldBy(const QString &owner, const Lock &lock) const
{
    const QVariantHash locks = load().value(u"locks"_s).toHash();
    // Counts only this owner in the given mode; the same owner's count in the other mode is not
    // included. The result is 0 when the lock or holder is absent.
    return locks.value(lockId(lock.key, lock.sub)).toHash().value(holder(owner, lock.exclusive)).toInt();
}

int SharedServerConnection::heldByOthers(const QString &owner, int key, qint64 sub, bool exclusive) const
{
    const QVariantHash holders = load().value(u"locks"_s).toHash().value(lockId(key, sub)).toHash();
    const QString mine = holder(owner, exclusive);
    // The bare mode prefix makes startsWith match every holder in that mode, and mine is skipped.
    // For example, holders {"X a":1, "X b":2, "S b":1} with owner a and exclusive true give 2.
    const QString mode = holder(QString(), exclusive);
    int count = 0;
    for (auto it = holders.begin(); it != holders.end(); ++it) {
        if (it.key() != mine && it.key().startsWith(mode))
            count += it.value().toInt();
    }
    return count;
}

int SharedServerConnection::heldInAll(const Lock &lock) const
{
    // Like heldByOthers, but with no owner skipped: the sum over every session in the lock's mode.
    const QVariantHash holders = load().value(u"locks"_s).toHash().value(lockId(lock.key, lock.sub)).toHash();
    const QString mode = holder(QString(), lock.exclusive);
    int count = 0;
    for (auto it = holders.begin(); it != holders.end(); ++it) {
        if (it.key().startsWith(mode))
            count += it.value().toInt();
    }
    return count;
}

void SharedServerConnection::add(const QString &owner, const Lock &lock, int delta)
{
    QVariantHash state = load();
    QVariantHash locks = state.value(u"locks"_s).toHash();
    const QString id = lockId(lock.key, lock.sub);
    QVariantHash holders = locks.value(id).toHash();
    const QString who = holder(owner, lock.exclusive);
    // delta may be negative. A count reaching zero or below removes the holder, and putHolders
    // then removes the lock once it has no holder, e.g. "S a" at 1 with delta -1 removes the whole
    // entry if it was alone.
    const int count = holders.value(who).toInt() + delta;
    if (count > 0)
        holders[who] = count;
    else
        holders.remove(who);
    putHolders(state, id, holders);
    store(state);
}

std::vector<SharedServerConnection::Lock> SharedServerConnection::everyLock() const
{
    std::vector<Lock> held;
    const QVariantHash locks = load().value(u"locks"_s).toHash();
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        const QStringList parts = it.key().split(u':');
        const QVariantHash holders = it.value().toHash();
        // One entry for each mode that has a holder with a positive count, so a lock held both
        // shared and exclusive gives two entries; the break stops after the first such holder.
        for (const bool exclusive : {true, false}) {
            const QString mode = holder(QString(), exclusive);
            for (auto h = holders.begin(); h != holders.end(); ++h) {
                if (h.key().startsWith(mode) && h.value().toInt() > 0) {
                    // Key and sub are parsed back from "key:sub".
                    held.push_back({parts.value(0).toInt(), parts.value(1).toLongLong(), exclusive});
                    break;
                }
            }
        }
    }
    return held;
}

void SharedServerConnection::dropLock(const Lock &lock)
{
    QVariantHash state = load();
    QVariantHash locks = state.value(u"locks"_s).toHash();
    const QString id = lockId(lock.key, lock.sub);
    QVariantHash holders = locks.value(id).toHash();
    const QString mode = holder(QString(), lock.exclusive);
    // Every holder of that mode is erased, whatever its owner; holders of the other mode stay.
    for (auto it = holders.begin(); it != holders.end();) {
        if (it.key().startsWith(mode))
            it = holders.erase(it);
        else
            ++it;
    }
    putHolders(state, id, holders);
    store(state);
}

std::vector<qint64> SharedServerConnection::rowsOfOthers(const QString &owner, int key) const
{
    std::vector<qint64> rows;
    // The colon keeps key 7 from matching the locks of key 70, e.g. "7:" matches "7:12" but not
    // "70:12".
    const QString prefix = QString::number(key) + u':';
    const QVariantHash locks = load().value(u"locks"_s).toHash();
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const qint64 sub = it.key().mid(prefix.size()).toLongLong();
        // A sub of 0 is left out, and only exclusive holds by another owner count.
        if (sub != 0 && heldByOthers(owner, key, sub, true) > 0)
            rows.push_back(sub);
    }
    return rows;
}

} // namespace lx::db
