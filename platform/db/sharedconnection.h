#pragma once

// Internal to the engine: what the sessions of one process know together about their one
// connection to a server database. The launcher and the module it loads each carry their own
// copy of the engine, so this lives in an object of Qt's own that both copies find; it holds
// only Qt's value types.

#include "platform/db/database.h"

#include <QString>
#include <QVariantHash>

#include <vector>

namespace lx::db {

class SharedServerConnection
{
public:
    SharedServerConnection(const TServerAccount &account, const QString &database);

    // The Qt connection name the sessions use now; empty before the first open.
    QString name() const;
    // Opened (again) under this name: no longer lost.
    void setName(const QString &name);
    bool lost() const;
    void markLost();

    // Sessions using the connection; the last one to go closes it.
    void addUser();
    int removeUser();

    // The session whose transaction runs on the connection, empty when none.
    QString transactionOwner() const;
    void setTransactionOwner(const QString &owner);

    // Advisory locks of the connection, counted per session ("S" shared, "X" exclusive).
    struct Lock
    {
        int key;
        qint64 sub;
        bool exclusive;
    };
    int heldBy(const QString &owner, const Lock &lock) const;
    int heldByOthers(const QString &owner, int key, qint64 sub, bool exclusive) const;
    // Every session together.
    int heldInAll(const Lock &lock) const;
    void add(const QString &owner, const Lock &lock, int delta);
    // What the connection holds for all sessions, to take again on a new connection.
    std::vector<Lock> everyLock() const;
    // A lock the new connection could not take again: no session holds it any more.
    void dropLock(const Lock &lock);
    // The rows of a table that another session of this process holds.
    std::vector<qint64> rowsOfOthers(const QString &owner, int key) const;

private:
    QVariantHash load() const;
    void store(const QVariantHash &state);
    QByteArray m_key;
};

} // namespace lx::db
