#pragma once

// The shared state of a TTable, for the files that implement it; not for users of the table.

#include "platform/db/table.h"
#include "platform/db/backend.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <optional>

namespace lx::db {

using namespace Qt::StringLiterals;

namespace tablep {

// A cursor reads a small first page (most opens and moves look at a row or two); a walk that
// leaves it reads full pages from then on, so walking a few hundred rows takes two queries.
inline constexpr int FirstPageSize = 50;
inline constexpr int MaxPageSize = 800;
inline constexpr int MaxBufferedRows = 4000;
inline constexpr qint64 FreshFor = 50; // ms
// How long an open waits for a table lock that another user holds: long enough for the draws
// of many programs on one counter, short enough that a table that stays busy is reported.
inline constexpr int LockWaitMs = 2000;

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

inline bool isText(TFieldType t)
{
    return t == TFieldType::String || t == TFieldType::Memo;
}

inline QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << u"?"_s;
    return marks.join(u", "_s);
}

inline EDBEngineError conversionError(const QString &text, const TFieldDef &def)
{
    return EDBEngineError(ErrorCodes::InvalidRequest,
                          u"'%1' is geen geldige waarde voor veld %2 (%3)."_s.arg(text, def.name, fieldTypeName(def.type)));
}

} // namespace tablep

// Only the table's own files include this header.
using namespace tablep;

struct TTable::Impl
{
    struct Row
    {
        QVariantList values; // stored fields, then calculated fields
        qint64 rowId = 0;
        // Blob and Graphic fields not read yet (one bit per field): a recording or picture is
        // read when it is asked for, not with every page. Meanwhile a stored one stands as an
        // empty byte array, an empty one as no value.
        quint64 pendingBlobs = 0;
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
    QString caption;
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
    quint64 deferredBlobs = 0;   // the stored fields that pages leave for later, one bit each
    QString blobSelect;          // their values, by row id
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
    bool savedPending = false;
    std::vector<bool> dirty;
    qint64 lockedRow = 0;
    // The rows LockRows holds for a change of them all.
    std::vector<qint64> heldRows;
    // The row changed while the edit's lock was gone: the edit is never stored.
    bool rowChangedMeanwhile = false;
    // The edit's last Post whose commit got no answer: the next Post asks whether the server
    // stored it before storing it again.
    std::optional<Backend::TCommitCheck> unsureCommit;
    Row unsurePosted;
    int countCache = -1;
    int disableCount = 0;
    // The page was read from the start a moment ago and the cursor has not moved since: a
    // First right after opening or a range or link change needs no second read. Older pages
    // are read again, so rows that other users added meanwhile are seen.
    bool freshFirst = false;
    QElapsedTimer firstRead;

    // --- state checks (table.cpp) --------------------------------------------------------

    // How messages name the table.
    QString label() const { return caption.isEmpty() ? tableName : caption; }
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
    // Key values for the first fields of the current order: no more than it has.
    void checkKeyCount(const QVariantList &values) const;
    bool editing() const { return state == TDataSetState::Edit || state == TDataSetState::Insert; }
    bool modified() const { return std::find(dirty.begin(), dirty.end(), true) != dirty.end(); }
    void checkBrowseMode();
    int fieldIndex(const QString &name) const;
    const TFieldDef &storedDef(const QString &name) const;
    QStringList splitFields(const QString &text) const;
    // A new order, keeping the current row when it is still within the limits.
    void reorder();

    // --- values (tablevalues.cpp) --------------------------------------------------------

    QVariant normalized(const TFieldDef &f, const QVariant &value) const;
    // The value bound for a field in a condition or a write.
    QVariant bound(const TFieldDef &f, const QVariant &value) const;
    // bound() for a value that already went through normalized().
    QVariant boundReady(int field, const QVariant &value) const;
    bool isKeyField(const QString &name) const;
    // A stored value made what the field holds, in place. The common cases keep the driver's
    // value as it is, or read it directly, instead of building another through the general route.
    void fromStorage(const TFieldDef &f, QVariant &v) const;
    static qint64 rowIdOf(const QVariant &v);

    // --- SQL pieces (tablesql.cpp) -------------------------------------------------------

    const QString &rowId() const { return rowIdCol; }
    QString from() const { return quoteIdent(base); }
    const QString &selectList() const { return columnList; }
    const QStringList &keyColumns() const { return orderKey; }
    const QString &orderBy(bool forward) const { return forward ? orderAsc : orderDesc; }
    void buildShapeSql();
    void buildOrderSql();
    void resolveOrder();
    void resolveOrderFields();
    QVariantList keyOf(const Row &row) const;
    // (k1, k2, ...) op (v1, v2, ...), with a plain bound on the first column so both engines
    // walk the index.
    Cond keyset(const QString &op, const QVariantList &key) const;
    QVariantList masterValues(bool *available) const;
    Cond prefixEquals(const QVariantList &values) const;
    Cond prefixCompare(const QString &op, const QVariantList &values) const;
    // Range, link and filter: the rows the cursor sees.
    Cond limits() const;
    QString selectSql(const QString &columns, const Cond &where, bool forward, int limit, int offset) const;

    // --- the page buffer (tablepage.cpp) -------------------------------------------------

    Row readRow(const QSqlQuery &query) const;
    static quint64 fieldBit(int field) { return field < 64 ? quint64(1) << field : 0; }
    // Reads the Blob and Graphic values the row's page left out.
    void loadBlobs(Row &row);
    std::vector<Row> fetch(const Cond &where, bool forward, int limit, int offset = 0);
    // The values of some stored fields, in the order given, of the rows within the limits.
    std::vector<QVariantList> fetchColumns(const QList<int> &columns, int limit, int offset);
    std::optional<Row> fetchById(qint64 id, bool withLimits);
    int count(const Cond &where);
    void computeCalcFields(Row &row);
    void setCurrent(const Row &row);
    // Reads the first page the master's move left unread, before the position is used.
    void settle();
    void clearPosition();
    void positionOn(const Row &row);
    // The row with this identity again when it is still within the limits, else the first.
    void positionOnAgain(bool had, qint64 id);
    void first();
    // First without reading again when nothing moved since the last read from the start.
    void firstAgain();
    void last();
    bool stepForward();
    bool stepBackward();
    // After a change, the cursor stands on this row; its neighbours are read again when needed.
    void repositionAfterChange(const Row &row);
    void notifyScroll();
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

    // --- navigation and search (tablenavigation.cpp) -------------------------------------

    Cond match(const QStringList &names, const QVariantList &values, TLocateOptions options) const;
    bool locateWhere(const Cond &extra);

    // --- ranges, filters, link (tableranges.cpp) -----------------------------------------

    Cond parseFilter(const QString &text) const;
    // Browse mode, then the change of range, filter or link, then the first row it leaves.
    void limitsChanged(const std::function<void()> &change = {});

    // --- editing (tableediting.cpp) ------------------------------------------------------

    // The row lock, or a failure telling that another user edits the row.
    void lockRow(qint64 id, int waitMs = 0);
    void releaseRowLock();
    // Takes the locks of these rows for heldRows; on a row another session holds, lets go of the
    // ones taken here, makes that row current and returns false.
    bool holdRows(const std::vector<qint64> &ids);
    // Before an edit of the locked row is stored: the lock is still this session's and the row
    // as it was read, or a failure and nothing stored.
    void confirmRowLock();
    bool sameStoredValues(const Row &a, const Row &b) const;
    // confirmRowLock for an edit about to be stored or deleted: an edit that can never be stored
    // over the row as it was read is given up, so its lock goes and the user is not held in it.
    void confirmEdit();
    // Post's steps: the row written (not yet committed), then the cursor on it.
    Row writeRow(bool inserting);
    void finishPost(const Row &posted);
    void notifyPosted();
    // A refusal after which the edit can never be stored: the row changed, was taken or went.
    static bool editLost(const EDBEngineError &refusal);
    // The edit's changed values, one "Label: value" a line, for the user to type again.
    QString unstoredValues() const;
    // Cancels the edit whose store was refused, shows the row as it is stored now, and throws
    // the refusal naming the values that were not stored.
    [[noreturn]] void giveUpEdit(const EDBEngineError &refusal);
};

} // namespace lx::db
