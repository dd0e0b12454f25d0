/*
 * Treats each line as a record of "|"-closed fields, whose positions are named by the schema. A
 * field name becomes an index by counting the separators before it in the schema, and each read or
 * write then splits or rebuilds the line at RP through XStr::GetStrPartAt and SetStrPartAt. RP,
 * Eof and Bof form a cursor that First, Last, Next and Previous move and CheckRP clamps. SortList
 * reads one integer key per line and reorders keys and lines together.
 */
#include "foundation/language/xstringlist.h"

#include "foundation/language/xstr.h"
#include "platform/base/random.h"
#include "platform/ui/hourglass.h"

#include <QGuiApplication>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

EXStringListError::EXStringListError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

TXStringList::TXStringList(const QString &schema)
    : m_separator(u"|"_s)
    , m_safe(10, u'|')
{
    SetSchema(schema);
}

void TXStringList::SetSchema(const QString &s)
{
    m_schema = s;
    // The closing separator makes CountChar(separator, schema) equal the field count, which
    // AddRecord relies on.
    if (!m_schema.isEmpty() && !m_schema.endsWith(m_separator))
        m_schema += m_separator;
}

void TXStringList::Assign(const TXStringList &source)
{
    QStringList::operator=(source);
    m_separator = source.m_separator;
    m_schema = source.m_schema;
    RP = source.RP;
    Eof = source.Eof;
    Bof = source.Bof;
}

QString TXStringList::Text() const
{
    QString text;
    for (const QString &line : *this) {
        text += line;
        text += u"\r\n"_s;
    }
    return text;
}

void TXStringList::SetText(const QString &text)
{
    clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    // CR LF counts as one break, and a break at the very end adds no empty line: "a\r\nb\n\nc"
    // gives "a", "b", "" and "c", while "a\r\n" gives only "a".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        append(text.mid(start));
}

void TXStringList::First()
{
    RP = 0;
    Bof = true;
    Eof = isEmpty();
}

void TXStringList::Last()
{
    if (isEmpty()) {
        RP = 0;
        Bof = true;
    } else {
        RP = RecordCount() - 1;
        Bof = false;
    }
    // Eof is set even when records exist, so a loop that tests Eof before reading stops at once
    // after Last.
    Eof = true;
}

void TXStringList::Next()
{
    if (isEmpty()) {
        Eof = true;
        Bof = true;
        return;
    }
    CheckRP();
    // On the last record RP stays where it is and Eof is set, so a loop that reads and then calls
    // Next until Eof reads the last record once.
    if (RP >= RecordCount() - 1) {
        Eof = true;
    } else {
        ++RP;
        Eof = false;
    }
}

void TXStringList::Previous()
{
    if (isEmpty()) {
        Eof = true;
        Bof = true;
        return;
    }
    CheckRP();
    if (RP <= 0) {
        Bof = true;
    } else {
        --RP;
        Bof = false;
    }
}

void TXStringList::CheckRP()
{
    if (isEmpty() || RP < 0)
        RP = 0;
    else if (RP > RecordCount() - 1)
        RP = RecordCount() - 1;
}

// The first occurrence wins, also inside a longer name ("Count" finds "ErrorCount").
int TXStringList::GetFieldIndex(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    const QString haystack = XStr::LowerAZ(m_schema + m_safe);
    const qsizetype p = haystack.indexOf(XStr::LowerAZ(name));
    if (p < 0)
        return -1;
    // For schema "ErrorCount|WordStr|Date|" and name "date", the match is at 19 and two separators
    // come before it, so the index is 2. A match that starts in the m_safe padding is counted over
    // the whole schema, which gives the field count.
    return XStr::CountChar(m_separator, QStringView(m_schema).left(qMin(p, m_schema.size())));
}

int TXStringList::FieldIndexForAccess(const QString &name)
{
    CheckRP();
    if (isEmpty())
        throw EXStringListError(u"Recordindex buiten bereik"_s);
    if (m_schema.isEmpty())
        throw EXStringListError(u"Schema is onbekend"_s);
    const int index = GetFieldIndex(name);
    if (index < 0)
        throw EXStringListError(u"Veld %1 niet gevonden"_s.arg(name));
    return index;
}

QString TXStringList::GetValueAsString(const QString &name)
{
    const int index = FieldIndexForAccess(name);
    return XStr::GetStrPartAt(at(RP), m_separator, index);
}

int TXStringList::GetValueAsInteger(const QString &name)
{
    bool ok = false;
    const int value = GetValueAsString(name).toInt(&ok);
    return ok ? value : 0;
}

void TXStringList::SetValueByName(const QString &name, const QString &value)
{
    const int index = FieldIndexForAccess(name);
    (*this)[RP] = XStr::SetStrPartAt(at(RP), m_separator, index, SafeValue(value));
}

void TXStringList::SetValueByName(const QString &name, int value)
{
    SetValueByName(name, QString::number(value));
}

void TXStringList::IncValueByName(const QString &name, int delta)
{
    SetValueByName(name, GetValueAsInteger(name) + delta);
}

void TXStringList::AddRecord()
{
    if (m_schema.isEmpty())
        throw EXStringListError(u"Schema is onbekend"_s);
    const int fields = XStr::CountChar(m_separator, m_schema);
    if (fields == 0)
        throw EXStringListError(u"Geen separator in schema gevonden"_s);
    // An empty record is one separator per schema field, for example "|||||" for five fields. RP
    // moves to it, while Eof and Bof keep their values.
    append(m_separator.repeated(fields));
    RP = RecordCount() - 1;
}

void TXStringList::DeleteCurrent()
{
    if (isEmpty())
        return;
    if (RP < 0 || RP >= RecordCount())
        throw EXStringListError(u"Recordindex buiten bereik"_s);
    // RP is not moved, so after the last line is removed it points one past the end until CheckRP,
    // Next or Previous clamps it.
    removeAt(RP);
}

bool TXStringList::Locate(const QString &name, const QString &value)
{
    if (m_schema.isEmpty())
        throw EXStringListError(u"Schema is onbekend"_s);
    const int index = GetFieldIndex(name);
    if (index < 0)
        throw EXStringListError(u"Veld %1 niet gevonden"_s.arg(name));
    for (int i = 0; i < RecordCount(); ++i) {
        // The compare covers the whole field and ignores case, and the first match wins. When
        // nothing matches, RP is unchanged; an empty list returns false.
        if (XStr::GetStrPartAt(at(i), m_separator, index).compare(value, Qt::CaseInsensitive) == 0) {
            RP = i;
            Eof = false;
            Bof = false;
            return true;
        }
    }
    return false;
}

void TXStringList::SortList(const QString &name)
{
    const int index = GetFieldIndex(name);
    if (index < 0 || RecordCount() < 2)
        return;
    // Tools without a window (no QGuiApplication) sort without a cursor to show.
    std::optional<lx::ui::Hourglass> hourglass;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        hourglass.emplace();
    // Keys are read once; an unreadable number sorts as 0 instead of breaking off half-way.
    std::vector<int> keys;
    keys.reserve(size_t(RecordCount()));
    for (const QString &line : std::as_const(*this)) {
        bool ok = false;
        const int key = XStr::GetStrPartAt(line, m_separator, index).toInt(&ok);
        keys.push_back(ok ? key : 0);
    }
    QuickSort(keys, 0, RecordCount() - 1);
}

void TXStringList::QuickSort(std::vector<int> &keys, int l, int r)
{
    while (l < r) {
        // A random pivot is swapped to l. The loop gathers the smaller keys at l+1..m, and the
        // final swap puts the pivot at m, with equal keys staying to its right. Lines are swapped
        // in step with their keys. For example, keys 3,1,2 with pivot 3 give m = 2 and the order
        // 2,1,3.
        const int p = l + lx::Random::below(r - l + 1);
        std::swap(keys[size_t(l)], keys[size_t(p)]);
        swapItemsAt(l, p);
        const int pivot = keys[size_t(l)];
        int m = l;
        for (int i = l + 1; i <= r; ++i) {
            if (keys[size_t(i)] < pivot) {
                ++m;
                std::swap(keys[size_t(i)], keys[size_t(m)]);
                swapItemsAt(i, m);
            }
        }
        std::swap(keys[size_t(l)], keys[size_t(m)]);
        swapItemsAt(l, m);
        // Recurse into the smaller half, loop over the larger: the stack stays shallow.
        if (m - l < r - m) {
            QuickSort(keys, l, m - 1);
            l = m + 1;
        } else {
            QuickSort(keys, m + 1, r);
            r = m - 1;
        }
    }
}

QString TXStringList::SafeValue(const QString &value)
{
    QString safe = value;
    // CR LF is replaced first so that it becomes one blank, not two: "a\r\nb" gives "a b".
    safe.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : safe) {
        if (c == u'|')
            c = u'/';
        else if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    const qsizetype first = [&] {
        qsizetype i = 0;
        while (i < safe.size() && safe.at(i).isSpace())
            ++i;
        return i;
    }();
    // Only a quote that is the first non-blank character is changed, matching the trimmed() test
    // in SplitStrAtChar; later quotes stay.
    if (first < safe.size() && safe.at(first) == u'"')
        safe[first] = u'\'';
    return safe;
}
