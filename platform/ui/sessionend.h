#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QSet>

class QSocketNotifier;
class QWidget;

namespace lx::ui {

// True from the moment the desktop session ends (SIGTERM, SIGHUP) until the program is gone.
// Read through the application object, so an exercise module, which carries its own copy of
// this library, sees the same answer as the program that loaded it.
bool sessionEnding();

// Watches for the end of the desktop session while it lives. Then it closes the windows the way
// the user's close does, the innermost modal form first, so every form stores its open edits by
// its own close path; no box is shown while it does (see messagebox.h), and a form that refuses
// to close does not stop the end. Then the event loop ends. A statement that waits for the server
// then is given up within a few seconds (platform/db/driverwait.h), and the windows are closed
// only once it returned. One watcher at a time.
class SessionEnd : public QObject
{
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd &) = delete;
    SessionEnd &operator=(const SessionEnd &) = delete;

private:
    void asked();
    void begin();
    void closeNext();
    bool underAWait();
    void closeModal(QWidget *modal);
    void closeWindows();
    void queueNext();
    bool refused(QWidget *widget) const;

    QSocketNotifier *m_notifier = nullptr;
    QSet<QWidget *> m_closing;           // modal forms whose close is running now
    QList<QPointer<QWidget>> m_refused;  // modal forms that would not close
    bool m_asked = false;
    bool m_begun = false;
    bool m_windowsClosed = false;
};

} // namespace lx::ui
