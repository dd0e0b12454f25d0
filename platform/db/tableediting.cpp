// Editing: inserting, posting and deleting rows, with row locks.

#include "platform/db/table_p.h"

#include <limits>
#include <QRegularExpression>

namespace lx::db {

// A refused lock becomes a RecordLocked failure; waitMs is passed to the backend unchanged.
void TTable::Impl::lockRow(qint64 id, int waitMs)
{
    if (!backend->lockRow(base, id, waitMs))
        fail(ErrorCodes::RecordLocked, u"De rij van tabel %1 wordt door een andere gebruiker bewerkt."_s.arg(label()));
}

void TTable::Impl::confirmRowLock()
{
    const QString lostConnection =
        u"De verbinding met de server van de school was even verbroken, en intussen heeft een andere gebruiker "_s;
    // Once rowChangedMeanwhile is set, every later call fails here at once, so an edit found
    // changed can never be stored.
    if (rowChangedMeanwhile)
        fail(ErrorCodes::RecordChanged, lostConnection + u"de rij van tabel %1 gewijzigd."_s.arg(label()));
    // Held means the lock never lapsed, so the row is not read again. Lost is taken again without
    // waiting, and Retaken goes straight on to the check of the stored row.
    switch (backend->rowLockState(base, lockedRow)) {
    case Backend::RowLockState::Held:
        return;
    case Backend::RowLockState::Lost:
        if (!backend->lockRow(base, lockedRow, 0))
            fail(ErrorCodes::RecordLocked, lostConnection + u"de rij van tabel %1 in gebruik genomen."_s.arg(label()));
        break;
    case Backend::RowLockState::Retaken:
        break;
    }
    // Held again, but not throughout: stored only over the row as it was read.
    const std::optional<Row> stored = fetchById(lockedRow, false);
    if (!stored)
        fail(ErrorCodes::RecordMissing, u"De rij is intussen verwijderd uit tabel %1."_s.arg(label()));
    // On a difference the flag is set and the call repeats itself, which then throws RecordChanged
    // through the first check. The flag stays set until Edit, Cancel or giveUpEdit clears it.
    if (!sameStoredValues(*stored, saved)) {
        rowChangedMeanwhile = true;
        confirmRowLock(); // fails
    }
}

bool TTable::Impl::sameStoredValues(const Row &a, const Row &b) const
{
    for (int i = 0; i < storedCount; ++i) {
        // fieldBit gives 0 for fields from 64 on, so those fields are always compared.
        if ((a.pendingBlobs | b.pendingBlobs) & fieldBit(i))
            continue; // not read: a recording or picture is not compared
        // value(i) gives an invalid QVariant past the end of a list, so a shorter list compares as
        // empty fields.
        if (a.values.value(i) != b.values.value(i))
            return false;
    }
    return true;
}

void TTable::Impl::confirmEdit()
{
    // Only the refusals that editLost names end the edit. Any other failure passes through and
    // leaves the edit open, so it can be posted again.
    try {
        confirmRowLock();
    } catch (const EDBEngineError &e) {
        if (editLost(e))
            giveUpEdit(e);
        throw;
    }
}

bool TTable::Impl::editLost(const EDBEngineError &refusal)
{
    switch (refusal.ErrorCode()) {
    case ErrorCodes::RecordChanged:
    case ErrorCodes::RecordLocked:
    case ErrorCodes::RecordMissing:
        return true;
    default:
        return false;
    }
}

namespace {

// What she changed in a long text (a word list, a description): her words between the words the
// text had before and after them; when she only took words out, the words she took out.
std::pair<QString, bool> changedWords(const QString &hers, const QString &before)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList mine = hers.split(blanks, Qt::SkipEmptyParts);
    const QStringList was = before.split(blanks, Qt::SkipEmptyParts);
    // Example: before "cat dog bird", hers "cat fox bird": lead 1, tail 1, typed "fox". With hers
    // "cat bird", typed is empty and taken is "dog", marked as removed.
    qsizetype lead = 0;
    while (lead < mine.size() && lead < was.size() && mine.at(lead) == was.at(lead))
        ++lead;
    qsizetype tail = 0;
    // Both bounds subtract lead, so no word is counted in both the common start and the common
    // end: "a a" against "a" gives lead 1, tail 0.
    while (tail < mine.size() - lead && tail < was.size() - lead
           && mine.at(mine.size() - 1 - tail) == was.at(was.size() - 1 - tail))
        ++tail;
    const QStringList typed = mine.mid(lead, mine.size() - lead - tail);
    if (!typed.isEmpty())
        return {typed.join(u' '), false};
    const QStringList taken = was.mid(lead, was.size() - lead - tail);
    if (!taken.isEmpty())
        return {taken.join(u' '), true};
    return {hers.simplified(), false}; // the same words, only placed otherwise
}

} // namespace

QString TTable::Impl::unstoredValues() const
{
    constexpr int shownLength = 60;
    QStringList lines;
    // A row being added is compared with the values a new row starts with.
    const QVariantList &before = state == TDataSetState::Insert ? newRow : saved.values;
    for (int i = 0; i < storedCount; ++i) {
        // Only fields set during the edit that still differ from their starting value are listed;
        // a field changed and then changed back is left out.
        if (!dirty[i] || current.values.at(i) == before.value(i))
            continue;
        const TField &f = *fields[i];
        QString caption = f.Caption();
        QString text;
        if (f.IsNull()) {
            text = u"(leeg)"_s;
        } else if (f.DataType() == TFieldType::Boolean) {
            text = f.AsBoolean() ? u"Ja"_s : u"Nee"_s;
        } else if (f.DataType() == TFieldType::Blob || f.DataType() == TFieldType::Graphic) {
            text = u"(gegevens)"_s;
        } else if (f.DataType() == TFieldType::Memo) {
            const auto [words, removed] = changedWords(f.AsString(), before.value(i).toString());
            text = words;
            if (removed)
                caption += u" (weggehaald)"_s;
        } else {
            text = f.AsString().simplified();
        }
        // Each value is cut to 60 characters plus an ellipsis, so the message stays short.
        if (text.size() > shownLength)
            text = text.left(shownLength) + u"..."_s;
        lines << caption + u": "_s + text;
    }
    return lines.join(u'\n');
}

void TTable::Impl::giveUpEdit(const EDBEngineError &refusal)
{
    // The values are gathered first, while current still holds the edit and state still tells an
    // insert from an edit.
    const QString unstored = unstoredValues();
    const bool inserting = state == TDataSetState::Insert;
    // The reset follows Cancel, so the table is in browse mode before Refresh and the
    // notifications run.
    releaseRowLock();
    rowChangedMeanwhile = false;
    state = TDataSetState::Browse;
    unsureCommit.reset();
    dirty.assign(fields.size(), false);
    if (inserting) {
        // Back on the row that was current before the new one, as a cancel leaves it.
        current = saved;
        hasCurrent = savedHasCurrent;
        pending = savedPending;
    } else {
        setCurrent(saved);
    }
    try {
        q.Refresh();
    } catch (const EDBEngineError &) {
        // The row stays as it was read before the edit; the refusal below says what matters.
    }
    notifyState();
    notifyScroll();
    // A deleted row has nothing left to show, so only the other refusals say the row is now shown
    // as stored.
    QString message = refusal.Message() + u" Uw wijziging is niet opgeslagen"_s
                      + (refusal.ErrorCode() == ErrorCodes::RecordMissing ? u"."_s
                                                                          : u"; u ziet de rij zoals ze nu is opgeslagen."_s);
    if (!unstored.isEmpty())
        message += u"\n\nVoer opnieuw in wat niet is opgeslagen:\n"_s + unstored;
    // The thrown error keeps the refusal's code and table name, so callers can still test for
    // RecordChanged, RecordLocked or RecordMissing.
    throw EDBEngineError(refusal.ErrorCode(), message, refusal.TableName());
}

void TTable::Impl::releaseRowLock()
{
    // lockedRow 0 means no lock is held, so a second release does nothing.
    if (lockedRow != 0) {
        backend->unlockRow(base, lockedRow);
        lockedRow = 0;
    }
}

void TTable::Append()
{
    Insert();
}

void TTable::Insert()
{
    // The current row, whether there was one, and the pending flag are kept in the saved fields,
    // so Cancel or giveUpEdit can put the position back without reading.
    d->checkWritable();
    d->checkBrowseMode();
    // A row appended right after an open needs no page read first: a cancel leaves the page
    // still to be read.
    d->savedPending = d->pending;
    d->pending = false; // the new row is the position now
    d->saved = d->current;
    d->savedHasCurrent = d->hasCurrent;
    // The defaults are built on the first insert and reused while newRow stays filled; calculated
    // fields follow the stored ones as empty values, matching the layout of Row::values.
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
    d->unsureCommit.reset();
    bool available = false;
    const QVariantList values = d->masterValues(&available);
    // In a linked table the master's values fill the first order fields, as many as both lists
    // have, so a new row belongs to the master row shown.
    if (available) {
        for (int i = 0; i < values.size() && i < d->orderFields.size(); ++i)
            FieldByName(d->orderFields.at(i)).SetValue(values.at(i));
    }
    // If OnNewRecord throws, the insert is cancelled before the error goes on, so a failing
    // handler never leaves the table in Insert state.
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
    Edit(0);
}

void TTable::Edit(int waitMs)
{
    d->checkWritable();
    // Calling Edit while editing or inserting does nothing.
    if (d->editing())
        return;
    d->settle();
    // No row to edit: the one the caller meant is gone. An edit never becomes a new row, which
    // would land in a folder that may be gone as well.
    if (!d->hasCurrent)
        d->fail(ErrorCodes::RecordMissing, u"De rij is intussen verwijderd uit tabel %1."_s.arg(d->label()));
    if (BeforeEdit)
        BeforeEdit(*this);
    const qint64 id = d->current.rowId;
    // The row is locked before it is read again, so the values kept in saved are the ones the lock
    // covers; confirmRowLock later compares the stored row against them.
    d->lockRow(id, waitMs);
    d->lockedRow = id;
    d->rowChangedMeanwhile = false;
    std::optional<Impl::Row> fresh;
    try {
        fresh = d->fetchById(id, false);
    } catch (...) {
        // A failed read must not leave the lock held while the table is not in Edit state.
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
    d->unsureCommit.reset();
    d->notifyState();
}

void TTable::RefuseChangedSinceShown()
{
    d->checkActive();
    if (!d->editing())
        d->fail(ErrorCodes::InvalidRequest, u"De tabel %1 is niet in bewerkmodus."_s.arg(d->label()));
    // Lets a caller that found the row changed end the edit as a refused store does: the call
    // always throws.
    d->giveUpEdit(EDBEngineError(ErrorCodes::RecordChanged,
                                 u"Een andere gebruiker heeft de rij van tabel %1 intussen gewijzigd."_s.arg(d->label()),
                                 d->label()));
}

void TTable::Post()
{
    d->checkActive();
    if (!d->editing())
        d->fail(ErrorCodes::InvalidRequest, u"De tabel %1 is niet in bewerkmodus."_s.arg(d->label()));
    if (BeforePost)
        BeforePost(*this);
    // The server may have stored the last try, whose answer was lost: then it is not stored again.
    if (d->unsureCommit) {
        // wasCommitted tells whether the commit without an answer was stored; if so the row
        // written then becomes the position without a second write. unsureCommit is cleared either
        // way.
        const bool stored = d->backend->wasCommitted(*d->unsureCommit, d->tableName);
        d->unsureCommit.reset();
        if (stored) {
            d->finishPost(d->unsurePosted);
            if (AfterPost)
                AfterPost(*this);
            d->notifyPosted();
            return;
        }
    }
    const bool inserting = d->state == TDataSetState::Insert;
    // An insert has no row lock to confirm; an edit is stored only over the row as it was read.
    if (!inserting)
        d->confirmEdit();
    // The write gets a transaction of its own only when the backend says a commit's answer can be
    // lost and no transaction is open; inside an open transaction the commit is left to whoever
    // opened it.
    const bool ownTransaction = d->backend->commitAnswerCanBeLost() && !d->backend->inTransaction();
    if (ownTransaction)
        d->backend->beginOwnWrite(d->base, d->tableName);
    Impl::Row posted;
    try {
        posted = d->writeRow(inserting);
    } catch (...) {
        if (ownTransaction)
            d->backend->rollbackTransactions();
        throw;
    }
    if (ownTransaction) {
        try {
            // When the commit fails and unsureCommit has been filled, the row written is kept in
            // unsurePosted for the next Post to finish with.
            d->backend->commitOwnWrite(d->unsureCommit);
        } catch (...) {
            if (d->unsureCommit)
                d->unsurePosted = posted;
            throw;
        }
    }
    d->finishPost(posted);
    if (AfterPost)
        AfterPost(*this);
    d->notifyPosted();
}

bool TTable::PostOutcomeUnknown() const
{
    return d->unsureCommit.has_value();
}

TTable::Impl::Row TTable::Impl::writeRow(bool inserting)
{
    std::vector<bool> written(storedCount, false);
    QVariantList params;
    params.reserve(storedCount + 1);
    // Required fields are checked for every stored field, changed or not, before anything is sent.
    for (int i = 0; i < storedCount; ++i) {
        const TFieldDef &f = def.fields.at(i);
        const QVariant &v = current.values.at(i);
        if (f.required && (!v.isValid() || v.isNull()))
            fail(ErrorCodes::RequiredField, u"Veld %1 van tabel %2 moet een waarde hebben."_s.arg(fields[i]->Caption(), label()));
        // An AutoInc field is never written by an update, and by an insert only when the row
        // already carries a value for it.
        if (f.type == TFieldType::AutoInc && (inserting ? !v.isValid() : true))
            continue;
        // An update writes only the fields set during the edit.
        if (!inserting && !dirty[i])
            continue;
        // A new row's empty field whose column has no default is left to the table, which
        // stores it empty all the same: fewer values to bind on every insert.
        if (inserting && !v.isValid() && !keyFields.at(i) && !f.defaultValue.isValid())
            continue;
        written[i] = true;
        // The values of a row being edited were made field-ready when they were set.
        params << boundReady(i, v);
    }
    QStringList columns;
    for (int i = 0; i < storedCount; ++i) {
        if (written[i])
            columns << quoted.at(i);
    }
    Row posted = current;
    if (inserting) {
        // The statement is cached per pattern of written fields, keyed by the vector of flags, so
        // inserts that fill the same fields reuse one SQL string.
        QString &sql = insertSql[written];
        if (sql.isEmpty()) {
            sql = columns.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(from())
                                    : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(from(), columns.join(u", "_s),
                                                                              placeholders(int(columns.size())));
            // A remote backend returns the stored row through RETURNING, so the posted row carries
            // what the server filled in.
            if (backend->isRemote())
                sql += u" RETURNING "_s + selectList();
        }
        if (backend->isRemote()) {
            QSqlQuery &query = backend->run(base, tableName, sql, params);
            if (query.next())
                posted = readRow(query);
            query.finish();
        } else {
            QSqlQuery &query = backend->run(base, tableName, sql, params);
            posted.rowId = query.lastInsertId().toLongLong();
            query.finish();
            // Locally the row is completed here: an empty AutoInc takes the row id, and an empty
            // key field takes the zero value that indexed fields are stored with, so the cursor
            // places the row as the table orders it.
            for (int i = 0; i < storedCount; ++i) {
                const TFieldDef &f = def.fields.at(i);
                if (f.type == TFieldType::AutoInc && !posted.values.at(i).isValid())
                    posted.values[i] = int(posted.rowId);
                else if (!posted.values.at(i).isValid() && keyFields.at(i))
                    posted.values[i] = zeroValue(f.type);
            }
        }
    } else if (!columns.isEmpty()) {
        // The row id is bound last, for the WHERE after the SET placeholders: two written fields
        // give "SET a = ?, b = ? WHERE <row id column> = ?".
        params << current.rowId;
        QSqlQuery &query = backend->run(
            base, tableName,
            u"UPDATE %1 SET %2 = ? WHERE %3 = ?"_s.arg(from(), columns.join(u" = ?, "_s), rowId()), params);
        const int affected = query.numRowsAffected();
        query.finish();
        // No row touched means the row was deleted meanwhile; giveUpEdit throws, so nothing below
        // runs.
        if (affected == 0)
            giveUpEdit(EDBEngineError(ErrorCodes::RecordMissing,
                                      u"De rij is intussen verwijderd uit tabel %1."_s.arg(label()), tableName));
        for (int i = 0; i < storedCount; ++i) {
            const TFieldDef &f = def.fields.at(i);
            if (!posted.values.at(i).isValid() && keyFields.at(i))
                posted.values[i] = zeroValue(f.type);
        }
    }
    return posted;
}

void TTable::Impl::finishPost(const Row &posted)
{
    // The lock goes and the state is Browse before the cursor is moved onto the posted row.
    releaseRowLock();
    state = TDataSetState::Browse;
    dirty.assign(fields.size(), false);
    repositionAfterChange(posted);
}

void TTable::Impl::notifyPosted()
{
    notifyState();
    notifyRows();
    notifyScroll();
}

void TTable::Cancel()
{
    d->checkActive();
    // Outside Edit or Insert this does nothing.
    if (!d->editing())
        return;
    const bool inserting = d->state == TDataSetState::Insert;
    d->releaseRowLock();
    d->rowChangedMeanwhile = false;
    d->unsureCommit.reset();
    d->state = TDataSetState::Browse;
    d->dirty.assign(d->fields.size(), false);
    // An insert's earlier position comes back as it was, unread; an edit shows the row as it was
    // read when the edit began.
    if (inserting) {
        d->current = d->saved;
        d->hasCurrent = d->savedHasCurrent;
        d->pending = d->savedPending;
    } else {
        d->setCurrent(d->saved);
    }
    d->notifyState();
    d->notifyScroll();
}

void TTable::Delete()
{
    d->checkWritable();
    // During an insert, Delete only cancels the new row, which was never stored.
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
    // When an edit holds this row's lock, that lock is confirmed and used; otherwise a lock is
    // taken only for the delete and let go afterwards, on failure as well.
    const bool heldByEdit = d->lockedRow == id;
    if (heldByEdit)
        d->confirmEdit();
    else
        d->lockRow(id);
    // The key is taken before the delete, during an edit from the row as it was read, so the
    // neighbours are found by the row's place in the stored order.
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
            // This row was found only backwards, so no rows lie after it and the end is known.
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
    // Deletes every row of the table, regardless of range, filter or link.
    QSqlQuery &query = d->backend->run(d->base, d->tableName, u"DELETE FROM %1"_s.arg(d->from()), {});
    query.finish();
    d->clearPosition();
    d->countCache = -1;
    d->notifyRows();
    d->notifyScroll();
}

bool TTable::Impl::holdRows(const std::vector<qint64> &ids)
{
    // On the first row another session holds, only the locks taken in this call are released; rows
    // already in heldRows stay held.
    std::vector<qint64> taken;
    const auto letGo = [&] {
        for (qint64 id : taken)
            backend->unlockRow(base, id);
    };
    try {
        for (qint64 id : ids) {
            if (!backend->lockRow(base, id, 0)) {
                letGo();
                // The refused row becomes current when it still exists, so the caller can show
                // which row is in use.
                if (std::optional<Row> held = fetchById(id, false)) {
                    positionOn(*held);
                    notifyScroll();
                }
                return false;
            }
            taken.push_back(id);
        }
    } catch (...) {
        letGo();
        throw;
    }
    heldRows.insert(heldRows.end(), taken.begin(), taken.end());
    return true;
}

bool TTable::LockRows()
{
    d->checkWritable();
    d->settle();
    // Reads the ids of every row within the limits, in the current order, then holds them all or
    // none through holdRows.
    const Cond where = d->limits();
    const QString select = u"SELECT %1 FROM %2"_s.arg(d->rowId(), d->from());
    QSqlQuery &query = d->backend->run(d->base, d->tableName,
                                       d->selectSql(select, where, true, std::numeric_limits<int>::max(), 0),
                                       where.params);
    std::vector<qint64> ids;
    while (query.next())
        ids.push_back(Impl::rowIdOf(query.value(0)));
    query.finish();
    return d->holdRows(ids);
}

bool TTable::LockCurrentRow()
{
    d->checkWritable();
    d->settle();
    // With no stored row to lock, the call counts as a success.
    if (!d->hasCurrent || d->state == TDataSetState::Insert)
        return true;
    return d->holdRows({d->current.rowId});
}

void TTable::UnlockRows()
{
    // Without a backend, the list is only cleared.
    if (d->backend) {
        for (qint64 id : d->heldRows)
            d->backend->unlockRow(d->base, id);
    }
    d->heldRows.clear();
}

bool TTable::IsRecordLocked()
{
    d->checkActive();
    d->settle();
    // A new row is not stored yet, so it counts as not locked by another user.
    if (!d->hasCurrent || d->state == TDataSetState::Insert)
        return false;
    return d->backend->rowLockedByOther(d->base, d->current.rowId);
}

} // namespace lx::db
