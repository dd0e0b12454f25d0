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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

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
        resume();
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
        resume();
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"),
                                              QStringLiteral("-w"), QStringLiteral("stop")});
    }

    // Halts the server's processes (SIGSTOP), as a server hung on its disk: its host still
    // acknowledges every packet, and nothing answers. resume() lets them go on; the cluster
    // resumes them itself before it stops.
    bool pause()
    {
        m_paused = signalServer(SIGSTOP);
        return m_paused;
    }
    bool resume()
    {
        if (!m_paused)
            return true;
        m_paused = !signalServer(SIGCONT);
        return !m_paused;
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

    // The postmaster (first line of postmaster.pid) and every process it started.
    bool signalServer(int signal)
    {
        QFile pidFile(data() + QStringLiteral("/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("no postmaster.pid");
            return false;
        }
        const QByteArray postmaster = pidFile.readLine().trimmed();
        QList<pid_t> pids{pid_t(postmaster.toInt())};
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1) == postmaster)
                pids << pid_t(entry.toInt());
        }
        // The postmaster first: it starts no new process while the others are halted.
        for (pid_t pid : std::as_const(pids)) {
            if (pid <= 0 || ::kill(pid, signal) != 0) {
                m_error = QStringLiteral("kill %1 failed").arg(pid);
                return false;
            }
        }
        return true;
    }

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
    std::atomic<bool> m_paused = false; // resumed from a ResumeLater thread too
};

// Lets a halted server go on after limitMs whatever the test's thread does, so that a program
// that waits on it without end fails its test instead of hanging it.
class ResumeLater
{
public:
    ResumeLater(PrivateCluster &cluster, int limitMs)
        : m_thread([this, &cluster, limitMs] {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_stop; }))
                cluster.resume();
        })
    {
    }
    ~ResumeLater()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ResumeLater(const ResumeLater &) = delete;
    ResumeLater &operator=(const ResumeLater &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;
};

// Starts `cluster` with a new database "school" on it, on which `session`'s alias "Test" lives;
// false when the server did not start (cluster.error() says why).
inline bool StartSchoolDatabase(PrivateCluster &cluster, lx::db::TSession &session)
{
    using namespace Qt::StringLiterals;
    if (!cluster.create())
        return false;
    lx::db::CreateRemoteDatabase(cluster.account(), u"school"_s);
    session.SetRemoteAccount(cluster.account());
    session.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    return true;
}

} // namespace lx::test
