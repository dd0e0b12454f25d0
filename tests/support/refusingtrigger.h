#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace lx::test {

// A trigger in the file of a table of a local school (in dataDir) that refuses every change of
// the kind event ("INSERT", "UPDATE", "DELETE") with an engine error, as long as it lives.
class RefusingTrigger
{
public:
    RefusingTrigger(const QString &dataDir, const QString &table, const QString &event)
        : m_path(dataDir + u'/' + table.toLower() + QStringLiteral(".dat"))
        , m_created(exec(QStringLiteral("CREATE TRIGGER lx_refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(event, table)))
    {
    }
    ~RefusingTrigger() { exec(QStringLiteral("DROP TRIGGER IF EXISTS lx_refuse")); }
    RefusingTrigger(const RefusingTrigger &) = delete;
    RefusingTrigger &operator=(const RefusingTrigger &) = delete;

    bool created() const { return m_created; }

private:
    bool exec(const QString &sql) const
    {
        const QString name = QStringLiteral("refusing-trigger");
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            done = db.open() && QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    }

    QString m_path;
    bool m_created;
};

} // namespace lx::test
