// The page buffer: reading rows along the index and standing on one.

#include "platform/db/table_p.h"

namespace lx::db {

// Builds a Row from the current record of a selectAll query. Column 0 is the row id and columns 1
// to storedCount are the stored fields in order, which is the layout buildShapeSql gives
// selectAll. The values vector is sized to every field, so calculated slots start out invalid.
TTable::Impl::Row TTable::Impl::readRow(const QSqlQuery &query) const
{
    Row row;
    row.rowId = rowIdOf(query.value(0));
    row.values.resize(qsizetype(fields.size()));
    QVariant *out = row.values.data();
    for (int i = 0; i < storedCount; ++i) {
        QVariant v = query.value(i + 1);
        // A deferred blob column holds the result of "(col IS NULL)". True means the field is
        // empty, and its slot stays invalid with no pending bit. False gets an empty QByteArray
        // placeholder and a pending bit, and loadBlobs later replaces the placeholder.
        if (deferredBlobs & fieldBit(i)) {
            // Only whether it is empty: the bytes are read when asked for.
            if (!v.toBool()) {
                out[i] = QByteArray();
                row.pendingBlobs |= fieldBit(i);
            }
            continue;
        }
        // Text, the most common column, decided without a call; an empty one stays invalid.
        if (v.typeId() == QMetaType::QString && isText(def.fields.at(i).type)) {
            if (!static_cast<const QString *>(v.constData())->isNull())
                out[i] = std::move(v);
            continue;
        }
        // All other cases are converted in place by fromStorage, which also turns a null driver
        // value into an invalid QVariant.
        fromStorage(def.fields.at(i), v);
        out[i] = std::move(v);
    }
    return row;
}

// Reads the bytes of every pending blob of one row with a single blobSelect query keyed on
// row.rowId. If the row is gone, each pending field is set to an invalid value. pendingBlobs is
// then cleared, so a second call does nothing.
void TTable::Impl::loadBlobs(Row &row)
{
    if (row.pendingBlobs == 0)
        return;
    QSqlQuery &query = backend->run(base, tableName, blobSelect, {row.rowId});
    const bool found = query.next();
    int column = 0;
    for (int i = 0; i < storedCount; ++i) {
        if (!(deferredBlobs & fieldBit(i)))
            continue;
        QVariant v = found ? query.value(column) : QVariant();
        // The column index moves on for every deferred field, pending or not, because blobSelect
        // lists all deferred blobs in field order.
        ++column;
        if (!(row.pendingBlobs & fieldBit(i)))
            continue;
        fromStorage(def.fields.at(i), v);
        row.values[i] = std::move(v);
    }
    query.finish();
    row.pendingBlobs = 0;
}

// Runs a select over the given condition in ascending or descending order with a limit and an
// optional offset. The rows are returned in the order the query produced them.
std::vector<TTable::Impl::Row> TTable::Impl::fetch(const Cond &where, bool forward, int limit, int offset)
{
    QSqlQuery &query = backend->run(base, tableName, selectSql(selectAll, where, forward, limit, offset), where.params);
    // Rows read now may include other users' new rows: the count is read again too.
    countCache = -1;
    std::vector<Row> rows;
    // The reserve is capped, so ReadRows asking for a very large count does not reserve that many
    // rows up front.
    rows.reserve(size_t(std::min(limit, MaxPageSize)));
    while (query.next())
        rows.push_back(readRow(query));
    query.finish(); // no read transaction stays open between calls
    return rows;
}

// The values of some stored fields, in the order given, of the rows within the limits.
std::vector<QVariantList> TTable::Impl::fetchColumns(const QList<int> &columns, int limit, int offset)
{
    QStringList names;
    for (int i : columns)
        names << quoted.at(i);
    // There is no row id column here, so query column c matches columns[c]. The result is always
    // read in ascending order within the cursor's limits.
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

// Looks up one row by id without ORDER BY or LIMIT. With withLimits the range, filter and master
// link also apply, so a row the cursor cannot see gives an empty result.
std::optional<TTable::Impl::Row> TTable::Impl::fetchById(qint64 id, bool withLimits)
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

// Counts the rows matching where, and gives 0 if the query returns no record. countCache is
// neither read nor set here.
int TTable::Impl::count(const Cond &where)
{
    QString sql = countAll;
    if (!where.sql.isEmpty())
        sql += u" WHERE "_s + where.sql;
    QSqlQuery &query = backend->run(base, tableName, sql, where.params);
    const int n = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return n;
}

// Runs OnCalcFields with the row swapped into current and the state set to CalcFields. The handler
// therefore reads and writes this row through the fields, and calculated fields accept SetValue.
// Calculated slots are cleared first so no stale result survives. current, hasCurrent and state
// are restored on normal return and, before rethrowing, on an exception.
void TTable::Impl::computeCalcFields(Row &row)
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

void TTable::Impl::setCurrent(const Row &row)
{
    current = row;
    hasCurrent = true;
    computeCalcFields(current);
}

// Reads the first page the master's move left unread, before the position is used.
void TTable::Impl::settle()
{
    // While calc fields are being computed, a field read must not trigger first(), because that
    // would replace the row the handler is working on.
    if (!pending || state == TDataSetState::CalcFields)
        return;
    pending = false;
    first();
}

// The empty position: no page, no current row, both ends known, and eof and bof both set.
void TTable::Impl::clearPosition()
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

// Makes a one-row page with neither end known. A step in either direction then reads neighbours by
// keyset from this row, starting with FirstPageSize rows.
void TTable::Impl::positionOn(const Row &row)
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

// Goes back to the row with this id if it still exists within the limits; otherwise falls back to
// first().
void TTable::Impl::positionOnAgain(bool had, qint64 id)
{
    if (had) {
        if (auto row = fetchById(id, true)) {
            positionOn(*row);
            return;
        }
    }
    first();
}

// Reads FirstPageSize rows from the start. If fewer came back, the end is known. Later forward
// reads use MaxPageSize, and the first backward read uses FirstPageSize. freshFirst and the timer
// are set even for an empty result, so firstAgain can answer without another query.
void TTable::Impl::first()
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
void TTable::Impl::firstAgain()
{
    // The buffered page is reused only while freshFirst is set and less than FreshFor has passed.
    // Stepping and last() clear freshFirst, so page.front() is still the first row whenever this
    // test passes.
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

void TTable::Impl::last()
{
    pending = false;
    freshFirst = false;
    backwardSize = FirstPageSize;
    const std::vector<Row> rows = fetch(limits(), false, backwardSize);
    // The rows arrive in descending order, and reversing them keeps the page ascending like every
    // other page.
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

bool TTable::Impl::stepForward()
{
    settle();
    if (!hasCurrent)
        return false;
    // The current row is the last buffered one, so the next rows are read after the key of
    // page.back().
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
        // Rows are dropped from the front to stay within MaxBufferedRows. Each drop decrements pos
        // so it keeps pointing at the same row. startKnown is cleared because the start is no
        // longer buffered. The current row itself is never dropped.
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

bool TTable::Impl::stepBackward()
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
        // The rows come newest-first below page.front(). For example, [r9, r8, r7] below r10 are
        // pushed in turn to give [r7, r8, r9, r10, ...]. pos then moves up by 3 to stay on r10.
        for (const Row &r : rows)
            page.push_front(r);
        pos += int(rows.size());
        // Trimming from the back stops before the row at pos, and endKnown is cleared because the
        // end may no longer be buffered.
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
void TTable::Impl::repositionAfterChange(const Row &row)
{
    // A change can add or remove rows, so the cached count is dropped before standing on the
    // changed row.
    countCache = -1;
    Row r = row;
    positionOn(r);
}

void TTable::Impl::notifyScroll()
{
    if (q.AfterScroll)
        q.AfterScroll(q);
    // The AfterScroll handler always runs. The scrolled signal, which detail tables listen to, is
    // held back while disableCount is nonzero.
    if (disableCount == 0)
        emit q.scrolled();
}

std::vector<QVariantList> TTable::ReadRows(int first, int count)
{
    std::vector<TBookmark> marks;
    return ReadRows(first, count, marks);
}

// Reads count rows from offset first (a negative first counts as 0), in ascending order within the
// limits, without moving the cursor. Each row gets its blobs and calculated fields. Every bookmark
// key ends with the row id: keyOf adds it when the order is not unique, and here it is added when
// it is.
std::vector<QVariantList> TTable::ReadRows(int first, int count, std::vector<TBookmark> &marks)
{
    d->checkActive();
    std::vector<QVariantList> result;
    marks.clear();
    if (count <= 0)
        return result;
    std::vector<Impl::Row> rows = d->fetch(d->limits(), true, count, std::max(first, 0));
    result.reserve(rows.size());
    marks.reserve(rows.size());
    const QString order = d->orderFields.join(u';');
    for (Impl::Row &row : rows) {
        d->loadBlobs(row);
        d->computeCalcFields(row);
        TBookmark mark{d->keyOf(row), order};
        if (d->orderUnique)
            mark.key << row.rowId;
        marks.push_back(std::move(mark));
        result.push_back(row.values);
    }
    return result;
}

std::vector<QVariantList> TTable::ReadRows(int first, int count, const QStringList &fieldNames)
{
    d->checkActive();
    QList<int> columns;
    // The names are resolved before the count test, so an empty request still looks them up.
    for (const QString &name : fieldNames)
        columns << d->fieldIndex(d->storedDef(name).name);
    if (count <= 0)
        return {};
    return d->fetchColumns(columns, count, std::max(first, 0));
}

} // namespace lx::db
