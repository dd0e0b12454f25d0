// The table: its settings, opening and closing, its fields and its order.

#include "platform/db/table_p.h"

namespace lx::db {

// Fewer values than order fields is allowed, because the values match a prefix of the index. With
// the order "A;B", {1} passes and {1,2,3} fails.
void TTable::Impl::checkKeyCount(const QVariantList &values) const
{
    if (values.size() > orderFields.size())
        fail(ErrorCodes::InvalidRequest, u"Te veel sleutelwaarden voor de index van tabel %1."_s.arg(label()));
}

// Changes take effect on the next read. A pending post or cancel is settled first, then the new
// order is resolved, and the cursor goes back to the row it stood on.
void TTable::Impl::reorder()
{
    checkBrowseMode();
    if (pending) {
        // Nothing read yet: the first page comes in the new order.
        resolveOrder();
        notifyRows();
        return;
    }
    // Both are taken before resolveOrder, because only the row's identity, not its place in the
    // old order, carries over to the new one.
    const bool had = hasCurrent;
    const qint64 id = current.rowId;
    resolveOrder();
    positionOnAgain(had, id);
    notifyRows();
}

void TTable::Impl::checkBrowseMode()
{
    // Any state but Browse is left here, so a change of order never drops a typed edit silently.
    checkActive();
    if (!editing())
        return;
    // An insert is posted even when no field was set. An edit with no changes is cancelled, which
    // also lets go of its row lock.
    if (modified() || state == TDataSetState::Insert)
        q.Post();
    else
        q.Cancel();
}

// Searches stored and calculated fields alike, since `fields` holds both. The result is -1 when
// neither pass matches.
int TTable::Impl::fieldIndex(const QString &name) const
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

const TFieldDef &TTable::Impl::storedDef(const QString &name) const
{
    const int i = fieldIndex(name);
    // Calculated fields sit at storedCount and after in `fields`, so they fail here just as
    // unknown names do.
    if (i < 0 || i >= storedCount)
        fail(ErrorCodes::InvalidRequest, u"Veld %1 niet gevonden in tabel %2."_s.arg(name, label()));
    // The same index serves `def.fields`, because Open builds the stored fields in the order of
    // the definition.
    return def.fields.at(i);
}

QStringList TTable::Impl::splitFields(const QString &text) const
{
    QStringList names;
    // For "a; B;;", the parts are "a" and " B", and the empty parts are dropped. Each part is
    // trimmed and then given the spelling the definition uses.
    const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        names << storedDef(part.trimmed()).name;
    return names;
}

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
    // This runs even when closing threw, so a detail never stays linked to its master.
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
// Only the title may change while open; the other setters fail unless the table is closed.
void TTable::SetCaption(const QString &caption) { d->caption = caption; }
QString TTable::Caption() const { return d->label(); }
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
    d->reorder();
}

// While open, this gives the index the order was resolved to, which may differ from the name that
// was set.
QString TTable::IndexName() const { return d->state == TDataSetState::Inactive ? d->indexName : d->orderIndex; }

void TTable::SetIndexFieldNames(const QString &fields)
{
    // Blank text falls back to the primary index and clears byFieldNames.
    if (fields.trimmed().isEmpty()) {
        SetIndexName(QString());
        return;
    }
    d->indexFieldNames = fields;
    d->byFieldNames = true;
    if (!Active())
        return;
    d->reorder();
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
    // Backend calls and locks use `base`; messages name the table as it was set.
    d->base = baseTableName(d->tableName);
    // The state is still Inactive in here, so a failure leaves the table closed. The catch hands
    // the table back and throws again.
    try {
        if (!backend.tableExists(d->base))
            throw backend.tableMissing(d->tableName);
        // An exclusive open needs write access, so it fails before any lock is taken.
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
            // The exclusive lock just taken is let go before failing, so a failed open holds no
            // lock.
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
    // This tells Close that the locks must be given back.
    d->tableLocked = true;
    d->fields.clear();
    d->storedCount = int(d->def.fields.size());
    // Stored fields get the indexes 0 to storedCount-1, and calculated ones follow. With 5 stored
    // and 2 calculated fields, the calculated ones are 5 and 6.
    for (int i = 0; i < d->def.fields.size(); ++i)
        d->fields.push_back(std::make_unique<TField>(*this, i, d->def.fields.at(i), false));
    for (int i = 0; i < d->calcDefs.size(); ++i)
        d->fields.push_back(std::make_unique<TField>(*this, d->storedCount + i, d->calcDefs.at(i), true));
    // There is one change flag per field, calculated ones included.
    d->dirty.assign(d->fields.size(), false);
    d->buildShapeSql();
    // The state is set to Browse before the order is resolved, so the Close in the catch below
    // (which does nothing while inactive) really undoes the locks and the registration.
    d->state = TDataSetState::Browse;
    d->session->tableOpened(this);
    try {
        d->resolveOrder();
        // A filter set or changed while the table was closed applies now.
        d->filterCond = d->filtered && !d->filterText.trimmed().isEmpty() ? d->parseFilter(d->filterText) : Cond();
        // A count of -1 means the count is not known, so the next RecordCount asks again.
        d->countCache = -1;
        // The first page is read when the position is first needed: most opens go on to a
        // search of their own, which would make that page a wasted read.
        d->pending = true;
        d->freshFirst = false;
    } catch (...) {
        Close();
        throw;
    }
    // AfterOpen runs before any listener hears of the open.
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
    // Row locks go first, then the exclusive table lock before the shared one.
    d->releaseRowLock();
    UnlockRows();
    if (d->tableLocked) {
        if (d->exclusive)
            d->backend->unlockTable(d->base, true);
        d->backend->unlockTable(d->base, false);
        d->tableLocked = false;
    }
    d->session->tableClosed(this);
    // The last cursor of this session on the table lets go of its connection and lock file.
    bool stillOpen = false;
    // This looks among the session's open cursors for one on the same backend and base table. Only
    // when there is none is the table released.
    for (TTable *t : d->session->m_openTables)
        stillOpen = stillOpen || (t->d->backend == d->backend && t->d->base == d->base);
    if (!stillOpen)
        d->backend->releaseTable(d->base);
    d->backend = nullptr;
    d->database = nullptr;
    d->state = TDataSetState::Inactive;
    d->clearPosition();
    // The calculated definitions stay, so the next Open builds their fields again.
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
    // This needs no open table; it asks the backend the session picks for the alias.
    TDatabase &db = d->session->Database(d->databaseName);
    return d->session->backendFor(db).tableExists(baseTableName(d->tableName));
}

TField *TTable::FindField(const QString &name) const
{
    const int i = d->fieldIndex(name);
    // A missing name gives null here, where FieldByName fails instead.
    return i < 0 ? nullptr : d->fields.at(i).get();
}

TField &TTable::FieldByName(const QString &name) const
{
    TField *field = FindField(name);
    if (!field) {
        // A closed table has no fields, so every name misses. The message then says that the table
        // is closed, not that the field is unknown.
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
    // The definition is only recorded here; the field exists from the next Open on.
    d->calcDefs << TFieldDef{name, type, size, false, {}};
}

void TTable::DisableControls()
{
    // Calls nest: n disables need n enables.
    ++d->disableCount;
}

void TTable::EnableControls()
{
    // Extra calls at zero do nothing. Reaching zero forgets the count and emits a single reset for
    // all moves and changes made meanwhile.
    if (d->disableCount > 0 && --d->disableCount == 0) {
        d->countCache = -1;
        emit rowsChanged();
        emit scrolled();
    }
}

} // namespace lx::db
