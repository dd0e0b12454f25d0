#pragma once

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/tabledef.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lx::db {

class TTable;
class Backend;

// One field of a cursor's current row. Reading an empty field gives 0, "", false or an
// invalid date; setting needs the table in edit or insert state (or inside OnCalcFields for a
// calculated field). Strings are cut to the field's size when set.
class TField
{
public:
    TField(TTable &table, int index, const TFieldDef &def, bool calculated);

    const QString &FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    bool Required() const { return m_def.required; }
    bool Calculated() const { return m_calculated; }
    int Index() const { return m_index; }
    const TFieldDef &Def() const { return m_def; }

    // For grids: the column title that the form gives (empty when it gives none: a field name
    // is no title for a pupil or teacher) and whether the column is shown.
    const QString &DisplayLabel() const { return m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    // How a message names the field: its title, else its field name.
    const QString &Caption() const { return m_displayLabel.isEmpty() ? FieldName() : m_displayLabel; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    bool IsNull() const;
    QVariant Value() const; // invalid when empty
    QString AsString() const;
    int AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    QDateTime AsDateTime() const; // Date fields at 00:00; Time fields on 30-12-1899
    QDate AsDate() const;
    QTime AsTime() const;
    QByteArray AsBytes() const; // Blob, Graphic, Memo (UTF-8)

    void SetValue(const QVariant &value); // invalid or null empties the field
    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsBoolean(bool value);
    void SetAsFloat(double value);
    void SetAsDateTime(const QDateTime &value);
    void SetAsDate(const QDate &value);
    void SetAsTime(const QTime &value);
    void SetAsBytes(const QByteArray &value);
    void Clear();

    // Blob fields to and from files; false when the file cannot be written or read.
    bool SaveToFile(const QString &path) const;
    bool LoadFromFile(const QString &path);

private:
    TTable &m_table;
    int m_index;
    TFieldDef m_def;
    bool m_calculated;
    QString m_displayLabel;
    bool m_visible = true;
};

enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// Options of Locate: CaseInsensitive compares text ignoring case; PartialKey matches text
// fields that begin with the value.
enum TLocateOption { loNone = 0, loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// A remembered row: its key in the cursor's order. Valid across closing and re-opening while
// the row exists and the order is the same.
struct TBookmark
{
    QVariantList key; // index field values followed by the row's identity
    QString order;    // the index the key belongs to
    bool isValid() const { return !key.isEmpty(); }
};

// How long a program that must not drop what it stores waits for a row that another user holds:
// long enough for a teacher's change, which is stored at once.
inline constexpr int RowLockWaitMs = 3000;

// A navigational cursor on one table, in the order of one index, optionally limited by a
// range, a filter on field values and a master/detail link. It reads rows in pages along its
// index, never a whole table. Every post is one committed transaction that survives a crash
// of the program right after it.
//
// Every open takes a shared lock on the table; an exclusive open fails at once with
// ErrorCodes::TableInUse (11013) when another session has the table open, and every open fails
// that way while another session holds it exclusively. Edit and Delete lock the row until
// Post or Cancel and fail with ErrorCodes::RecordLocked when another session holds it. A row
// lock the server dropped with the connection is taken again with the next one; when another
// user took it first, changed the row meanwhile or deleted it, Post (and Delete of the edited
// row) fails (RecordLocked, RecordChanged, RecordMissing), stores nothing and gives the edit up:
// the cursor is back in browse state on the row as it is stored now, without its lock, and the
// message names the values that were not stored (by their DisplayLabel, else the field name).
class TTable : public QObject
{
    Q_OBJECT
public:
    using Hook = std::function<void(TTable &)>;

    explicit TTable(QObject *parent = nullptr); // on TSession::Default()
    TTable(const QString &databaseName, const QString &tableName, QObject *parent = nullptr);
    ~TTable() override;

    // Set while closed.
    void SetSession(TSession &session);
    TSession &Session() const;
    void SetDatabaseName(const QString &alias);
    QString DatabaseName() const;
    void SetTableName(const QString &name);
    QString TableName() const;
    // How messages name the table: the title its form gives it, else its table name.
    void SetCaption(const QString &caption);
    QString Caption() const;
    void SetExclusive(bool exclusive);
    bool Exclusive() const;
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;

    // The order: an index by name ("" = the primary index), or the fields of an index as
    // "A;B" (any index whose fields begin with these). Changing it keeps the current row.
    void SetIndexName(const QString &name);
    QString IndexName() const;
    void SetIndexFieldNames(const QString &fields);
    QString IndexFieldNames() const; // the fields of the current order, "A;B"

    void Open();
    void Close();
    void SetActive(bool active);
    bool Active() const;
    TDataSetState State() const;
    bool Exists(); // the table is present in its database

    // Navigation in index order within the range, filter and master link.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // returns the rows actually moved
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty();
    int RecordCount(); // rows within range, filter and link
    int RecNo();       // 1-based position of the current row, 0 when empty
    void SetRecNo(int recNo);

    // Search. Locate looks in the current order from the first row and makes the first
    // match current; "A;B" with one value per field.
    bool Locate(const QString &fields, const QVariantList &values, TLocateOptions options = loNone);
    bool Locate(const QString &field, const QVariant &value, TLocateOptions options = loNone);
    // FindKey: exact match on the first fields of the current index. FindNearest: the first
    // row whose key is at or after the values (the last row when none is).
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);

    // Range on the first fields of the current index, both ends included.
    void SetRange(const QVariantList &startValues, const QVariantList &endValues);
    void CancelRange();

    // Filter on field values: "Field = value" joined with "and"; values are numbers or text
    // in single quotes; comparisons = <> < > <= >=; field names ignore case. A text that
    // does not read that way fails with a Dutch message.
    void SetFilter(const QString &filter);
    QString Filter() const;
    void SetFiltered(bool filtered);
    bool Filtered() const;

    // Master/detail: the detail shows the rows whose first index fields equal the master's
    // MasterFields ("A;B") of its current row, and follows the master's moves.
    void SetMasterSource(TTable *master);
    TTable *MasterSource() const;
    void SetMasterFields(const QString &fields);
    QString MasterFields() const;

    // Editing.
    void Append();
    void Insert();
    // Edits the current row as it is stored now; with no current row (it is gone) it fails with
    // RecordMissing, as when the row was deleted since it was read.
    void Edit();
    // Edit, waiting up to waitMs for a row another session holds only briefly (a teacher's
    // change stored at once): for a program that must not drop what it stores.
    void Edit(int waitMs);
    // A Post whose answer from the server is lost leaves the row in edit: posting it again
    // first asks the server whether it stored the last try, and stores it only if not.
    void Post();
    // True while the last Post's answer was lost: the server may hold the row already.
    bool PostOutcomeUnknown() const;
    void Cancel();
    // Gives the edit up because another user changed the row since the form showed it (the form
    // compares what it showed with the row Edit read again): as a refused Post, it throws
    // RecordChanged, and the cursor shows the row as stored.
    [[noreturn]] void RefuseChangedSinceShown();
    void Delete();
    void EmptyTable(); // needs an exclusive open
    // Posts are durable at once; kept for the programs that flush after posting.
    void FlushBuffers() {}
    // Whether another session holds the current row locked.
    bool IsRecordLocked();
    // For a change of several rows that must be made whole or not at all (a folder deleted with
    // its rows): takes the lock of every row within the range, filter and link, as Edit takes
    // one, and holds them until UnlockRows or Close, so that no other user can take one half-way.
    // When another session holds a row, that row becomes current, none of the locks this call
    // took stays, and the result is false. LockCurrentRow does the same for the current row.
    bool LockRows();
    bool LockCurrentRow();
    void UnlockRows();
    // Reads the current row and the page around it again.
    void Refresh();

    // Fields.
    int FieldCount() const;
    TField &Fields(int index) const;
    TField &FieldByName(const QString &name) const; // fails with a Dutch message when missing
    TField *FindField(const QString &name) const;
    QStringList FieldNames() const;
    // A calculated field, filled by OnCalcFields for each row read; add before Open.
    void AddCalcField(const QString &name, TFieldType type, int size = 0);
    const TTableDef &Definition() const;

    // Bookmarks.
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark);

    // Grids: while disabled, moves and changes emit no signals; EnableControls emits one
    // reset.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // Rows by position for grids, without moving the cursor: the values of `count` rows
    // from the 0-based position `first`.
    std::vector<QVariantList> ReadRows(int first, int count);
    // The same for some stored fields only, their values in the order named: a reader of many
    // rows reads what it uses and no more. An unknown or calculated field fails with a Dutch
    // message.
    std::vector<QVariantList> ReadRows(int first, int count, const QStringList &fieldNames);
    // ReadRows with each row's bookmark in `marks`: a grid knows the rows it shows by their key,
    // not by where they stood when it read them.
    std::vector<QVariantList> ReadRows(int first, int count, std::vector<TBookmark> &marks);

    // Hooks, as the programs' event handlers. An exception thrown by BeforePost or
    // BeforeDelete stops the post or delete; the row stays in its state.
    Hook OnNewRecord;
    Hook BeforePost;
    Hook AfterPost;
    Hook BeforeEdit;
    Hook BeforeDelete;
    Hook AfterDelete;
    Hook OnCalcFields;
    Hook AfterScroll;
    Hook AfterOpen;
    Hook BeforeClose;

signals:
    void stateChanged();
    void scrolled();       // another row became current
    void rowsChanged();    // rows were added, changed or removed, or the range changed
    void fieldChanged(int fieldIndex);

private:
    friend class TField;
    void masterMoved();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace lx::db
