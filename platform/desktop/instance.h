#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

namespace lx::desktop {

// One running copy per user session. The first copy holds a lock file and listens on a local
// socket; a later copy finds the lock taken, asks the first copy to restore itself and ends.
// A copy that died leaves no lasting lock: the next start takes it over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True for the first copy (it then listens for later copies); false once the request to
    // restore has been handed to the copy that runs already.
    bool claim();
    bool isFirst() const { return m_first; }

signals:
    void restoreRequested();

private:
    void listen();
    void acceptConnections();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};

// Every program announces its window title on a local socket of that name, so another program
// can ask whether "a window titled X exists" with a connection test.
class WindowBeacon : public QObject
{
    Q_OBJECT
public:
    explicit WindowBeacon(const QString &title, QObject *parent = nullptr);
    ~WindowBeacon() override;
    bool isListening() const;
    // Stops announcing the title, for a program that is closing.
    void withdraw();

private:
    QLocalServer *m_server = nullptr;
};

bool windowExists(const QString &title);

// Withdraws every title this process announces. A program that starts another and then closes
// calls it first: while it is still closing, the other must not find its window.
void withdrawWindowTitles();

// What a program does when a later copy asks: show the window again, in front.
void restoreWindow(QWidget *window);

} // namespace lx::desktop
