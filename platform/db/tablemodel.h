#pragma once

#include "platform/db/table.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace lx::db {

// A Qt item model over a cursor, for grids and edits: one row per row of the cursor (within its
// range, filter and link), one column per visible field. It keeps no copy of the table: it reads
// a window of rows around what the view shows and reads it again when the table changes. Editing a
// cell edits and posts the cursor's row; errors of the post reach the caller of setData as the
// engine's exception. currentRow() follows the cursor; setCurrentRow() moves it.
//
// The model knows the rows it shows by their key, not by their place: a row another user added
// or deleted above the one the grid shows does not put the click, the edit or the current row on
// another row. A row another user deleted since the grid showed it is found nowhere.
//
// setData is the one way a grid's cell reaches the table: a row not yet in editing is read again,
// and a value typed over one another user stored since the grid showed it is refused
// (RecordChanged, the row shown as stored); one typed into a row another user deleted since is
// refused too (RecordMissing, nothing stored, the grid shown anew). The view is told of what the
// edit changed once the event loop runs again, after the view has closed the cell editor that
// asked.
//
// The view asks rowCount() and data() while it paints: there a failed read (the server away)
// throws nothing. The grid keeps showing the rows it read and its row count, the failure is told
// once, from the event loop after the paint (one message for every grid of the process until a
// read works again), and the model reads again now and then, outside any paint, until the
// server answers.
class TTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TTableModel(TTable *table, QObject *parent = nullptr);

    TTable *table() const { return m_table; }
    int fieldIndexOfColumn(int column) const; // the field behind a column
    int columnOfField(const QString &fieldName) const; // -1 when not shown

    // Where the grid shows the cursor's row.
    int currentRow();
    // Makes the row the grid shows there current; false, and the grid shown anew, when another
    // user deleted it meanwhile (the cursor stays where it was).
    bool setCurrentRow(int row);
    // The message for a row another user deleted since the grid showed it; `typed`: the user's
    // change was not stored.
    static QString RowDeletedText(const QString &caption, bool typed);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A grid whose row stays in editing after a cell is typed, as the table's own grids do: the
    // row is stored when another row becomes current or a button stores it.
    void SetKeepsRowInEdit(bool keep) { m_keepsRowInEdit = keep; }

    // How a grid's failed read is told to the user; the program's start sets it (the error box).
    // Called from the event loop, never from within a paint.
    static void SetReadFailureReport(std::function<void(const QString &message)> report);
    // For a model over this one that reads another table while the view paints (a filter):
    // runs the read; a failure throws nothing and is told as the grids' own. False when it failed.
    static bool ReadForView(const std::function<void()> &read);

signals:
    void currentRowChanged(int row);

private:
    void reload();
    void reloadLater(); // from the event loop
    void onScrolled();
    const QVariantList *rowAt(int row) const;
    // The key of the row the grid shows at this place, read as rowAt reads it.
    const TBookmark *markAt(int row) const;
    // Where the grid shows the cursor's row: its place among the rows read, else its place now.
    int cursorPlace() const;
    // Makes the row current (a row in edit is stored first); false when it is gone.
    bool goTo(const TBookmark &mark);
    int shownCount() const { return m_rowCount >= 0 ? m_rowCount : m_heldCount; }
    int editedRow() const;
    // Makes the grid's row current, found by its key; false, and the grid shown anew, when the
    // table no longer has that row.
    bool moveTo(int row);
    // Runs a read the view asked for; false (and nothing thrown) when it failed or when the
    // server was found away before.
    bool readForView(const std::function<void()> &read, bool asksServer = true) const;
    static bool tryRead(const std::function<void()> &read, bool asksServer);
    static void tellReadFailure(const QString &message);
    void readAgain();

    QPointer<TTable> m_table;
    std::vector<int> m_columns; // field index per column
    mutable int m_rowCount = -1; // -1: read at the next ask
    mutable int m_heldCount = 0; // the count last read, shown while the server is away
    mutable int m_editedRow = -2; // the row in edit; -2: read at the next ask
    mutable int m_heldEditedRow = -1;
    mutable int m_windowStart = 0;
    mutable std::vector<QVariantList> m_window;
    mutable std::vector<TBookmark> m_marks; // the key of each row of the window
    mutable bool m_windowStale = false; // read again, but shown while the server is away
    mutable bool m_away = false; // a read failed: nothing is read for the view until readAgain
    mutable QTimer m_retry;
    bool m_keepsRowInEdit = false;
    bool m_settingData = false; // within setData: the view hears of the change afterwards
    bool m_reloadQueued = false;
};

} // namespace lx::db
