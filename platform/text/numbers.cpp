/*
 * Rounding, exact integer percentages and the Dutch forms of dates, times and decimal numbers,
 * both shown and read back.
 */
#include "platform/text/numbers.h"

#include <QStringList>

#include <cfenv>
#include <cmath>

namespace lx {

using namespace Qt::StringLiterals;

std::int64_t roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default;
    // set it explicitly so a library that changed the mode cannot change our results.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return static_cast<std::int64_t>(r);
}

int percentage(std::int64_t part, std::int64_t total)
{
    if (total <= 0)
        return 0;
    // 1 of 8 gives num 100, q 12, rem 4; 2 * 4 equals 8 and q is even, so 12.5 becomes 12. For -1
    // of 8, rem -4 becomes 4 and q becomes -13, which is odd, so the result is -12.
    const std::int64_t num = part * 100;
    std::int64_t q = num / total;
    std::int64_t rem = num % total;
    if (rem < 0) { // floor division for negative parts
        rem += total;
        --q;
    }
    if (2 * rem > total || (2 * rem == total && (q % 2 != 0)))
        ++q;
    return static_cast<int>(q);
}

QString shortDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return u"%1-%2-%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
}

QDate parseShortDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'-');
    if (parts.size() != 3)
        return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    // QDate takes year, month, day; an impossible date such as "31-2-2026" gives an invalid QDate.
    return QDate(v[2], v[1], v[0]);
}

QString shortTime(const QTime &time)
{
    return time.isValid() ? time.toString(u"H:mm:ss"_s) : QString();
}

QString dutchNumber(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

double parseDutchNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace lx
