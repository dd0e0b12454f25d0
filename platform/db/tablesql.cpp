// SQL pieces: the shape and order of the table, keys, and the limits of what the cursor sees.

#include "platform/db/table_p.h"

namespace lx::db {

// Sets the select layout: the row id first, then each stored field in order. Blob and Graphic
// fields whose fieldBit is nonzero are selected only as an IS NULL test and gathered into
// blobSelect. keyFields caches isKeyField per stored field for boundReady. The insert statement
// and new-row template are cleared, since they depend on this shape.
void TTable::Impl::buildShapeSql()
{
    rowIdCol = backend->rowIdColumn();
    quoted.clear();
    for (int i = 0; i < storedCount; ++i)
        quoted << quoteIdent(def.fields.at(i).name);
    // A page carries only whether a recording or picture is there (the speech table holds
    // megabytes of them): the bytes come when a field asks for them.
    QStringList selected{rowIdCol};
    QStringList blobs;
    deferredBlobs = 0;
    for (int i = 0; i < storedCount; ++i) {
        const TFieldType type = def.fields.at(i).type;
        if ((type == TFieldType::Blob || type == TFieldType::Graphic) && fieldBit(i) != 0) {
            deferredBlobs |= fieldBit(i);
            selected << u"(%1 IS NULL)"_s.arg(quoted.at(i));
            blobs << quoted.at(i);
        } else {
            selected << quoted.at(i);
        }
    }
    blobSelect = blobs.isEmpty() ? QString()
                                 : u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(blobs.join(u", "_s), from(), rowIdCol);
    columnList = selected.join(u", "_s);
    selectAll = u"SELECT %1 FROM %2"_s.arg(columnList, from());
    keyFields.clear();
    for (int i = 0; i < storedCount; ++i)
        keyFields.push_back(isKeyField(def.fields.at(i).name));
    insertSql.clear();
    newRow.clear();
    countAll = u"SELECT COUNT(*) FROM %1"_s.arg(from());
}

// orderKey is the quoted order fields plus the row id column when the order is not unique, which
// makes the order total. For example, nonunique fields naam;jaar give "naam ASC, jaar ASC, <rowid>
// ASC", so keyset steps pass over rows with equal values.
void TTable::Impl::buildOrderSql()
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

void TTable::Impl::resolveOrder()
{
    resolveOrderFields();
    buildOrderSql();
}

// By field names, the order is the wanted fields, using the first index whose fields start with
// them. It is unique only if that index is unique and has exactly those fields: wanted [a] on
// unique (a,b) is not unique. By index name, matching ignores case, an unknown name fails, and an
// empty name orders by row id alone.
void TTable::Impl::resolveOrderFields()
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

// The key has the same length and order as orderKey. Values are bound like query parameters, so
// keyset comparisons use the stored form.
QVariantList TTable::Impl::keyOf(const Row &row) const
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
Cond TTable::Impl::keyset(const QString &op, const QVariantList &key) const
{
    const QStringList columns = keyColumns();
    Cond c;
    if (columns.size() == 1) {
        c.add(columns.first() + u' ' + op + u" ?"_s, {key.first()});
        return c;
    }
    // The extra bound is inclusive. For key (a,b,id) with op ">", every row with (a,b,id) >
    // (x,y,7) also has a >= x, so it removes nothing. It only adds a plain range on the first
    // column.
    const QString firstOp = op.startsWith(u'>') ? u">="_s : u"<="_s;
    c.add(columns.first() + u' ' + firstOp + u" ?"_s, {key.first()});
    c.add(u"(%1) %2 (%3)"_s.arg(columns.join(u", "_s), op, placeholders(int(columns.size()))), key);
    return c;
}

QVariantList TTable::Impl::masterValues(bool *available) const
{
    // The master is settled first, so a pending first page is read and these values come from the
    // row it shows.
    QVariantList values;
    if (master && master->Active())
        master->d->settle();
    *available = master && master->Active() && master->d->hasCurrent;
    // With no usable master row the detail sees nothing, because limits() adds "1 = 0".
    if (!*available)
        return values;
    const QStringList names = masterFields.split(u';', Qt::SkipEmptyParts);
    for (const QString &n : names)
        values << master->FieldByName(n.trimmed()).Value();
    return values;
}

// Pairs the i-th value with the i-th order column. Values beyond the order fields are ignored, and
// fewer values constrain a shorter prefix.
Cond TTable::Impl::prefixEquals(const QVariantList &values) const
{
    Cond c;
    for (int i = 0; i < values.size() && i < orderFields.size(); ++i) {
        const int field = orderIndexes.at(i);
        c.add(orderKey.at(i) + u" = ?"_s, {bound(def.fields.at(field), values.at(i))});
    }
    return c;
}

Cond TTable::Impl::prefixCompare(const QString &op, const QVariantList &values) const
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
        // op.left(1) + "=" keeps ">=" or "<=" as it is for the plain bound on the first column.
        // The row-value comparison, such as (a,b) >= (x,y), then decides.
        c.add(columns.first() + u' ' + op.left(1) + u"= ?"_s, {params.first()});
        c.add(u"(%1) %2 (%3)"_s.arg(columns.join(u", "_s), op, placeholders(n)), params);
    }
    return c;
}

// Range, link and filter: the rows the cursor sees.
Cond TTable::Impl::limits() const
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
        // Equal start and end become an equality on the prefix. An empty bound list makes
        // prefixCompare return an empty Cond, so that side is unlimited.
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

QString TTable::Impl::selectSql(const QString &columns, const Cond &where, bool forward, int limit, int offset) const
{
    QString sql = columns;
    if (!where.sql.isEmpty())
        sql += u" WHERE "_s + where.sql;
    sql += u" ORDER BY "_s + orderBy(forward) + u" LIMIT "_s + QString::number(limit);
    if (offset > 0)
        sql += u" OFFSET "_s + QString::number(offset);
    return sql;
}

} // namespace lx::db
