#pragma once

#include "platform/db/database.h"

#include <QStringList>

namespace lx::db {

// One transaction over some tables of a database, rolled back unless it was committed: an
// exception half-way leaves the tables as they were.
class TTransaction
{
public:
    TTransaction(TDatabase &db, const QStringList &tableNames)
        : m_db(db)
    {
        m_db.StartTransaction(tableNames);
    }
    ~TTransaction()
    {
        if (m_done)
            return;
        try {
            m_db.Rollback();
        } catch (...) {
            // The server has dropped the transaction with the connection.
        }
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    void Commit()
    {
        m_db.Commit();
        m_done = true;
    }

private:
    TDatabase &m_db;
    bool m_done = false;
};

} // namespace lx::db
