#pragma once

// The SMTP sink of scripts/test: every mail it receives lands as a file in a Maildir.

#include "platform/text/inifile.h"
#include "platform/mail/mailaccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace lx::test {

struct MailSink
{
    QString host = qEnvironmentVariable("LX_SMTP_HOST");
    QString port = qEnvironmentVariable("LX_SMTP_PORT");
    QString maildir = qEnvironmentVariable("LX_SMTP_MAILDIR");
    bool available() const { return !host.isEmpty() && !port.isEmpty() && !maildir.isEmpty(); }
};

// Writes "mail.ini" with an account on this host and port, without login.
inline bool WriteMailIni(const QString &path, const QString &host, const QString &port, const QString &userName)
{
    lx::IniFile ini(path);
    ini.writeString(QStringLiteral("SetUp"), QStringLiteral("Host"), host);
    ini.writeString(QStringLiteral("SetUp"), QStringLiteral("Port"), port);
    ini.writeString(QStringLiteral("SetUp"), QStringLiteral("UserName"), userName);
    ini.writeBool(QStringLiteral("SetUp"), QStringLiteral("Verificatie"), false);
    ini.writeString(QStringLiteral("SetUp"), QStringLiteral("PassWord"), QString());
    return ini.save();
}

inline QStringList MailFiles(const QString &maildir)
{
    QStringList files;
    for (const char *sub : {"new", "cur"}) {
        QDir dir(maildir + u'/' + QString::fromLatin1(sub));
        for (const QString &name : dir.entryList(QDir::Files))
            files << dir.filePath(name);
    }
    return files;
}

// The mails in the sink whose raw text holds the marker, decoded as a mail program reads them
// (subject, from, to, content_type, charset, body). Waits up to 15 s for `count` of them.
inline QList<QJsonObject> ReadMails(const QString &maildir, const QByteArray &marker, int count)
{
    QElapsedTimer timer;
    timer.start();
    QStringList matching;
    while (timer.elapsed() < 15000) {
        matching.clear();
        for (const QString &file : MailFiles(maildir)) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(marker))
                matching << file;
        }
        if (matching.size() >= count)
            break;
        QThread::msleep(50);
    }
    QList<QJsonObject> mails;
    for (const QString &file : matching) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(LX_SOURCE_DIR "/tests/platform/mail/data/readmail.py"), file});
        python.waitForFinished(15000);
        mails << QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
    return mails;
}

} // namespace lx::test
