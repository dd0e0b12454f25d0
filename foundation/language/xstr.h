#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Text helpers the lists, parsers and exercises rest on. Positions are 1-based; no routine raises
// an error or shows a message.
namespace XStr {

// Default letter set of the word iterators: a-z and the lower-case Windows-1252 letters, the same
// with only a-z in capitals (accented capitals are no letters), then "_", "-" and "'".
extern const QString Letters;
// Punctuation that the sentence-gap exercise adds to its letter set.
extern const QString InterPunction;

// Non-overlapping occurrences of sub in s, left to right; 0 when either is empty.
int CountChar(QStringView sub, QStringView s);
// Position of the first sub in s at or after from; 0 when there is none or sub is empty.
int PosFrom(QStringView sub, QStringView s, int from);
QString GetRightStr(const QString &s, int n);
QString StripLast(const QString &s);
QString GetLastChar(const QString &s);

// Splits at the first sep. A text that (blanks trimmed) starts with a double quote is taken to
// hold a quoted field with a separator inside it: the split is then at the second sep and the
// quotes are removed from left. Returns the position of the separator split at, 0 when none
// (left and right are then left as they were).
int SplitStrAtChar(const QString &s, const QString &sep, QString &left, QString &right);
// Every field of s; "a|b|" gives "a", "b" and "". Returns the number of fields added.
int SplitStrAtChar(const QString &s, const QString &sep, QStringList &list);
// Field index (0-based); "" when s has not that many fields.
QString GetStrPartAt(const QString &s, const QString &sep, int index);
// s with field index replaced, fields joined again in the same shape; s when there is no such field.
QString SetStrPartAt(const QString &s, const QString &sep, int index, const QString &value);

// Every occurrence of oldStr replaced, case-sensitive. An empty oldStr changes nothing.
QString ChangeInStr(const QString &s, const QString &oldStr, const QString &newStr);
// The n-th field (1-based); the first one untrimmed, later ones trimmed; "" when missing.
QString GetParameter(const QString &s, int n, QChar sepChar);
// The text between the first opening and the first closing marker (markers = "[]" etc.); with
// equal markers the closing one is the next after the opening one.
QString GetMarkedText(const QString &s, const QString &markers);
QString SetMarkedText2(const QString &s, const QString &openStr, const QString &closeStr,
                       const QString &insertStr, bool whole);
// The part from the first "[" through the "]" after it replaced by insertStr.
QString ReplaceMarkedText(const QString &s, const QString &insertStr);
QString GetLeftStrToChar(const QString &s, const QString &sub);
// Not empty and digits "0"-"9" only.
bool IsNumeric(QStringView s);

// "A"-"Z" to "a"-"z"; every other character, accented capitals too, stays as it is.
QString LowerAZ(QString s);
inline QChar LowerAZ(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

} // namespace XStr
