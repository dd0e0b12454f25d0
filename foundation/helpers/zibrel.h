#pragma once

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

class QPainter;

// Small helpers every program links: integers and ranges, waits that keep the window alive,
// lookup by tag, message boxes, day and time arithmetic.
namespace Zibrel {

int GetMax(int a, int b);
int GetMin(int a, int b);
// min <= value <= max
bool InRange(int value, int min, int max);

// Waits the time while the program goes on handling events, except left mouse clicks, which are
// dropped (a click during the pause has no effect).
void Pause(int milliseconds);
// Waits the time, handling all events meanwhile when asked, otherwise only waiting.
void Delay(int milliseconds, bool processMessages);

// The first object below the owner, in creation order, of the class (or a descendant) whose
// "Tag" property holds the tag; nullptr when none.
QObject *FindComponentByTag(const QObject *owner, const QMetaObject &metaObject, int tag);
template <class T>
T *FindComponentByTag(const QObject *owner, int tag)
{
    return static_cast<T *>(FindComponentByTag(owner, T::staticMetaObject, tag));
}

// Area of the overlap of two rectangles; 0 when they do not overlap.
int RectsIntersect(const QRect &a, const QRect &b);
// Whole calendar days from first to second: the absolute value, or signed when asked.
int DayDifference(bool isSigned, const QDateTime &first, const QDateTime &second);
// Seconds since midnight; milliseconds dropped.
int TimeToSeconds(const QTime &time);
// Index of the first line equal to the text (case counts); -1 when none.
int FindStrInList(const QStringList &list, const QString &text);

void ShowInfo(const QString &text);
bool AskYesNo(const QString &text);

// A distance along x (or y) from the painter's logical units to device units.
int LogicalXToDevice(const QPainter &painter, int distance);
int LogicalYToDevice(const QPainter &painter, int distance);

} // namespace Zibrel
