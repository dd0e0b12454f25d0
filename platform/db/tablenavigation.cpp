// Navigation and search.

#include "platform/db/table_p.h"

namespace lx::db {

Cond TTable::Impl::match(const QStringList &names, const QVariantList &values, TLocateOptions options) const
{
    // A search with more or fewer values than fields fails, and no condition is built.
    if (names.size() != values.size())
        fail(ErrorCodes::InvalidRequest,
             u"Zoeken in tabel %1: het aantal waarden past niet bij de velden."_s.arg(label()));
    Cond c;
    for (int i = 0; i < names.size(); ++i) {
        const TFieldDef &f = storedDef(names.at(i));
        const QString column = quoteIdent(f.name);
        if (isText(f.type)) {
            QString value = values.at(i).toString();
            // A String field stores at most f.size characters, so a longer search value is cut to
            // that size before it is compared.
            if (f.type == TFieldType::String && f.size > 0)
                value = value.left(f.size);
            QString left = column;
            QString right = u"?"_s;
            if (options & loCaseInsensitive) {
                left = u"lower(%1)"_s.arg(left);
                right = u"lower(?)"_s;
            }
            // An empty value in a field outside the key finds rows whose field is NULL or ''; in a
            // key field it is compared as it stands.
            if (value.isEmpty() && !isKeyField(f.name)) {
                c.add(u"(%1 IS NULL OR %1 = '')"_s.arg(column));
            } else if (options & loPartialKey) {
                c.add(u"substr(%1, 1, %2) = %3"_s.arg(left).arg(value.size()).arg(right), {value});
            } else {
                c.add(left + u" = "_s + right, {value});
            }
        } else {
            const QVariant v = normalized(f, values.at(i));
            // A value that normalizes to invalid finds NULL in a field outside the key; in a key
            // field it is bound and compared with "=".
            if (!v.isValid() && !isKeyField(f.name))
                c.add(column + u" IS NULL"_s);
            else
                c.add(column + u" = ?"_s, {bound(f, v)});
        }
    }
    return c;
}

bool TTable::Impl::locateWhere(const Cond &extra)
{
    // The search stays within the table's limits, and the cursor goes to the first row fetched
    // under them.
    Cond c = limits();
    c.add(extra);
    const std::vector<Row> rows = fetch(c, true, 1);
    if (rows.empty())
        return false;
    positionOn(rows.front());
    return true;
}

void TTable::First()
{
    d->checkBrowseMode();
    // The row count is read again at its next ask.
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
    // Next runs before Eof is tested. With distance 3 and two rows left, two steps succeed, the
    // third sets Eof, and 2 is returned.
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
    // A row being added has no place yet, so its number is 0.
    if (d->state == TDataSetState::Insert)
        return 0;
    // A row in edit keeps its place until it is posted, whatever is typed in its key.
    Cond c = d->limits();
    // The number counts the rows ordered before the row's key within the limits: two such rows
    // give 3. A row in edit counts with its saved key.
    c.add(d->keyset(u"<"_s, d->keyOf(d->state == TDataSetState::Edit ? d->saved : d->current)));
    return d->count(c) + 1;
}

void TTable::SetRecNo(int recNo)
{
    d->checkBrowseMode();
    if (recNo < 1)
        recNo = 1;
    // The row is read at offset recNo - 1; a number past the last row puts the cursor on the last
    // row.
    const std::vector<Impl::Row> rows = d->fetch(d->limits(), true, 1, recNo - 1);
    if (rows.empty()) {
        Last();
        return;
    }
    d->positionOn(rows.front());
    // Bof is set only for the first row.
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
    d->checkKeyCount(keyValues);
    const bool found = d->locateWhere(d->prefixEquals(keyValues));
    if (found)
        d->notifyScroll();
    return found;
}

void TTable::FindNearest(const QVariantList &keyValues)
{
    d->checkBrowseMode();
    d->checkKeyCount(keyValues);
    // The first row whose key is at or after the values becomes current, and the last row when
    // there is none.
    if (!d->locateWhere(d->prefixCompare(u">="_s, keyValues)))
        d->last();
    d->notifyScroll();
}

void TTable::Refresh()
{
    d->checkBrowseMode();
    d->countCache = -1;
    // While the first page is still to be read, only listeners are told; no row is looked up
    // again.
    if (d->pending) {
        d->notifyRows(); // the first page is still to be read, and will be fresh
        d->notifyScroll();
        return;
    }
    d->positionOnAgain(d->hasCurrent, d->current.rowId);
    d->notifyRows();
    d->notifyScroll();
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
    // The row is looked up by the bookmark's last key value, taken as a row id; the other key
    // values and the order are not compared.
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

} // namespace lx::db
