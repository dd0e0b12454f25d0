#pragma once

// A PostgreSQL server of one test's own, on loopback, that the test may stop and start again
// (the server of the run is shared by every test that runs at the same time). It needs the
// server programs scripts/test finds; initdb refuses root, so as root it runs as "postgres".

#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace lx::test {

class PrivateCluster
{
public:
    PrivateCluster()
    {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
                m_bin = bin;
        }
    }
    ~PrivateCluster()
    {
        if (m_created)
            run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"),
                                           QStringLiteral("stop")});
    }
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    bool available() const { return !m_bin.isEmpty() && m_dir.isValid(); }
    const QString &error() const { return m_error; }

    // Creates the cluster with the role "Admin" and starts it; false (see error()) on failure.
    bool create()
    {
        if (!available()) {
            m_error = QStringLiteral("no PostgreSQL server programs in /usr/lib/postgresql");
            return false;
        }
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QDir().mkpath(data());
        QFile pw(m_dir.path() + QStringLiteral("/pw"));
        if (!pw.open(QIODevice::WriteOnly))
            return false;
        pw.write("postgres\n");
        pw.close();
        if (::geteuid() == 0) {
            run(QStringLiteral("/usr/bin/chown"), {QStringLiteral("postgres"), data(), pw.fileName()}, false);
        }
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                                            QStringLiteral("-U"), QStringLiteral("postgres"),
                                            QStringLiteral("--pwfile=") + pw.fileName(), QStringLiteral("-E"),
                                            QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")}))
            return false;
        m_created = true;
        // The free port found is free no longer once another process of the run takes it first.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            m_port = probe.serverPort();
            probe.close();
            started = start();
            if (!started && !serverLog().contains(QStringLiteral("Address already in use")))
                return false;
        }
        if (!started)
            return false;
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("postgres"));
        psql.setProcessEnvironment(env);
        psql.start(m_bin + QStringLiteral("/psql"),
                   {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                    QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"),
                    QStringLiteral("-q"), QStringLiteral("-c"),
                    QStringLiteral("CREATE ROLE \"Admin\" LOGIN SUPERUSER PASSWORD 'lxprivate'")});
        if (!psql.waitForFinished(60000) || psql.exitCode() != 0) {
            m_error = QString::fromLocal8Bit(psql.readAllStandardError());
            return false;
        }
        return true;
    }

    // Server settings for the next start, e.g. "-c max_connections=3".
    void setServerOptions(const QString &options) { m_options = options; }

    bool start()
    {
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-l"), data() + QStringLiteral("/server.log"),
                    QStringLiteral("-w"), QStringLiteral("-o"),
                    QStringLiteral("-h 127.0.0.1 -p %1 -k %2 -c fsync=off %3").arg(m_port).arg(data(), m_options),
                    QStringLiteral("start")});
    }

    // Stops at once, as a crash or a power cut would: every connection is dropped.
    bool stop()
    {
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"),
                                              QStringLiteral("-w"), QStringLiteral("stop")});
    }

    // Replaces the server's pg_hba.conf by these lines and has the server read it again.
    bool setHostRules(const QString &rules)
    {
        QFile hba(data() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(rules.toUtf8()) < 0) {
            m_error = QStringLiteral("pg_hba.conf: ") + hba.errorString();
            return false;
        }
        hba.close();
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-w"), QStringLiteral("reload")});
    }

    // What the server wrote to its log so far.
    QString serverLog() const
    {
        QFile log(data() + QStringLiteral("/server.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    lx::db::TServerAccount account() const
    {
        return {QStringLiteral("127.0.0.1"), m_port, QStringLiteral("Admin"), QStringLiteral("lxprivate")};
    }

private:
    QString data() const { return m_dir.path() + QStringLiteral("/pg"); }

    bool run(const QString &program, const QStringList &args, bool asServerUser = true)
    {
        QProcess p;
        const QString path = program.startsWith(u'/') ? program : m_bin + u'/' + program;
        if (asServerUser && ::geteuid() == 0)
            p.start(QStringLiteral("/usr/sbin/runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                                    QStringLiteral("--"), path} + args);
        else
            p.start(path, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
            return false;
        }
        return true;
    }

    QString m_bin;
    QTemporaryDir m_dir;
    QString m_error;
    QString m_options;
    int m_port = 0;
    bool m_created = false;
};

} // namespace lx::test
