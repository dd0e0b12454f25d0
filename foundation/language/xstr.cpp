/*
 * Shared text helpers: the default letter set, field splitting on a separator, marked-text
 * extraction and small search helpers. SplitStrAtChar is the core: the list form calls it on the
 * remaining text again and again, and GetStrPartAt, SetStrPartAt and GetParameter all split
 * through it, so they share its quoted-field rule. Searches return 1-based positions, with 0 for
 * not found.
 */
#include "foundation/language/xstr.h"

using namespace Qt::StringLiterals;

namespace XStr {
namespace {

QString buildLetters()
{
    const QString lower = u"abcdefghijklmnopqrstuvwxyz"
                          u"àáâãäåæçèéêëìíîïñòóôõöùúûüýÿ"
                          u"ÿ"_s;
    QString upper = lower;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    }
    return lower + upper + u"_-'"_s;
}

} // namespace

const QString Letters = buildLetters();
const QString InterPunction = u"`!&():;\",.?\u00BF"_s;

int CountChar(QStringView sub, QStringView s)
{
    if (sub.isEmpty() || s.size() < sub.size())
        return 0;
    int count = 0;
    qsizetype from = 0;
    // The search resumes after the whole match, so overlapping matches are not counted: "aa"
    // occurs once in "aaa".
    while ((from = s.indexOf(sub, from)) >= 0) {
        ++count;
        from += sub.size();
    }
    return count;
}

int PosFrom(QStringView sub, QStringView s, int from)
{
    if (sub.isEmpty())
        return 0;
    // A from below 1 counts as 1. The position is shifted to 0-based and back, so a -1 from
    // indexOf becomes 0. For example, PosFrom("b", "abcb", 3) searches from index 2 and returns 4.
    const qsizetype start = from < 1 ? 0 : from - 1;
    if (start >= s.size())
        return 0;
    return int(s.indexOf(sub, start) + 1);
}

QString GetRightStr(const QString &s, int n)
{
    if (n <= 0)
        return {};
    return n >= s.size() ? s : s.right(n);
}

QString StripLast(const QString &s)
{
    return s.isEmpty() ? s : s.left(s.size() - 1);
}

QString GetLastChar(const QString &s)
{
    return s.isEmpty() ? QString() : s.right(1);
}

int SplitStrAtChar(const QString &s, const QString &sep, QString &left, QString &right)
{
    if (sep.isEmpty())
        return 0;
    const qsizetype p = s.indexOf(sep);
    if (p < 0)
        return 0;
    if (!s.trimmed().startsWith(u'"')) {
        left = s.left(p);
        right = s.mid(p + sep.size());
        return int(p + 1);
    }
    // Example with sep "|": in "\"a|b\"|c" the first "|" is at 2 and the second at 5, so left
    // becomes "a|b", right becomes "c", and 6 is returned. A split at index 0 returns 1, so 0
    // means only that no split happened.
    const qsizetype q = s.indexOf(sep, p + sep.size());
    if (q < 0)
        return 0;
    left = s.left(q);
    left.remove(u'"');
    right = s.mid(q + sep.size());
    return int(q + 1);
}

int SplitStrAtChar(const QString &s, const QString &sep, QStringList &list)
{
    if (s.isEmpty() || sep.isEmpty())
        return 0;
    // The appended separator closes the last field, so "a|b" becomes "a|b|" and yields "a" and
    // "b". The loop ends when the remaining text holds no separator.
    QString rest = s + sep;
    QString left;
    QString right;
    int added = 0;
    while (SplitStrAtChar(rest, sep, left, right) != 0) {
        list.append(left);
        ++added;
        rest = right;
    }
    return added;
}

QString GetStrPartAt(const QString &s, const QString &sep, int index)
{
    if (index < 0)
        return {};
    QStringList fields;
    SplitStrAtChar(s, sep, fields);
    return index < fields.size() ? fields.at(index) : QString();
}

QString SetStrPartAt(const QString &s, const QString &sep, int index, const QString &value)
{
    QStringList fields;
    SplitStrAtChar(s, sep, fields);
    if (index < 0 || index >= fields.size())
        return s;
    // Joining with sep gives back the same shape, because a trailing separator leaves an empty
    // last field: "a|b|" splits into "a", "b" and "" and joins back to "a|b|".
    fields[index] = value;
    return fields.join(sep);
}

QString ChangeInStr(const QString &s, const QString &oldStr, const QString &newStr)
{
    if (oldStr.isEmpty())
        return s;
    QString result = s;
    result.replace(oldStr, newStr, Qt::CaseSensitive);
    return result;
}

QString GetParameter(const QString &s, int n, QChar sepChar)
{
    if (n < 1)
        return {};
    const QString sep(sepChar);
    QString text = s;
    // When there are too few separators, n more are appended so that each split finds one and
    // missing fields come out empty.
    if (CountChar(sep, text) < n)
        text += QString(n, sepChar);
    QString left;
    QString right;
    SplitStrAtChar(text, sep, left, right);
    for (int i = 1; i < n; ++i) {
        // Each step splits the previous right part with a closing separator added. For "x, y, z"
        // and n = 2, the first split gives left "x" and right " y, z", and the loop then takes "
        // y" and trims it to "y".
        SplitStrAtChar(right + sep, sep, left, right);
        left = left.trimmed();
    }
    return left;
}

QString GetMarkedText(const QString &s, const QString &markers)
{
    if (markers.size() < 2)
        return {};
    const qsizetype open = s.indexOf(markers.at(0));
    // Equal markers ('"' and '"'): the closing one is the next after the opening one.
    const qsizetype close = markers.at(0) == markers.at(1) ? (open < 0 ? -1 : s.indexOf(markers.at(1), open + 1))
                                                           : s.indexOf(markers.at(1));
    if (open < 0 || close < 0 || close < open)
        return {};
    return s.mid(open + 1, close - open - 1);
}

QString SetMarkedText2(const QString &s, const QString &openStr, const QString &closeStr,
                       const QString &insertStr, bool whole)
{
    if (openStr.isEmpty() || closeStr.isEmpty())
        return s;
    const qsizetype open = s.indexOf(openStr);
    if (open < 0)
        return s;
    // The closer is searched for only after the opener. For "a[bc]d" with insertStr "X", whole
    // gives "aXd" and otherwise "a[X]d".
    const qsizetype close = s.indexOf(closeStr, open + openStr.size());
    if (close < 0)
        return s;
    QString result = s;
    if (whole)
        result.replace(open, close + closeStr.size() - open, insertStr);
    else
        result.replace(open + openStr.size(), close - open - openStr.size(), insertStr);
    return result;
}

QString ReplaceMarkedText(const QString &s, const QString &insertStr)
{
    return SetMarkedText2(s, u"["_s, u"]"_s, insertStr, true);
}

QString GetLeftStrToChar(const QString &s, const QString &sub)
{
    if (sub.isEmpty())
        return s;
    const qsizetype p = s.indexOf(sub);
    return p < 0 ? s : s.left(p);
}

bool IsNumeric(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString LowerAZ(QString s)
{
    for (QChar &c : s)
        c = LowerAZ(c);
    return s;
}

} // namespace XStr
