#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <future>

class QLabel;
class QProgressBar;
class QPushButton;

// The wait for the school's server after "Opnieuw proberen?" was answered with "Ja": trying again
// at once would only bring the same question back while the server is still away.
namespace ServerWait {

// Whether the server of the school (dbsrvr.ini beside mainDir) answers a log-on now, taking or
// refusing it. Always true for a school that keeps its tables in folders.
bool SchoolServerAnswers(const QString &mainDir);

// Shows the wait window until the server of the school answers, "Stoppen" is clicked or the
// server stays away for MaxPolls polls. True when the server answered.
bool WaitForSchoolServer(QWidget *parent = nullptr);

} // namespace ServerWait

// A small window that asks the server once a second whether it is back, with a bar that fills
// as the wait goes on and a button to stop waiting. serverAnswers is asked on each poll, on a
// thread of its own: a log-on to a server that is away takes seconds, and "Stoppen" acts at once
// meanwhile. The form ends only once the question it asked is answered.
class TServerWaitForm : public QDialog
{
public:
    static constexpr int MaxPolls = 60;
    static constexpr int PollMs = 1000;

    explicit TServerWaitForm(std::function<bool()> serverAnswers, QWidget *parent = nullptr,
                             int maxPolls = MaxPolls, int pollMs = PollMs);
    ~TServerWaitForm() override;

    // Runs the wait; true when the server answered.
    bool Wait();
    int Polls() const { return m_polls; }

    QLabel *lbWait = nullptr;
    QProgressBar *pbWait = nullptr;
    QPushButton *btStop = nullptr;

private:
    void Poll();
    void Answered(int wait, bool answers);

    std::function<bool()> m_serverAnswers;
    QTimer m_timer;
    int m_maxPolls = MaxPolls;
    int m_polls = 0;
    int m_waits = 0;
    std::future<void> m_asking;
};
