#pragma once

#include "platform/db/table.h"
#include "platform/db/tablemodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

// The manager's data-aware controls. They keep no copy of the rows: a grid shows its cursor
// through a TTableModel, an edit shows a field of the cursor's current row. Typing puts the
// cursor in edit state, which holds the row's lock until the row is posted (another row chosen,
// another page, a new row) or cancelled, so other programs see that the row is being worked on.
namespace Zandor {

// A grid of one column of a cursor; the highlighted row is the cursor's current row, always: a
// click or key only asks the cursor to move, and a move that is refused moves no highlight.
class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    TDBGrid(lx::db::TTable *table, const QString &fieldName, QWidget *parent = nullptr);
    lx::db::TTableModel *tableModel() const { return m_model; }
    // Selects the cursor's current row.
    void followCursor();
    // Stores what must be stored before the cursor leaves its row (the edits of the tables that
    // follow it too); what it throws keeps the cursor where it is.
    void setStoreBeforeMove(std::function<void()> store) { m_storeBeforeMove = std::move(store); }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    void moveCursorTo(int row);

    lx::db::TTableModel *m_model;
    QString m_field;
    bool m_following = false;
    std::function<void()> m_storeBeforeMove;
};

// An edit of one field of the cursor's current row. Date fields show and take "d-M-yyyy"; a row
// whose date edit holds no date of the calendar is refused at its store (UserError).
class TDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    TDBEdit(lx::db::TTable *table, const QString &fieldName, QWidget *parent = nullptr);
    void showField();

private:
    void refuseImpossibleDate();
    void edited(const QString &text);
    QString fieldText() const;
    QPointer<lx::db::TTable> m_table;
    QString m_field;
    QString m_shown; // the field's text as last shown from the row
    bool m_writing = false;
};

// A combo box over a field with fixed texts and values (the value-list combo box).
class TDBValueCombo : public QComboBox
{
    Q_OBJECT
public:
    TDBValueCombo(lx::db::TTable *table, const QString &fieldName, const QStringList &texts,
                  const QList<int> &values, QWidget *parent = nullptr);
    void showField();

private:
    QPointer<lx::db::TTable> m_table;
    QString m_field;
    QList<int> m_values;
    bool m_writing = false;
};

// A combo box whose items are the rows of a list cursor (their `listField`); choosing one stores
// its `keyField` in the same field of the edited cursor.
class TDBLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    TDBLookupCombo(lx::db::TTable *table, lx::db::TTable *list, const QString &keyField,
                   const QString &listField, QWidget *parent = nullptr);
    // Reads the list cursor's rows again.
    void reloadList();
    void showField();

signals:
    void closedUp();

private:
    QPointer<lx::db::TTable> m_table;
    QPointer<lx::db::TTable> m_list;
    QString m_key;
    QString m_listField;
    bool m_writing = false;
};

// Puts the cursor in edit state (taking the row's lock); an error is shown in the error box and
// gives false.
bool StartEdit(lx::db::TTable &table);

} // namespace Zandor
