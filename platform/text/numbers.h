#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace lx {

// Rounds to the nearest whole number, halves to the even neighbour (62.5 -> 62, 63.5 -> 64).
std::int64_t roundHalfEven(double value);

// Whole percentage of part in total, computed exactly in integers with halves to even
// (23 of 40 is 57.5 %, which becomes 58). A total of 0 gives 0.
int percentage(std::int64_t part, std::int64_t total);

// The platform's short date, Dutch style "d-M-yyyy" (3-1-2026), and its reading back.
// Reading takes "d-M-y" with the year as written (85 stays year 85: callers that expect two-digit
// years correct them); an invalid text gives an invalid QDate.
QString shortDate(const QDate &date);
QDate parseShortDate(const QString &text);
// Time of day as the platform shows it: "H:mm:ss".
QString shortTime(const QTime &time);

// Decimal number with a Dutch comma and the given decimals ("1,5").
QString dutchNumber(double value, int decimals);
// Reads "1,5" or "1.5"; *ok tells whether the whole text was a number.
double parseDutchNumber(const QString &text, bool *ok = nullptr);

} // namespace lx
