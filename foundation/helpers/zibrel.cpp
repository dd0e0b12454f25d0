#include "foundation/helpers/zibrel.h"

#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Zibrel {

namespace {

// Drops the left clicks that reach the pause's own loop. A form that something handled during the
// pause opens runs a loop of its own, and its clicks are its own: were they dropped too, the mouse
// would do nothing in that form until it closed.
class LeftClickDropper : public QObject
{
public:
    LeftClickDropper() : m_level(QThread::currentThread()->loopLevel() + 1) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (QThread::currentThread()->loopLevel() > m_level)
            return false;
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    }

private:
    const int m_level;
};

// A local event loop until the time is up: events are handled as they come, without spinning.
void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int GetMax(int a, int b)
{
    return std::max(a, b);
}

int GetMin(int a, int b)
{
    return std::min(a, b);
}

bool InRange(int value, int min, int max)
{
    return min <= value && value <= max;
}

void Pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    LeftClickDropper dropper;
    app->installEventFilter(&dropper);
    runEventsFor(milliseconds);
    app->removeEventFilter(&dropper);
}

void Delay(int milliseconds, bool processMessages)
{
    if (milliseconds <= 0)
        return;
    if (processMessages && QCoreApplication::instance())
        runEventsFor(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QObject *FindComponentByTag(const QObject *owner, const QMetaObject &metaObject, int tag)
{
    if (!owner)
        return nullptr;
    for (QObject *child : owner->findChildren<QObject *>()) {
        if (!child->metaObject()->inherits(&metaObject))
            continue;
        const QVariant value = child->property("Tag");
        if (value.isValid() && value.toInt() == tag)
            return child;
    }
    return nullptr;
}

int RectsIntersect(const QRect &a, const QRect &b)
{
    // Right and bottom edges lie just outside the rectangle, as in the rectangles of old.
    const int aLeft = a.x(), aRight = a.x() + a.width(), aTop = a.y(), aBottom = a.y() + a.height();
    const int bLeft = b.x(), bRight = b.x() + b.width(), bTop = b.y(), bBottom = b.y() + b.height();
    const bool horizontal = (aLeft >= bLeft && aLeft < bRight) || (bLeft >= aLeft && bLeft < aRight);
    const bool vertical = (aTop >= bTop && aTop < bBottom) || (bTop >= aTop && bTop < aBottom);
    if (!horizontal || !vertical)
        return 0;
    return (std::min(aRight, bRight) - std::max(aLeft, bLeft)) * (std::min(aBottom, bBottom) - std::max(aTop, bTop));
}

int DayDifference(bool isSigned, const QDateTime &first, const QDateTime &second)
{
    const int days = static_cast<int>(first.date().daysTo(second.date()));
    return isSigned ? days : std::abs(days);
}

int TimeToSeconds(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

int FindStrInList(const QStringList &list, const QString &text)
{
    return static_cast<int>(list.indexOf(text));
}

void ShowInfo(const QString &text)
{
    lx::ui::information(text);
}

bool AskYesNo(const QString &text)
{
    return lx::ui::askYesNo(text);
}

int LogicalXToDevice(const QPainter &painter, int distance)
{
    const QTransform t = painter.combinedTransform();
    return qRound((t.map(QPointF(distance, 0)) - t.map(QPointF(0, 0))).x());
}

int LogicalYToDevice(const QPainter &painter, int distance)
{
    const QTransform t = painter.combinedTransform();
    return qRound((t.map(QPointF(0, distance)) - t.map(QPointF(0, 0))).y());
}

} // namespace Zibrel
