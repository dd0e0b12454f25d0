#include "platform/db/table.h"
#include "platform/db/backend.h"

#include "platform/text/numbers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

// A cursor reads a small first page (most opens and moves look at a row or two); a walk that
// leaves it reads full pages from then on, so walking a few hundred rows takes two queries.
constexpr int FirstPageSize = 50;
constexpr int MaxPageSize = 800;
constexpr int MaxBufferedRows = 4000;
constexpr qint64 FreshFor = 50; // ms
// How long an open waits for a table lock that another user holds: long enough for the draws
// of many programs on one counter, short enough that a table that stays busy is reported.
constexpr int LockWaitMs = 2000;

struct Cond
{
    QString sql;
    QVariantList params;

    void add(const QString &part, const QVariantList &values = {})
    {
        if (part.isEmpty())
            return;
        sql += sql.isEmpty() ? part : u" AND "_s + part;
        params += values;
    }
    void add(const Cond &other) { add(other.sql, other.params); }
};

bool isText(TFieldType t)
{
    return t == TFieldType::String || t == TFieldType::Memo;
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << u"?"_s;
    return marks.join(u", "_s);
}

EDBEngineError conversionError(const QString &text, const TFieldDef &def)
{
    return EDBEngineError(ErrorCodes::InvalidRequest,
                          u"'%1' is geen geldige waarde voor veld %2 (%3)."_s.arg(text, def.name, fieldTypeName(def.type)));
}

} // namespace

struct TTable::Impl
{
    struct Row
    {
        QVariantList values; // stored fields, then calculated fields
        qint64 rowId = 0;
    };

    explicit Impl(TTable &table)
        : q(table)
        , session(&TSession::Default())
    {
    }

    TTable &q;
    TSession *session;
    QString databaseName;
    QString tableName;
    QString base;
    bool exclusive = false;
    bool readOnly = false;
    QString indexName;
    QString indexFieldNames;
    bool byFieldNames = false;
    TDataSetState state = TDataSetState::Inactive;
    TDatabase *database = nullptr;
    Backend *backend = nullptr;
    bool tableLocked = false;
    bool mayOnlyRead = false; // the user has no right to write the table
    TTableDef def;
    QList<TFieldDef> calcDefs;
    std::vector<std::unique_ptr<TField>> fields;
    int storedCount = 0;

    QString orderIndex;
    QStringList orderFields;
    bool orderUnique = false;

    // SQL pieces of this table's shape and order, built once per open or order change: every
    // fetch needs them, and rebuilding them cost more than finding the prepared statement.
    QString rowIdCol;
    QStringList quoted;     // the stored fields' quoted names
    QString columnList;     // "rowid, ..."
    QString selectAll;      // "SELECT rowid, ... FROM table"
    std::vector<bool> keyFields; // per stored field: part of an index
    std::map<std::vector<bool>, QString> insertSql; // per set of written fields
    QVariantList newRow; // the defaults a new row starts with
    QString countAll;
    QStringList orderKey;   // the order's columns, ending with the row id when not unique
    QList<int> orderIndexes; // the order fields' places among the fields
    QString orderAsc;
    QString orderDesc;

    bool hasRange = false;
    QVariantList rangeStart;
    QVariantList rangeEnd;
    QString filterText;
    bool filtered = false;
    Cond filterCond;
    TTable *master = nullptr;
    QString masterFields;
    QList<QMetaObject::Connection> masterLinks;

    std::deque<Row> page;
    int pos = -1;
    bool startKnown = false;
    bool endKnown = false;
    int forwardSize = FirstPageSize;
    int backwardSize = FirstPageSize;
    bool eof = true;
    bool bof = true;
    Row current;
    bool hasCurrent = false;
    // The master moved: the first page of the new rows is read when the position is next
    // needed, not at once, so a reader of all rows (ReadRows, RecordCount) reads them once.
    bool pending = false;
    Row saved;
    bool savedHasCurrent = false;
    std::vector<bool> dirty;
    qint64 lockedRow = 0;
    int countCache = -1;
    int disableCount = 0;
    // The page was read from the start a moment ago and the cursor has not moved since: a
    // First right after opening or a range or link change needs no second read. Older pages
    // are read again, so rows that other users added meanwhile are seen.
    bool freshFirst = false;
    QElapsedTimer firstRead;

    // --- helpers -------------------------------------------------------------------------

    QString label() const { return tableName; }

    [[noreturn]] void fail(int code, const QString &message) const { throw EDBEngineError(code, message, tableName); }

    void checkActive() const
    {
        if (state == TDataSetState::Inactive)
            fail(ErrorCodes::InvalidRequest, u"De tabel %1 is niet geopend."_s.arg(label()));
    }

    void checkInactive() const
    {
        if (state != TDataSetState::Inactive)
            fail(ErrorCodes::InvalidRequest, u"De tabel %1 moet daarvoor gesloten zijn."_s.arg(label()));
    }

    void checkWritable() const
    {
        checkActive();
        if (readOnly)
            fail(ErrorCodes::InvalidRequest, u"De tabel %1 is alleen geopend om te lezen."_s.arg(label()));
        if (mayOnlyRead)
            fail(ErrorCodes::AccessDenied, u"De tabel %1 kan alleen gelezen worden: u hebt geen schrijfrechten op %2."_s
                                               .arg(label(), backend->tableLocation(base)));
    }

    bool editing() const { return state == TDataSetState::Edit || state == TDataSetState::Insert; }

    bool modified() const { return std::find(dirty.begin(), dirty.end(), true) != dirty.end(); }

    void checkBrowseMode()
    {
        checkActive();
        if (!editing())
            return;
        if (modified() || state == TDataSetState::Insert)
            q.Post();
        else
            q.Cancel();
    }

    int fieldIndex(const QString &name) const
    {
        // Names mostly come as the table spells them: that quick test first.
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i]->FieldName() == name)
                return int(i);
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    const TFieldDef &storedDef(const QString &name) const
    {
        const int i = fieldIndex(name);
        if (i < 0 || i >= storedCount)
            fail(ErrorCodes::InvalidRequest, u"Veld %1 niet gevonden in tabel %2."_s.arg(name, label()));
        return def.fields.at(i);
    }

    QStringList splitFields(const QString &text) const
    {
        QStringList names;
        const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
        for (const QString &part : parts)
            names << storedDef(part.trimmed()).name;
        return names;
    }

    QVariant normalized(const TFieldDef &f, const QVariant &value) const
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
        return value;
    }

    // The value bound for a field in a condition or a write.
    QVariant bound(const TFieldDef &f, const QVariant &value) const
    {
        QVariant v = normalized(f, value);
        if (!v.isValid() && isKeyField(f.name))
            v = zeroValue(f.type);
        return backend->toStorage(f, v);
    }

    // bound() for a value that already went through normalized().
    QVariant boundReady(int field, const QVariant &value) const
    {
        const TFieldDef &f = def.fields.at(field);
        if (!value.isValid() && keyFields.at(field))
            return backend->toStorage(f, zeroValue(f.type));
        return backend->toStorage(f, value);
    }

    bool isKeyField(const QString &name) const
    {
        for (const TIndexDef &i : def.indexes) {
            if (i.fields.contains(name))
                return true;
        }
        return false;
    }

    // --- SQL pieces ----------------------------------------------------------------------

    const QString &rowId() const { return rowIdCol; }
    QString from() const { return quoteIdent(base); }

    const QString &selectList() const { return columnList; }

    void buildShapeSql()
    {
        rowIdCol = backend->rowIdColumn();
        quoted.clear();
        for (int i = 0; i < storedCount; ++i)
            quoted << quoteIdent(def.fields.at(i).name);
        columnList = QStringList(QStringList{rowIdCol} + quoted).join(u", "_s);
        selectAll = u"SELECT %1 FROM %2"_s.arg(columnList, from());
        keyFields.clear();
        for (int i = 0; i < storedCount; ++i)
            keyFields.push_back(isKeyField(def.fields.at(i).name));
        insertSql.clear();
        newRow.clear();
        countAll = u"SELECT COUNT(*) FROM %1"_s.arg(from());
    }

    void buildOrderSql()
    {
        orderKey.clear();
        orderIndexes.clear();
        for (const QString &f : std::as_const(orderFields)) {
            orderKey << quoteIdent(f);
            orderIndexes << fieldIndex(f);
        }
        if (!orderUnique)
            orderKey << rowIdCol;
        QStringList asc, desc;
        for (const QString &c : std::as_const(orderKey)) {
            asc << c + u" ASC"_s;
            desc << c + u" DESC"_s;
        }
        orderAsc = asc.join(u", "_s);
        orderDesc = desc.join(u", "_s);
    }

    const QStringList &keyColumns() const { return orderKey; }

    const QString &orderBy(bool forward) const { return forward ? orderAsc : orderDesc; }

    QVariantList keyOf(const Row &row) const
    {
        QVariantList key;
        key.reserve(orderIndexes.size() + 1);
        for (int i : orderIndexes)
            key << bound(def.fields.at(i), row.values.at(i));
        if (!orderUnique)
            key << row.rowId;
        return key;
    }

    // (k1, k2, ...) op (v1, v2, ...), with a plain bound on the first column so both engines
    // walk the index.
    Cond keyset(const QString &op, const QVariantList &key) const
    {
        const QStringList columns = keyColumns();
        Cond c;
        if (columns.size() == 1) {
            c.add(columns.first() + u' ' + op + u" ?"_s, {key.first()});
            return c;
        }
        const QString firstOp = op.startsWith(u'>') ? u">="_s : u"<="_s;
        c.add(columns.first() + u' ' + firstOp + u" ?"_s, {key.first()});
        c.add(u"(%1) %2 (%3)"_s.arg(columns.join(u", "_s), op, placeholders(int(columns.size()))), key);
        return c;
    }

    QVariantList masterValues(bool *available) const
    {
        QVariantList values;
        if (master && master->Active())
            master->d->settle();
        *available = master && master->Active() && master->d->hasCurrent;
        if (!*available)
            return values;
        const QStringList names = masterFields.split(u';', Qt::SkipEmptyParts);
        for (const QString &n : names)
            values << master->FieldByName(n.trimmed()).Value();
        return values;
    }

    Cond prefixEquals(const QVariantList &values) const
    {
        Cond c;
        for (int i = 0; i < values.size() && i < orderFields.size(); ++i) {
            const int field = orderIndexes.at(i);
            c.add(orderKey.at(i) + u" = ?"_s, {bound(def.fields.at(field), values.at(i))});
        }
        return c;
    }

    Cond prefixCompare(const QString &op, const QVariantList &values) const
    {
        const int n = int(std::min<qsizetype>(values.size(), orderFields.size()));
        Cond c;
        if (n == 0)
            return c;
        QStringList columns;
        QVariantList params;
        for (int i = 0; i < n; ++i) {
            columns << orderKey.at(i);
            params << bound(def.fields.at(orderIndexes.at(i)), values.at(i));
        }
        if (n == 1) {
            c.add(columns.first() + u' ' + op + u" ?"_s, params);
        } else {
            c.add(columns.first() + u' ' + op.left(1) + u"= ?"_s, {params.first()});
            c.add(u"(%1) %2 (%3)"_s.arg(columns.join(u", "_s), op, placeholders(n)), params);
        }
        return c;
    }

    // Range, link and filter: the rows the cursor sees.
    Cond limits() const
    {
        Cond c;
        if (master) {
            bool available = false;
            const QVariantList values = masterValues(&available);
            if (!available)
                c.add(u"1 = 0"_s);
            else
                c.add(prefixEquals(values));
        }
        if (hasRange) {
            if (rangeStart == rangeEnd) {
                c.add(prefixEquals(rangeStart));
            } else {
                c.add(prefixCompare(u">="_s, rangeStart));
                c.add(prefixCompare(u"<="_s, rangeEnd));
            }
        }
        if (filtered)
            c.add(filterCond);
        return c;
    }

    // A stored value made what the field holds, in place. The common cases keep the driver's
    // value as it is, or read it directly, instead of building another through the general route.
    void fromStorage(const TFieldDef &f, QVariant &v) const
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

    static qint64 rowIdOf(const QVariant &v)
    {
        return v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong *>(v.constData()) : v.toLongLong();
    }

    Row readRow(const QSqlQuery &query) const
    {
        Row row;
        row.rowId = rowIdOf(query.value(0));
        row.values.resize(qsizetype(fields.size()));
        QVariant *out = row.values.data();
        for (int i = 0; i < storedCount; ++i) {
            QVariant v = query.value(i + 1);
            // Text, the most common column, decided without a call; an empty one stays invalid.
            if (v.typeId() == QMetaType::QString && isText(def.fields.at(i).type)) {
                if (!static_cast<const QString *>(v.constData())->isNull())
                    out[i] = std::move(v);
                continue;
            }
            fromStorage(def.fields.at(i), v);
            out[i] = std::move(v);
        }
        return row;
    }

    QString selectSql(const QString &columns, const Cond &where, bool forward, int limit, int offset) const
    {
        QString sql = columns;
        if (!where.sql.isEmpty())
            sql += u" WHERE "_s + where.sql;
        sql += u" ORDER BY "_s + orderBy(forward) + u" LIMIT "_s + QString::number(limit);
        if (offset > 0)
            sql += u" OFFSET "_s + QString::number(offset);
        return sql;
    }

    std::vector<Row> fetch(const Cond &where, bool forward, int limit, int offset = 0)
    {
        QSqlQuery &query = backend->run(base, tableName, selectSql(selectAll, where, forward, limit, offset), where.params);
        // Rows read now may include other users' new rows: the count is read again too.
        countCache = -1;
        std::vector<Row> rows;
        rows.reserve(size_t(std::min(limit, MaxPageSize)));
        while (query.next())
            rows.push_back(readRow(query));
        query.finish(); // no read transaction stays open between calls
        return rows;
    }

    // The values of some stored fields, in the order given, of the rows within the limits.
    std::vector<QVariantList> fetchColumns(const QList<int> &columns, int limit, int offset)
    {
        QStringList names;
        for (int i : columns)
            names << quoted.at(i);
        const QString select = u"SELECT %1 FROM %2"_s.arg(names.join(u", "_s), from());
        const Cond where = limits();
        QSqlQuery &query = backend->run(base, tableName, selectSql(select, where, true, limit, offset), where.params);
        countCache = -1;
        std::vector<QVariantList> rows;
        while (query.next()) {
            QVariantList values;
            values.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c) {
                values << query.value(c);
                fromStorage(def.fields.at(columns.at(c)), values.back());
            }
            rows.push_back(std::move(values));
        }
        query.finish();
        return rows;
    }

    std::optional<Row> fetchById(qint64 id, bool withLimits)
    {
        Cond c;
        c.add(rowId() + u" = ?"_s, {id});
        if (withLimits)
            c.add(limits());
        QSqlQuery &query = backend->run(base, tableName, selectAll + u" WHERE "_s + c.sql, c.params);
        std::optional<Row> row;
        if (query.next())
            row = readRow(query);
        query.finish();
        return row;
    }

    int count(const Cond &where)
    {
        QString sql = countAll;
        if (!where.sql.isEmpty())
            sql += u" WHERE "_s + where.sql;
        QSqlQuery &query = backend->run(base, tableName, sql, where.params);
        const int n = query.next() ? query.value(0).toInt() : 0;
        query.finish();
        return n;
    }

    // --- positioning ---------------------------------------------------------------------

    void computeCalcFields(Row &row)
    {
        if (calcDefs.isEmpty() || !q.OnCalcFields)
            return;
        for (int i = storedCount; i < int(fields.size()); ++i)
            row.values[i] = QVariant();
        std::swap(current, row);
        const bool had = hasCurrent;
        hasCurrent = true;
        const TDataSetState previous = state;
        state = TDataSetState::CalcFields;
        try {
            q.OnCalcFields(q);
        } catch (...) {
            state = previous;
            std::swap(current, row);
            hasCurrent = had;
            throw;
        }
        state = previous;
        std::swap(current, row);
        hasCurrent = had;
    }

    void setCurrent(const Row &row)
    {
        current = row;
        hasCurrent = true;
        computeCalcFields(current);
    }

    // Reads the first page the master's move left unread, before the position is used.
    void settle()
    {
        if (!pending || state == TDataSetState::CalcFields)
            return;
        pending = false;
        first();
    }

    void clearPosition()
    {
        pending = false;
        freshFirst = false;
        page.clear();
        pos = -1;
        hasCurrent = false;
        current = Row();
        startKnown = endKnown = true;
        eof = bof = true;
    }

    void positionOn(const Row &row)
    {
        pending = false;
        freshFirst = false;
        page.clear();
        page.push_back(row);
        pos = 0;
        startKnown = endKnown = false;
        forwardSize = backwardSize = FirstPageSize;
        eof = bof = false;
        setCurrent(row);
    }

    void first()
    {
        pending = false;
        forwardSize = FirstPageSize;
        const std::vector<Row> rows = fetch(limits(), true, forwardSize);
        page.assign(rows.begin(), rows.end());
        startKnown = true;
        endKnown = int(rows.size()) < forwardSize;
        forwardSize = MaxPageSize;
        backwardSize = FirstPageSize;
        if (page.empty()) {
            clearPosition();
            freshFirst = true;
            firstRead.start();
            return;
        }
        pos = 0;
        bof = true;
        eof = false;
        setCurrent(page.front());
        freshFirst = true;
        firstRead.start();
    }

    // First without reading again when nothing moved since the last read from the start.
    void firstAgain()
    {
        if (!freshFirst || firstRead.elapsed() > FreshFor) {
            first();
            return;
        }
        eof = page.empty();
        bof = true;
        if (!page.empty()) {
            pos = 0;
            setCurrent(page.front());
        }
    }

    void last()
    {
        pending = false;
        freshFirst = false;
        backwardSize = FirstPageSize;
        const std::vector<Row> rows = fetch(limits(), false, backwardSize);
        page.assign(rows.rbegin(), rows.rend());
        endKnown = true;
        startKnown = int(rows.size()) < backwardSize;
        backwardSize = MaxPageSize;
        forwardSize = FirstPageSize;
        if (page.empty()) {
            clearPosition();
            return;
        }
        pos = int(page.size()) - 1;
        eof = true;
        bof = false;
        setCurrent(page.back());
    }

    bool stepForward()
    {
        settle();
        if (!hasCurrent)
            return false;
        if (pos + 1 >= int(page.size())) {
            if (endKnown)
                return false;
            Cond c = limits();
            c.add(keyset(u">"_s, keyOf(page.back())));
            const std::vector<Row> rows = fetch(c, true, forwardSize);
            endKnown = int(rows.size()) < forwardSize;
            forwardSize = MaxPageSize;
            if (rows.empty())
                return false;
            page.insert(page.end(), rows.begin(), rows.end());
            while (int(page.size()) > MaxBufferedRows && pos > 0) {
                page.pop_front();
                --pos;
                startKnown = false;
            }
        }
        ++pos;
        freshFirst = false;
        setCurrent(page.at(pos));
        return true;
    }

    bool stepBackward()
    {
        settle();
        if (!hasCurrent)
            return false;
        if (pos <= 0) {
            if (startKnown)
                return false;
            Cond c = limits();
            c.add(keyset(u"<"_s, keyOf(page.front())));
            const std::vector<Row> rows = fetch(c, false, backwardSize);
            startKnown = int(rows.size()) < backwardSize;
            backwardSize = MaxPageSize;
            if (rows.empty())
                return false;
            for (const Row &r : rows)
                page.push_front(r);
            pos += int(rows.size());
            while (int(page.size()) > MaxBufferedRows && pos < int(page.size()) - 1) {
                page.pop_back();
                endKnown = false;
            }
        }
        --pos;
        freshFirst = false;
        setCurrent(page.at(pos));
        return true;
    }

    // After a change, the cursor stands on this row; its neighbours are read again when needed.
    void repositionAfterChange(const Row &row)
    {
        countCache = -1;
        Row r = row;
        positionOn(r);
    }

    void resolveOrder()
    {
        resolveOrderFields();
        buildOrderSql();
    }

    void resolveOrderFields()
    {
        const TIndexDef *chosen = nullptr;
        if (byFieldNames) {
            const QStringList wanted = splitFields(indexFieldNames);
            orderFields = wanted;
            orderUnique = false;
            orderIndex.clear();
            for (const TIndexDef &i : def.indexes) {
                if (i.fields.mid(0, wanted.size()) == wanted) {
                    chosen = &i;
                    break;
                }
            }
            if (chosen) {
                orderIndex = chosen->name;
                orderUnique = chosen->unique && chosen->fields == wanted;
            }
            return;
        }
        for (const TIndexDef &i : def.indexes) {
            if (i.name.compare(indexName, Qt::CaseInsensitive) == 0) {
                chosen = &i;
                break;
            }
        }
        if (!chosen && !indexName.isEmpty())
            fail(ErrorCodes::InvalidRequest, u"Index %1 bestaat niet in tabel %2."_s.arg(indexName, label()));
        orderIndex = chosen ? chosen->name : QString();
        orderFields = chosen ? chosen->fields : QStringList();
        orderUnique = chosen && chosen->unique;
    }

    void notifyScroll()
    {
        if (q.AfterScroll)
            q.AfterScroll(q);
        if (disableCount == 0)
            emit q.scrolled();
    }

    void notifyRows()
    {
        countCache = -1;
        if (disableCount == 0)
            emit q.rowsChanged();
    }

    void notifyState()
    {
        if (disableCount == 0)
            emit q.stateChanged();
    }

    void releaseRowLock()
    {
        if (lockedRow != 0) {
            backend->unlockRow(base, lockedRow);
            lockedRow = 0;
        }
    }

    // --- filter --------------------------------------------------------------------------

    Cond parseFilter(const QString &text) const
    {
        static const QRegularExpression token(
            uR"(\s*(?:([A-Za-z_][A-Za-z0-9_]*)|('(?:[^']|'')*')|(-?\d+(?:[.,]\d+)?)|(<>|<=|>=|=|<|>))\s*)"_s);
        Cond c;
        int at = 0;
        const auto bad = [&]() -> EDBEngineError {
            return EDBEngineError(ErrorCodes::InvalidRequest,
                                  u"Het filter \"%1\" van tabel %2 is niet te lezen."_s.arg(text, label()), tableName);
        };
        auto next = [&](QRegularExpressionMatch &m) {
            if (at >= text.size())
                return false;
            m = token.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                throw bad();
            at = int(m.capturedEnd());
            return true;
        };
        while (true) {
            QRegularExpressionMatch name, op, value;
            if (!next(name) || name.captured(1).isEmpty())
                throw bad();
            if (!next(op) || op.captured(4).isEmpty())
                throw bad();
            if (!next(value) || (value.captured(2).isEmpty() && value.captured(3).isEmpty() && value.captured(1).isEmpty()))
                throw bad();
            const int i = fieldIndex(name.captured(1));
            if (i < 0 || i >= storedCount)
                throw bad();
            const TFieldDef &f = def.fields.at(i);
            QVariant v;
            if (!value.captured(2).isEmpty())
                v = value.captured(2).mid(1, value.captured(2).size() - 2).replace(u"''"_s, u"'"_s);
            else if (!value.captured(3).isEmpty())
                v = value.captured(3);
            else
                v = value.captured(1); // true / false
            c.add(quoteIdent(f.name) + u' ' + op.captured(4) + u" ?"_s, {bound(f, v)});
            if (at >= text.size())
                break;
            QRegularExpressionMatch conj;
            if (!next(conj) || conj.captured(1).compare(u"and"_s, Qt::CaseInsensitive) != 0)
                throw bad();
        }
        return c;
    }

    Cond match(const QStringList &names, const QVariantList &values, TLocateOptions options) const
    {
        if (names.size() != values.size())
            fail(ErrorCodes::InvalidRequest,
                 u"Zoeken in tabel %1: het aantal waarden past niet bij de velden."_s.arg(label()));
        Cond c;
        for (int i = 0; i < names.size(); ++i) {
            const TFieldDef &f = storedDef(names.at(i));
            const QString column = quoteIdent(f.name);
            if (isText(f.type)) {
                QString value = values.at(i).toString();
                if (f.type == TFieldType::String && f.size > 0)
                    value = value.left(f.size);
                QString left = column;
                QString right = u"?"_s;
                if (options & loCaseInsensitive) {
                    left = u"lower(%1)"_s.arg(left);
                    right = u"lower(?)"_s;
                }
                if (value.isEmpty() && !isKeyField(f.name)) {
                    c.add(u"(%1 IS NULL OR %1 = '')"_s.arg(column));
                } else if (options & loPartialKey) {
                    c.add(u"substr(%1, 1, %2) = %3"_s.arg(left).arg(value.size()).arg(right), {value});
                } else {
                    c.add(left + u" = "_s + right, {value});
                }
            } else {
                const QVariant v = normalized(f, values.at(i));
                if (!v.isValid() && !isKeyField(f.name))
                    c.add(column + u" IS NULL"_s);
                else
                    c.add(column + u" = ?"_s, {bound(f, v)});
            }
        }
        return c;
    }

    bool locateWhere(const Cond &extra)
    {
        Cond c = limits();
        c.add(extra);
        const std::vector<Row> rows = fetch(c, true, 1);
        if (rows.empty())
            return false;
        positionOn(rows.front());
        return true;
    }
};

// --- TField ----------------------------------------------------------------------------------

TField::TField(TTable &table, int index, const TFieldDef &def, bool calculated)
    : m_table(table)
    , m_index(index)
    , m_def(def)
    , m_calculated(calculated)
{
}

QVariant TField::Value() const
{
    auto &d = *m_table.d;
    d.settle();
    if (!d.hasCurrent || m_index >= d.current.values.size())
        return {};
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

void TField::SetValue(const QVariant &value)
{
    auto &d = *m_table.d;
    d.checkActive();
    const bool calcState = d.state == TDataSetState::CalcFields;
    if (m_calculated ? !(calcState || d.editing()) : !d.editing())
        d.fail(ErrorCodes::InvalidRequest,
               u"De tabel %1 is niet in bewerkmodus; veld %2 kan niet worden gewijzigd."_s.arg(d.label(), m_def.name));
    if (!m_calculated && m_def.type == TFieldType::AutoInc && d.state == TDataSetState::Edit)
        d.fail(ErrorCodes::InvalidRequest, u"Veld %1 van tabel %2 wordt door de tabel gevuld."_s.arg(m_def.name, d.label()));
    const QVariant v = d.normalized(m_def, value);
    d.current.values[m_index] = v;
    if (!m_calculated) {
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = AsBytes();
    return file.write(bytes) == bytes.size() && file.flush();
}

bool TField::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetAsBytes(file.readAll());
    return true;
}

// --- TTable ----------------------------------------------------------------------------------

TTable::TTable(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(*this))
{
}

TTable::TTable(const QString &databaseName, const QString &tableName, QObject *parent)
    : TTable(parent)
{
    d->databaseName = databaseName;
    d->tableName = tableName;
}

TTable::~TTable()
{
    // A table that goes tells no one it closes: whoever listens (a model, the form behind it) may
    // be half destroyed itself, as when a form's tables go before its children.
    blockSignals(true);
    try {
        if (Active()) {
            if (d->editing())
                Cancel();
            Close();
        }
    } catch (...) {
        // A destructor reports nothing; the locks went with the connection.
    }
    SetMasterSource(nullptr);
}

void TTable::SetSession(TSession &session)
{
    d->checkInactive();
    d->session = &session;
}
TSession &TTable::Session() const { return *d->session; }
void TTable::SetDatabaseName(const QString &alias)
{
    d->checkInactive();
    d->databaseName = alias;
}
QString TTable::DatabaseName() const { return d->databaseName; }
void TTable::SetTableName(const QString &name)
{
    d->checkInactive();
    d->tableName = name;
}
QString TTable::TableName() const { return d->tableName; }
void TTable::SetExclusive(bool exclusive)
{
    d->checkInactive();
    d->exclusive = exclusive;
}
bool TTable::Exclusive() const { return d->exclusive; }
void TTable::SetReadOnly(bool readOnly)
{
    d->checkInactive();
    d->readOnly = readOnly;
}
bool TTable::ReadOnly() const { return d->readOnly; }
bool TTable::Active() const { return d->state != TDataSetState::Inactive; }
TDataSetState TTable::State() const { return d->state; }
bool TTable::Eof() const
{
    d->settle();
    return d->eof;
}
bool TTable::Bof() const
{
    d->settle();
    return d->bof;
}
QString TTable::Filter() const { return d->filterText; }
bool TTable::Filtered() const { return d->filtered; }
TTable *TTable::MasterSource() const { return d->master; }
QString TTable::MasterFields() const { return d->masterFields; }
int TTable::FieldCount() const { return int(d->fields.size()); }
TField &TTable::Fields(int index) const { return *d->fields.at(index); }
const TTableDef &TTable::Definition() const { return d->def; }
bool TTable::ControlsDisabled() const { return d->disableCount > 0; }

void TTable::SetIndexName(const QString &name)
{
    d->indexName = name;
    d->byFieldNames = false;
    if (!Active())
        return;
    d->checkBrowseMode();
    d->settle();
    const bool had = d->hasCurrent;
    const qint64 id = d->current.rowId;
    d->resolveOrder();
    if (had) {
        if (auto row = d->fetchById(id, true)) {
            d->positionOn(*row);
            d->notifyRows();
            return;
        }
    }
    d->first();
    d->notifyRows();
}

QString TTable::IndexName() const { return d->state == TDataSetState::Inactive ? d->indexName : d->orderIndex; }

void TTable::SetIndexFieldNames(const QString &fields)
{
    if (fields.trimmed().isEmpty()) {
        SetIndexName(QString());
        return;
    }
    d->indexFieldNames = fields;
    d->byFieldNames = true;
    if (!Active())
        return;
    d->checkBrowseMode();
    d->settle();
    const bool had = d->hasCurrent;
    const qint64 id = d->current.rowId;
    d->resolveOrder();
    if (had) {
        if (auto row = d->fetchById(id, true)) {
            d->positionOn(*row);
            d->notifyRows();
            return;
        }
    }
    d->first();
    d->notifyRows();
}

QString TTable::IndexFieldNames() const
{
    if (d->state == TDataSetState::Inactive)
        return d->byFieldNames ? d->indexFieldNames : QString();
    return d->orderFields.join(u';');
}

void TTable::Open()
{
    if (Active())
        return;
    if (d->tableName.isEmpty())
        d->fail(ErrorCodes::InvalidRequest, u"Er is geen tabelnaam ingesteld."_s);
    TDatabase &db = d->session->Database(d->databaseName);
    Backend &backend = d->session->backendFor(db);
    d->database = &db;
    d->backend = &backend;
    d->base = baseTableName(d->tableName);
    try {
        if (!backend.tableExists(d->base))
            throw backend.tableMissing(d->tableName);
        d->mayOnlyRead = !backend.tableWritable(d->base);
        if (d->mayOnlyRead && d->exclusive)
            d->fail(ErrorCodes::AccessDenied,
                    u"De tabel %1 kan niet exclusief worden geopend: u hebt geen schrijfrechten op %2."_s.arg(
                        d->tableName, backend.tableLocation(d->base)));
        d->def = backend.describe(d->base, d->tableName);
        // The exclusive lock first: waiting for it while holding the shared one would keep two
        // programs that both want it waiting for each other.
        if (d->exclusive && !backend.lockTable(d->base, true, LockWaitMs))
            d->fail(ErrorCodes::TableInUse,
                    u"De tabel %1 is in gebruik door een andere gebruiker en kan niet exclusief worden geopend."_s.arg(
                        d->tableName));
        if (!backend.lockTable(d->base, false, LockWaitMs)) {
            if (d->exclusive)
                backend.unlockTable(d->base, true);
            d->fail(ErrorCodes::TableInUse,
                    u"De tabel %1 is door een andere gebruiker exclusief geopend."_s.arg(d->tableName));
        }
    } catch (...) {
        backend.releaseTable(d->base);
        d->backend = nullptr;
        throw;
    }
    d->tableLocked = true;
    d->fields.clear();
    d->storedCount = int(d->def.fields.size());
    for (int i = 0; i < d->def.fields.size(); ++i)
        d->fields.push_back(std::make_unique<TField>(*this, i, d->def.fields.at(i), false));
    for (int i = 0; i < d->calcDefs.size(); ++i)
        d->fields.push_back(std::make_unique<TField>(*this, d->storedCount + i, d->calcDefs.at(i), true));
    d->dirty.assign(d->fields.size(), false);
    d->buildShapeSql();
    d->state = TDataSetState::Browse;
    d->session->tableOpened(this);
    try {
        d->resolveOrder();
        // A filter set or changed while the table was closed applies now.
        d->filterCond = d->filtered && !d->filterText.trimmed().isEmpty() ? d->parseFilter(d->filterText) : Cond();
        d->countCache = -1;
        d->first();
    } catch (...) {
        Close();
        throw;
    }
    if (AfterOpen)
        AfterOpen(*this);
    d->notifyState();
    d->notifyRows();
    d->notifyScroll();
}

void TTable::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    d->releaseRowLock();
    if (d->tableLocked) {
        if (d->exclusive)
            d->backend->unlockTable(d->base, true);
        d->backend->unlockTable(d->base, false);
        d->tableLocked = false;
    }
    d->session->tableClosed(this);
    // The last cursor of this session on the table lets go of its connection and lock file.
    bool stillOpen = false;
    for (TTable *t : d->session->m_openTables)
        stillOpen = stillOpen || (t->d->backend == d->backend && t->d->base == d->base);
    if (!stillOpen)
        d->backend->releaseTable(d->base);
    d->backend = nullptr;
    d->database = nullptr;
    d->state = TDataSetState::Inactive;
    d->clearPosition();
    d->fields.clear();
    d->storedCount = 0;
    d->countCache = -1;
    d->notifyState();
    d->notifyRows();
}

void TTable::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

bool TTable::Exists()
{
    TDatabase &db = d->session->Database(d->databaseName);
    return d->session->backendFor(db).tableExists(baseTableName(d->tableName));
}

void TTable::First()
{
    d->checkBrowseMode();
    d->countCache = -1;
    d->firstAgain();
    d->notifyScroll();
}

void TTable::Last()
{
    d->checkBrowseMode();
    d->countCache = -1;
    d->last();
    d->notifyScroll();
}

void TTable::Next()
{
    d->checkBrowseMode();
    if (d->stepForward()) {
        d->eof = false;
        d->bof = false;
        d->notifyScroll();
    } else {
        d->eof = true;
    }
}

void TTable::Prior()
{
    d->checkBrowseMode();
    if (d->stepBackward()) {
        d->bof = false;
        d->eof = false;
        d->notifyScroll();
    } else {
        d->bof = true;
    }
}

int TTable::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && (Next(), !Eof())) {
        --distance;
        ++moved;
    }
    while (distance < 0 && (Prior(), !Bof())) {
        ++distance;
        --moved;
    }
    return moved;
}

bool TTable::IsEmpty()
{
    d->checkActive();
    d->settle();
    return !d->hasCurrent;
}

int TTable::RecordCount()
{
    d->checkActive();
    if (d->countCache < 0)
        d->countCache = d->count(d->limits());
    return d->countCache;
}

int TTable::RecNo()
{
    d->checkActive();
    d->settle();
    if (!d->hasCurrent)
        return 0;
    if (d->state == TDataSetState::Insert)
        return 0;
    Cond c = d->limits();
    c.add(d->keyset(u"<"_s, d->keyOf(d->current)));
    return d->count(c) + 1;
}

void TTable::SetRecNo(int recNo)
{
    d->checkBrowseMode();
    if (recNo < 1)
        recNo = 1;
    const std::vector<Impl::Row> rows = d->fetch(d->limits(), true, 1, recNo - 1);
    if (rows.empty()) {
        Last();
        return;
    }
    d->positionOn(rows.front());
    d->bof = recNo == 1;
    d->notifyScroll();
}

bool TTable::Locate(const QString &fields, const QVariantList &values, TLocateOptions options)
{
    d->checkBrowseMode();
    const bool found = d->locateWhere(d->match(d->splitFields(fields), values, options));
    if (found)
        d->notifyScroll();
    return found;
}

bool TTable::Locate(const QString &field, const QVariant &value, TLocateOptions options)
{
    return Locate(field, QVariantList{value}, options);
}

bool TTable::FindKey(const QVariantList &keyValues)
{
    d->checkBrowseMode();
    if (keyValues.size() > d->orderFields.size())
        d->fail(ErrorCodes::InvalidRequest, u"Te veel sleutelwaarden voor de index van tabel %1."_s.arg(d->label()));
    const bool found = d->locateWhere(d->prefixEquals(keyValues));
    if (found)
        d->notifyScroll();
    return found;
}

void TTable::FindNearest(const QVariantList &keyValues)
{
    d->checkBrowseMode();
    if (keyValues.size() > d->orderFields.size())
        d->fail(ErrorCodes::InvalidRequest, u"Te veel sleutelwaarden voor de index van tabel %1."_s.arg(d->label()));
    if (!d->locateWhere(d->prefixCompare(u">="_s, keyValues)))
        d->last();
    d->notifyScroll();
}

void TTable::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    d->checkBrowseMode();
    if (startValues.size() > d->orderFields.size() || endValues.size() > d->orderFields.size())
        d->fail(ErrorCodes::InvalidRequest, u"Te veel sleutelwaarden voor de index van tabel %1."_s.arg(d->label()));
    d->hasRange = true;
    d->rangeStart = startValues;
    d->rangeEnd = endValues;
    d->first();
    d->notifyRows();
    d->notifyScroll();
}

void TTable::CancelRange()
{
    d->hasRange = false;
    d->rangeStart.clear();
    d->rangeEnd.clear();
    if (!Active())
        return;
    d->checkBrowseMode();
    d->first();
    d->notifyRows();
    d->notifyScroll();
}

void TTable::SetFilter(const QString &filter)
{
    if (Active() && d->filtered) {
        d->checkBrowseMode();
        const Cond parsed = filter.trimmed().isEmpty() ? Cond() : d->parseFilter(filter);
        d->filterText = filter;
        d->filterCond = parsed;
        d->first();
        d->notifyRows();
        d->notifyScroll();
        return;
    }
    d->filterText = filter;
    d->filterCond = Cond();
}

void TTable::SetFiltered(bool filtered)
{
    if (!Active()) {
        d->filtered = filtered;
        return;
    }
    d->checkBrowseMode();
    if (filtered)
        d->filterCond = d->filterText.trimmed().isEmpty() ? Cond() : d->parseFilter(d->filterText);
    d->filtered = filtered;
    d->first();
    d->notifyRows();
    d->notifyScroll();
}

void TTable::SetMasterSource(TTable *master)
{
    for (const auto &c : std::as_const(d->masterLinks))
        disconnect(c);
    d->masterLinks.clear();
    d->master = master;
    if (master) {
        d->masterLinks << connect(master, &TTable::scrolled, this, [this] { masterMoved(); });
        d->masterLinks << connect(master, &TTable::rowsChanged, this, [this] { masterMoved(); });
        d->masterLinks << connect(master, &QObject::destroyed, this, [this] {
            d->master = nullptr;
            d->masterLinks.clear();
        });
    }
    if (Active()) {
        d->checkBrowseMode();
        d->first();
        d->notifyRows();
        d->notifyScroll();
    }
}

void TTable::SetMasterFields(const QString &fields)
{
    d->masterFields = fields;
    if (Active() && d->master) {
        d->checkBrowseMode();
        d->first();
        d->notifyRows();
        d->notifyScroll();
    }
}

void TTable::masterMoved()
{
    if (!Active() || d->master->ControlsDisabled())
        return;
    d->checkBrowseMode();
    d->pending = true;
    d->freshFirst = false;
    d->notifyRows();
    d->notifyScroll();
}

void TTable::Append()
{
    Insert();
}

void TTable::Insert()
{
    d->checkWritable();
    d->checkBrowseMode();
    d->settle();
    d->saved = d->current;
    d->savedHasCurrent = d->hasCurrent;
    if (d->newRow.isEmpty()) {
        QVariantList defaults;
        for (int i = 0; i < d->storedCount; ++i)
            defaults << d->normalized(d->def.fields.at(i), d->def.fields.at(i).defaultValue);
        for (int i = 0; i < d->calcDefs.size(); ++i)
            defaults << QVariant();
        d->newRow = defaults;
    }
    Impl::Row row;
    row.values = d->newRow;
    d->current = row;
    d->hasCurrent = true;
    d->dirty.assign(d->fields.size(), false);
    d->state = TDataSetState::Insert;
    bool available = false;
    const QVariantList values = d->masterValues(&available);
    if (available) {
        for (int i = 0; i < values.size() && i < d->orderFields.size(); ++i)
            FieldByName(d->orderFields.at(i)).SetValue(values.at(i));
    }
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    d->notifyState();
}

void TTable::Edit()
{
    d->checkWritable();
    if (d->editing())
        return;
    d->settle();
    if (!d->hasCurrent) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    const qint64 id = d->current.rowId;
    if (!d->backend->lockRow(d->base, id))
        d->fail(ErrorCodes::RecordLocked,
                u"De rij van tabel %1 wordt door een andere gebruiker bewerkt."_s.arg(d->label()));
    d->lockedRow = id;
    std::optional<Impl::Row> fresh;
    try {
        fresh = d->fetchById(id, false);
    } catch (...) {
        d->releaseRowLock();
        throw;
    }
    if (!fresh) {
        d->releaseRowLock();
        d->fail(ErrorCodes::RecordMissing, u"De rij is intussen verwijderd uit tabel %1."_s.arg(d->label()));
    }
    d->setCurrent(*fresh);
    d->saved = d->current;
    d->savedHasCurrent = true;
    d->dirty.assign(d->fields.size(), false);
    d->state = TDataSetState::Edit;
    d->notifyState();
}

void TTable::Post()
{
    d->checkActive();
    if (!d->editing())
        d->fail(ErrorCodes::InvalidRequest, u"De tabel %1 is niet in bewerkmodus."_s.arg(d->label()));
    if (BeforePost)
        BeforePost(*this);
    const bool inserting = d->state == TDataSetState::Insert;
    std::vector<bool> written(d->storedCount, false);
    QVariantList params;
    params.reserve(d->storedCount + 1);
    for (int i = 0; i < d->storedCount; ++i) {
        const TFieldDef &f = d->def.fields.at(i);
        const QVariant &v = d->current.values.at(i);
        if (f.required && (!v.isValid() || v.isNull()))
            d->fail(ErrorCodes::RequiredField, u"Veld %1 van tabel %2 moet een waarde hebben."_s.arg(f.name, d->label()));
        if (f.type == TFieldType::AutoInc && (inserting ? !v.isValid() : true))
            continue;
        if (!inserting && !d->dirty[i])
            continue;
        // A new row's empty field whose column has no default is left to the table, which
        // stores it empty all the same: fewer values to bind on every insert.
        if (inserting && !v.isValid() && !d->keyFields.at(i) && !f.defaultValue.isValid())
            continue;
        written[i] = true;
        // The values of a row being edited were made field-ready when they were set.
        params << d->boundReady(i, v);
    }
    QStringList columns;
    for (int i = 0; i < d->storedCount; ++i) {
        if (written[i])
            columns << d->quoted.at(i);
    }
    Impl::Row posted = d->current;
    if (inserting) {
        QString &sql = d->insertSql[written];
        if (sql.isEmpty()) {
            sql = columns.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(d->from())
                                    : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(d->from(), columns.join(u", "_s),
                                                                              placeholders(int(columns.size())));
            if (d->backend->isRemote())
                sql += u" RETURNING "_s + d->selectList();
        }
        if (d->backend->isRemote()) {
            QSqlQuery &query = d->backend->run(d->base, d->tableName, sql, params);
            if (query.next())
                posted = d->readRow(query);
            query.finish();
        } else {
            QSqlQuery &query = d->backend->run(d->base, d->tableName, sql, params);
            posted.rowId = query.lastInsertId().toLongLong();
            query.finish();
            for (int i = 0; i < d->storedCount; ++i) {
                const TFieldDef &f = d->def.fields.at(i);
                if (f.type == TFieldType::AutoInc && !posted.values.at(i).isValid())
                    posted.values[i] = int(posted.rowId);
                else if (!posted.values.at(i).isValid() && d->keyFields.at(i))
                    posted.values[i] = zeroValue(f.type);
            }
        }
    } else if (!columns.isEmpty()) {
        params << d->current.rowId;
        QSqlQuery &query = d->backend->run(
            d->base, d->tableName,
            u"UPDATE %1 SET %2 = ? WHERE %3 = ?"_s.arg(d->from(), columns.join(u" = ?, "_s), d->rowId()), params);
        const int affected = query.numRowsAffected();
        query.finish();
        if (affected == 0)
            d->fail(ErrorCodes::RecordMissing, u"De rij is intussen verwijderd uit tabel %1."_s.arg(d->label()));
        for (int i = 0; i < d->storedCount; ++i) {
            const TFieldDef &f = d->def.fields.at(i);
            if (!posted.values.at(i).isValid() && d->keyFields.at(i))
                posted.values[i] = zeroValue(f.type);
        }
    }
    d->releaseRowLock();
    d->state = TDataSetState::Browse;
    d->dirty.assign(d->fields.size(), false);
    d->repositionAfterChange(posted);
    if (AfterPost)
        AfterPost(*this);
    d->notifyState();
    d->notifyRows();
    d->notifyScroll();
}

void TTable::Cancel()
{
    d->checkActive();
    if (!d->editing())
        return;
    const bool inserting = d->state == TDataSetState::Insert;
    d->releaseRowLock();
    d->state = TDataSetState::Browse;
    d->dirty.assign(d->fields.size(), false);
    if (inserting) {
        d->current = d->saved;
        d->hasCurrent = d->savedHasCurrent;
    } else {
        d->setCurrent(d->saved);
    }
    d->notifyState();
    d->notifyScroll();
}

void TTable::Delete()
{
    d->checkWritable();
    if (d->state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    d->settle();
    if (!d->hasCurrent)
        d->fail(ErrorCodes::InvalidRequest, u"De tabel %1 is leeg; er is niets te verwijderen."_s.arg(d->label()));
    if (BeforeDelete)
        BeforeDelete(*this);
    const qint64 id = d->current.rowId;
    const bool heldByEdit = d->lockedRow == id;
    if (!heldByEdit && !d->backend->lockRow(d->base, id))
        d->fail(ErrorCodes::RecordLocked,
                u"De rij van tabel %1 wordt door een andere gebruiker bewerkt."_s.arg(d->label()));
    const QVariantList key = d->keyOf(d->state == TDataSetState::Edit ? d->saved : d->current);
    try {
        QSqlQuery &query = d->backend->run(d->base, d->tableName,
                                           u"DELETE FROM %1 WHERE %2 = ?"_s.arg(d->from(), d->rowId()), {id});
        query.finish();
    } catch (...) {
        if (!heldByEdit)
            d->backend->unlockRow(d->base, id);
        throw;
    }
    if (heldByEdit)
        d->releaseRowLock();
    else
        d->backend->unlockRow(d->base, id);
    d->state = TDataSetState::Browse;
    d->dirty.assign(d->fields.size(), false);
    d->countCache = -1;
    // The row after the deleted one becomes current, or the one before it at the end.
    Cond after = d->limits();
    after.add(d->keyset(u">"_s, key));
    std::vector<Impl::Row> rows = d->fetch(after, true, 1);
    if (!rows.empty()) {
        d->positionOn(rows.front());
    } else {
        Cond before = d->limits();
        before.add(d->keyset(u"<"_s, key));
        rows = d->fetch(before, false, 1);
        if (rows.empty()) {
            d->clearPosition();
        } else {
            d->positionOn(rows.front());
            d->endKnown = true;
        }
    }
    if (AfterDelete)
        AfterDelete(*this);
    d->notifyState();
    d->notifyRows();
    d->notifyScroll();
}

void TTable::EmptyTable()
{
    d->checkWritable();
    d->checkBrowseMode();
    QSqlQuery &query = d->backend->run(d->base, d->tableName, u"DELETE FROM %1"_s.arg(d->from()), {});
    query.finish();
    d->clearPosition();
    d->countCache = -1;
    d->notifyRows();
    d->notifyScroll();
}

bool TTable::IsRecordLocked()
{
    d->checkActive();
    d->settle();
    if (!d->hasCurrent || d->state == TDataSetState::Insert)
        return false;
    return d->backend->rowLockedByOther(d->base, d->current.rowId);
}

void TTable::Refresh()
{
    d->checkBrowseMode();
    d->settle();
    d->countCache = -1;
    if (d->hasCurrent) {
        if (auto row = d->fetchById(d->current.rowId, true)) {
            d->positionOn(*row);
            d->notifyRows();
            d->notifyScroll();
            return;
        }
    }
    d->first();
    d->notifyRows();
    d->notifyScroll();
}

TField *TTable::FindField(const QString &name) const
{
    const int i = d->fieldIndex(name);
    return i < 0 ? nullptr : d->fields.at(i).get();
}

TField &TTable::FieldByName(const QString &name) const
{
    TField *field = FindField(name);
    if (!field) {
        if (!Active())
            d->fail(ErrorCodes::InvalidRequest,
                    u"De tabel %1 is niet geopend; veld %2 is niet beschikbaar."_s.arg(d->label(), name));
        d->fail(ErrorCodes::InvalidRequest, u"Veld %1 niet gevonden in tabel %2."_s.arg(name, d->label()));
    }
    return *field;
}

QStringList TTable::FieldNames() const
{
    QStringList names;
    for (const auto &f : d->fields)
        names << f->FieldName();
    return names;
}

void TTable::AddCalcField(const QString &name, TFieldType type, int size)
{
    d->checkInactive();
    d->calcDefs << TFieldDef{name, type, size, false, {}};
}

TBookmark TTable::GetBookmark() const
{
    TBookmark mark;
    if (Active())
        d->settle();
    if (!Active() || !d->hasCurrent)
        return mark;
    mark.key = d->keyOf(d->current);
    if (d->orderUnique)
        mark.key << d->current.rowId;
    mark.order = d->orderFields.join(u';');
    return mark;
}

void TTable::GotoBookmark(const TBookmark &bookmark)
{
    d->checkBrowseMode();
    if (!bookmark.isValid())
        d->fail(ErrorCodes::InvalidRequest, u"Ongeldige bladwijzer voor tabel %1."_s.arg(d->label()));
    auto row = d->fetchById(bookmark.key.last().toLongLong(), true);
    if (!row)
        d->fail(ErrorCodes::RecordMissing, u"De bewaarde rij bestaat niet meer in tabel %1."_s.arg(d->label()));
    d->positionOn(*row);
    d->notifyScroll();
}

bool TTable::BookmarkValid(const TBookmark &bookmark)
{
    d->checkActive();
    return bookmark.isValid() && d->fetchById(bookmark.key.last().toLongLong(), true).has_value();
}

void TTable::DisableControls()
{
    ++d->disableCount;
}

void TTable::EnableControls()
{
    if (d->disableCount > 0 && --d->disableCount == 0) {
        d->countCache = -1;
        emit rowsChanged();
        emit scrolled();
    }
}

std::vector<QVariantList> TTable::ReadRows(int first, int count)
{
    d->checkActive();
    std::vector<QVariantList> result;
    if (count <= 0)
        return result;
    std::vector<Impl::Row> rows = d->fetch(d->limits(), true, count, std::max(first, 0));
    result.reserve(rows.size());
    for (Impl::Row &row : rows) {
        d->computeCalcFields(row);
        result.push_back(row.values);
    }
    return result;
}

std::vector<QVariantList> TTable::ReadRows(int first, int count, const QStringList &fieldNames)
{
    d->checkActive();
    QList<int> columns;
    for (const QString &name : fieldNames)
        columns << d->fieldIndex(d->storedDef(name).name);
    if (count <= 0)
        return {};
    return d->fetchColumns(columns, count, std::max(first, 0));
}

} // namespace lx::db
