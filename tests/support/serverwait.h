#pragma once

// The server ends a session's backend a moment after its client closed or lost the connection,
// and lets go of its locks and its slot only then: what a test or benchmark reads of a session
// it just closed, cut or killed is waited for, with a bound, never read once or slept for.

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <ostream>
#include <string>
#include <type_traits>

namespace lx::test {

// Long enough for a loaded machine; short enough that a product that never gets there fails.
inline constexpr int kServerWaitMs = 20000;

struct ServerWait
{
    bool reached = false;
    QString seen;   // what the server showed last
    QString wanted; // what was waited for
    qint64 waitedMs = 0;

    explicit operator bool() const { return reached; }
    QString text() const
    {
        if (reached)
            return QStringLiteral("the server showed %1 after %2 ms").arg(seen).arg(waitedMs);
        return QStringLiteral("after %1 ms the server still showed %2 (waited for %3)").arg(waitedMs).arg(seen, wanted);
    }
};

inline std::ostream &operator<<(std::ostream &out, const ServerWait &wait)
{
    return out << wait.text().toStdString();
}

template<typename T>
QString DescribeSeen(const T &value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

// Looks until look() gives `want` (a value to equal, or a predicate on what was seen), at most
// limitMs; the event loop runs between looks, as the program's own watches need it to.
template<typename Look, typename Want>
ServerWait AwaitServer(Look look, const Want &want, int limitMs = kServerWaitMs)
{
    using Seen = std::decay_t<decltype(look())>;
    const auto reached = [&want](const Seen &seen) {
        if constexpr (std::is_invocable_r_v<bool, const Want &, const Seen &>)
            return bool(want(seen));
        else
            return seen == want;
    };
    ServerWait wait;
    if constexpr (std::is_invocable_r_v<bool, const Want &, const Seen &>)
        wait.wanted = QStringLiteral("the condition");
    else
        wait.wanted = DescribeSeen(want);
    QElapsedTimer clock;
    clock.start();
    Seen seen = look();
    while (!(wait.reached = reached(seen)) && clock.elapsed() < limitMs) {
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
        seen = look();
    }
    wait.seen = DescribeSeen(seen);
    wait.waitedMs = clock.elapsed();
    return wait;
}

} // namespace lx::test
