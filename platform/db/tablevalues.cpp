// Values: what a field holds, what is bound for it, what is read back.

#include "platform/db/table_p.h"

#include "platform/text/numbers.h"
#include "platform/text/replacingfile.h"

#include <QFile>

namespace lx::db {

// Turns any value into what field f holds, or throws a conversion error. Null, empty text and
// empty bytes become an invalid QVariant. Text is parsed with surrounding spaces trimmed. Whole
// numbers must fit the type: Smallint 40000 throws. Strings are cut to f.size when it is positive,
// so size 5 turns "abcdefg" into "abcde".
QVariant TTable::Impl::normalized(const TFieldDef &f, const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    const bool fromText = value.typeId() == QMetaType::QString;
    // A number or date as text only where it is read as text: every posted field passes here.
    const bool asText = fromText || isText(f.type) || f.type == TFieldType::Blob || f.type == TFieldType::Graphic;
    const QString text = asText ? value.toString() : QString();
    switch (f.type) {
    case TFieldType::String: {
        if (text.isEmpty())
            return {};
        return f.size > 0 && text.size() > f.size ? text.left(f.size) : text;
    }
    case TFieldType::Memo:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::AutoInc: {
        if (fromText && text.trimmed().isEmpty())
            return {};
        bool ok = false;
        const qlonglong v = fromText ? text.trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            throw conversionError(value.toString(), f);
        const qlonglong lo = f.type == TFieldType::Smallint ? -32768 : INT_MIN;
        const qlonglong hi = f.type == TFieldType::Smallint ? 32767 : INT_MAX;
        if (v < lo || v > hi)
            throw conversionError(value.toString(), f);
        return int(v);
    }
    case TFieldType::Boolean:
        if (fromText) {
            const QString t = text.trimmed().toLower();
            // After trimming and lowercasing, true, 1 and waar give true, and false, 0 and onwaar
            // give false. Any other non-empty text throws.
            if (t == u"true"_s || t == u"1"_s || t == u"waar"_s)
                return true;
            if (t == u"false"_s || t == u"0"_s || t == u"onwaar"_s)
                return false;
            if (t.isEmpty())
                return {};
            throw conversionError(value.toString(), f);
        }
        return value.toBool();
    case TFieldType::Float: {
        if (fromText && text.trimmed().isEmpty())
            return {};
        bool ok = false;
        const double v = fromText ? lx::parseDutchNumber(text.trimmed(), &ok) : value.toDouble(&ok);
        if (!ok)
            throw conversionError(value.toString(), f);
        return v;
    }
    case TFieldType::Date: {
        QDate d;
        if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (fromText && text.trimmed().isEmpty())
            return {};
        else if (fromText)
            d = text.contains(u'-') && text.indexOf(u'-') >= 4 ? QDate::fromString(text.left(10), Qt::ISODate)
                                                                : lx::parseShortDate(text.trimmed());
        if (!d.isValid())
            throw conversionError(value.toString(), f);
        return d;
    }
    case TFieldType::Time: {
        QTime t;
        if (value.typeId() == QMetaType::QTime)
            t = value.toTime();
        else if (value.typeId() == QMetaType::QDateTime)
            t = value.toDateTime().time();
        else if (fromText && text.trimmed().isEmpty())
            return {};
        else if (fromText)
            t = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!t.isValid())
            throw conversionError(value.toString(), f);
        return t;
    }
    case TFieldType::DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (fromText && text.trimmed().isEmpty())
            return {};
        else if (fromText)
            dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!dt.isValid())
            throw conversionError(value.toString(), f);
        return dt;
    }
    case TFieldType::Blob:
    case TFieldType::Graphic: {
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : text.toUtf8();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    }
    // Types not handled above pass through unchanged.
    return value;
}

// The value bound for a field in a condition or a write.
QVariant TTable::Impl::bound(const TFieldDef &f, const QVariant &value) const
{
    // An empty value for a field that appears in any index is bound as zeroValue of its type, not
    // as null.
    QVariant v = normalized(f, value);
    if (!v.isValid() && isKeyField(f.name))
        v = zeroValue(f.type);
    return backend->toStorage(f, v);
}

// bound() for a value that already went through normalized().
QVariant TTable::Impl::boundReady(int field, const QVariant &value) const
{
    // Uses the keyFields cache instead of searching the indexes; field must be a stored field's
    // index.
    const TFieldDef &f = def.fields.at(field);
    if (!value.isValid() && keyFields.at(field))
        return backend->toStorage(f, zeroValue(f.type));
    return backend->toStorage(f, value);
}

// A field counts as a key if it appears in any index, at any position.
bool TTable::Impl::isKeyField(const QString &name) const
{
    for (const TIndexDef &i : def.indexes) {
        if (i.fields.contains(name))
            return true;
    }
    return false;
}

// A stored value made what the field holds, in place. The common cases keep the driver's
// value as it is, or read it directly, instead of building another through the general route.
void TTable::Impl::fromStorage(const TFieldDef &f, QVariant &v) const
{
    if (v.isNull()) {
        v = QVariant(); // an empty field reads as invalid, whatever type the driver gave it
        return;
    }
    const int type = v.typeId();
    switch (f.type) {
    case TFieldType::String:
    case TFieldType::Memo:
        if (type == QMetaType::QString)
            return;
        break;
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        if (type == QMetaType::Int)
            return;
        // A 64-bit driver integer is narrowed to int for these field types.
        if (type == QMetaType::LongLong) {
            v = QVariant(int(*static_cast<const qlonglong *>(v.constData())));
            return;
        }
        break;
    case TFieldType::Boolean:
        if (type == QMetaType::LongLong) {
            v = QVariant(*static_cast<const qlonglong *>(v.constData()) != 0);
            return;
        }
        break;
    default:
        break;
    }
    v = backend->fromStorage(f, v);
}

qint64 TTable::Impl::rowIdOf(const QVariant &v)
{
    // The usual LongLong case is read directly, and any other type is converted with toLongLong.
    return v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong *>(v.constData()) : v.toLongLong();
}

// --- TField ----------------------------------------------------------------------------------

TField::TField(TTable &table, int index, const TFieldDef &def, bool calculated)
    : m_table(table)
    , m_index(index)
    , m_def(def)
    , m_calculated(calculated)
{
}

// Settles the table first, so a read after a master move sees the new first page. Gives an invalid
// value when there is no current row or the index is past the row. A pending blob is loaded on
// first read, together with the row's other pending blobs.
QVariant TField::Value() const
{
    auto &d = *m_table.d;
    d.settle();
    if (!d.hasCurrent || m_index >= d.current.values.size())
        return {};
    if (!m_calculated && (d.current.pendingBlobs & TTable::Impl::fieldBit(m_index)))
        d.loadBlobs(d.current);
    return d.current.values.at(m_index);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    switch (m_def.type) {
    case TFieldType::Boolean: return v.toBool() ? u"True"_s : u"False"_s;
    // Up to 15 significant digits with a decimal comma, so 2.5 becomes "2,5".
    case TFieldType::Float: return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
    case TFieldType::Date: return lx::shortDate(v.toDate());
    case TFieldType::Time: return lx::shortTime(v.toTime());
    case TFieldType::DateTime: return lx::shortDate(v.toDateTime().date()) + u' ' + lx::shortTime(v.toDateTime().time());
    case TFieldType::Blob:
    case TFieldType::Graphic: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    // Float values are rounded with lx::roundHalfEven. Text fields must parse as whole numbers or
    // throw as if the field were Integer. An invalid value gives 0.
    if (m_def.type == TFieldType::Float)
        return int(lx::roundHalfEven(v.toDouble()));
    if (isText(m_def.type) && v.isValid()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw conversionError(v.toString(), TFieldDef{m_def.name, TFieldType::Integer});
        return n;
    }
    return v.toInt();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    // Text fields give true only for "true" in any case, so "1" and "waar" read as false here,
    // unlike in normalized().
    if (isText(m_def.type))
        return v.toString().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    return v.toBool();
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (isText(m_def.type) && v.isValid()) {
        bool ok = false;
        const double x = lx::parseDutchNumber(v.toString().trimmed(), &ok);
        if (!ok)
            throw conversionError(v.toString(), TFieldDef{m_def.name, TFieldType::Float});
        return x;
    }
    return v.toDouble();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    switch (m_def.type) {
    case TFieldType::Date: return v.isValid() ? v.toDate().startOfDay() : QDateTime();
    // A Time field is placed on a fixed base day.
    case TFieldType::Time: return v.isValid() ? QDateTime(QDate(1899, 12, 30), v.toTime()) : QDateTime();
    default: return v.toDateTime();
    }
}

QDate TField::AsDate() const { return AsDateTime().date(); }

QTime TField::AsTime() const
{
    const QVariant v = Value();
    return m_def.type == TFieldType::Time ? v.toTime() : v.toDateTime().time();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (isText(m_def.type))
        return v.toString().toUtf8();
    return v.toByteArray();
}

// Requires editing, except that calculated fields also accept values during CalcFields. AutoInc
// fields are refused in Edit state only. The value is normalized before it is stored, so a
// conversion error leaves the row unchanged.
void TField::SetValue(const QVariant &value)
{
    auto &d = *m_table.d;
    d.checkActive();
    const bool calcState = d.state == TDataSetState::CalcFields;
    if (m_calculated ? !(calcState || d.editing()) : !d.editing())
        d.fail(ErrorCodes::InvalidRequest,
               u"De tabel %1 is niet in bewerkmodus; veld %2 kan niet worden gewijzigd."_s.arg(d.label(), Caption()));
    if (!m_calculated && m_def.type == TFieldType::AutoInc && d.state == TDataSetState::Edit)
        d.fail(ErrorCodes::InvalidRequest, u"Veld %1 van tabel %2 wordt door de tabel gevuld."_s.arg(Caption(), d.label()));
    const QVariant v = d.normalized(m_def, value);
    d.current.values[m_index] = v;
    // Clearing the pending bit stops a later loadBlobs from overwriting the new value with the
    // stored bytes.
    if (!m_calculated)
        d.current.pendingBlobs &= ~TTable::Impl::fieldBit(m_index);
    if (!m_calculated) {
        // Only stored fields are marked dirty. fieldChanged is held back while disableCount is
        // nonzero.
        d.dirty[m_index] = true;
        if (d.disableCount == 0)
            emit m_table.fieldChanged(m_index);
    }
}

void TField::SetAsString(const QString &value) { SetValue(value); }
void TField::SetAsInteger(int value) { SetValue(value); }
void TField::SetAsBoolean(bool value) { SetValue(value); }
void TField::SetAsFloat(double value) { SetValue(value); }
void TField::SetAsDateTime(const QDateTime &value) { SetValue(value); }
void TField::SetAsDate(const QDate &value) { SetValue(value); }
void TField::SetAsTime(const QTime &value) { SetValue(value); }
void TField::SetAsBytes(const QByteArray &value) { SetValue(value); }
void TField::Clear() { SetValue(QVariant()); }

bool TField::SaveToFile(const QString &path) const
{
    return lx::replaceFile(path, AsBytes());
}

bool TField::LoadFromFile(const QString &path)
{
    // Gives false if the file cannot be opened. Otherwise the bytes go through SetAsBytes, which
    // fails outside edit mode.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetAsBytes(file.readAll());
    return true;
}

} // namespace lx::db
