/*
 * Implements data-aware widgets over a TTable cursor: a one-column grid, a line edit, a
 * fixed-value combo and a lookup combo. Each widget reads its field again when the table emits
 * scrolled, stateChanged or rowsChanged. Input first goes through StartEdit to put the table in
 * edit state, and only then writes the field. While a widget writes, its m_writing flag stops the
 * table's resulting signals from redisplaying over the input. Errors thrown inside runGuarded are
 * shown rather than propagated.
 */
#include "utilities/manager/dbcontrols.h"

#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::db::TDataSetState;
using lx::db::TTable;

namespace Zandor {

namespace {

// A row that is being inserted counts as edited just as an existing row in Edit does.
bool editing(const TTable &t)
{
    return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

// An empty table still has a row to show while a new row is being inserted.
bool hasRow(TTable &t)
{
    return t.Active() && (t.State() == TDataSetState::Insert || !t.IsEmpty());
}

} // namespace

// When the table is already in Edit or Insert, Edit is not called again, so a pending insert is
// not disturbed.
bool StartEdit(TTable &table)
{
    if (editing(table))
        return true;
    return lx::ui::runGuarded([&] {
        table.Edit();
        return true;
    });
}

TDBGrid::TDBGrid(TTable *table, const QString &fieldName, QWidget *parent)
    : QTableView(parent)
    , m_model(new lx::db::TTableModel(table, this))
    , m_field(fieldName)
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // If the field is not found, columnOfField gives -1 and the test c != column hides every
    // column.
    auto hideOthers = [this] {
        const int column = m_model->columnOfField(m_field);
        for (int c = 0; c < m_model->columnCount(); ++c)
            setColumnHidden(c, c != column);
    };
    hideOthers();
    // A reset can change both columns and rows, so the column hiding and the highlight are both
    // redone.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, hideOthers] {
        hideOthers();
        followCursor();
    });
    connect(m_model, &lx::db::TTableModel::currentRowChanged, this, [this] { followCursor(); });
    // Only user moves of the current index reach the cursor; the index moves made by followCursor
    // set m_following and are ignored here.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_following && current.isValid())
            moveCursorTo(current.row());
    });
    followCursor();
}

// The view never highlights on its own: a refused store would leave the clicked row highlighted
// beside the fields of the row still being edited.
QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex &, const QEvent *) const
{
    return QItemSelectionModel::NoUpdate;
}

// The store hook and the move share one runGuarded call, so a throw from the store skips
// setCurrentRow and the cursor keeps its row.
void TDBGrid::moveCursorTo(int row)
{
    if (row != m_model->currentRow()) {
        lx::ui::runGuarded([&] {
            if (m_storeBeforeMove)
                m_storeBeforeMove();
            m_model->setCurrentRow(row);
            return true;
        });
    }
    // This runs even after a refused move, so the view's current index goes back to the cursor's
    // row.
    followCursor();
}

// setCurrentIndex emits currentRowChanged, which would call moveCursorTo again; m_following breaks
// that loop.
void TDBGrid::followCursor()
{
    if (m_following)
        return;
    m_following = true;
    const int row = m_model->currentRow();
    // A missing field (-1) falls back to column 0 so the index stays valid.
    const int column = std::max(0, m_model->columnOfField(m_field));
    // A row outside the model, such as -1 on an empty table, leaves nothing highlighted.
    if (row >= 0 && row < m_model->rowCount()) {
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(m_model->index(row, column));
    } else {
        selectionModel()->clearSelection();
    }
    m_following = false;
}

TDBEdit::TDBEdit(TTable *table, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent)
    , m_table(table)
    , m_field(fieldName)
{
    connect(table, &TTable::scrolled, this, &TDBEdit::showField);
    connect(table, &TTable::stateChanged, this, &TDBEdit::showField);
    connect(table, &TTable::rowsChanged, this, &TDBEdit::showField);
    // Only changes to this edit's own field redraw it.
    connect(table, &TTable::fieldChanged, this, [this](int index) {
        if (m_table && m_table->Active() && m_table->FieldByName(m_field).Index() == index)
            showField();
    });
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
    // A field size of 0 sets no limit, so the line edit's default maximum length stays.
    if (auto *f = table->Active() ? table->FindField(fieldName) : nullptr; f && f->Size() > 0)
        setMaxLength(f->Size());
    // The row is stored with this edit's text or not at all.
    TTable::Hook before = table->BeforePost;
    // Any hook already set is kept and runs first, so each TDBEdit on the same table adds its own
    // check. The QPointer skips the check once this edit has been destroyed.
    table->BeforePost = [before, self = QPointer<TDBEdit>(this)](TTable &t) {
        if (before)
            before(t);
        if (self)
            self->refuseImpossibleDate();
    };
    showField();
}

QString TDBEdit::fieldText() const
{
    const lx::db::TField &f = m_table->FieldByName(m_field);
    // A date of 5 March 2016 shows as "5-3-2016", and a null date shows as empty text.
    if (f.DataType() == lx::db::TFieldType::Date)
        return f.IsNull() ? QString() : f.AsDate().toString(u"d-M-yyyy"_s);
    return f.AsString();
}

// A date typed wrong ("31-02-2016") leaves the field as it was while it is typed; storing the row
// then would keep the old date, or none, without a word. The row stays in edit with the text.
void TDBEdit::refuseImpossibleDate()
{
    if (!m_table || !hasRow(*m_table))
        return;
    const lx::db::TField &f = m_table->FieldByName(m_field);
    const QString typed = text().trimmed();
    // "31-2-2016" fails to parse and is refused, while empty text passes because edited clears the
    // field for it.
    if (f.DataType() != lx::db::TFieldType::Date || typed.isEmpty() || QDate::fromString(typed, u"d-M-yyyy"_s).isValid())
        return;
    // Focus moves to the edit so the user sees which field the refusal is about.
    setFocus();
    throw lx::ui::UserError(u"\"%1\" bij %2 is geen bestaande datum. Typ de datum als dag-maand-jaar, bijvoorbeeld "
                            u"25-3-2016, of maak het veld leeg."_s
                                .arg(typed, f.Caption()));
}

void TDBEdit::showField()
{
    // While edited is writing, the field changes would reset the text and the cursor under the
    // user's typing.
    if (m_writing || !m_table)
        return;
    QString text;
    if (hasRow(*m_table)) {
        text = fieldText();
        const lx::db::TField &f = m_table->FieldByName(m_field);
        if (f.Size() > 0 && maxLength() != f.Size())
            setMaxLength(f.Size());
    }
    // With no row, m_shown becomes empty; edited compares the freshly read field against this
    // value.
    m_shown = text;
    setEnabled(hasRow(*m_table));
    // The text is replaced only when it differs, and a focused edit keeps its cursor clamped to
    // the new length: cursor 8 over a new 5-character text ends at 5.
    if (text != this->text()) {
        const int cursor = cursorPosition();
        setText(text);
        if (hasFocus())
            setCursorPosition(std::min(cursor, int(text.size())));
    }
}

void TDBEdit::edited(const QString &text)
{
    if (!m_table || !hasRow(*m_table))
        return;
    m_writing = true;
    const bool wasEditing = editing(*m_table);
    const bool started = StartEdit(*m_table);
    // The edit read the row again: what was typed over a text another user has changed since it
    // was shown is not stored over that change.
    const bool changedMeanwhile = started && !wasEditing && fieldText() != m_shown;
    if (started && !changedMeanwhile) {
        lx::ui::runGuarded([&] {
            lx::db::TField &f = m_table->FieldByName(m_field);
            if (f.DataType() == lx::db::TFieldType::Date) {
                const QDate date = QDate::fromString(text.trimmed(), u"d-M-yyyy"_s);
                if (text.trimmed().isEmpty())
                    f.Clear();
                else if (date.isValid())
                    f.SetAsDate(date);
                else
                    f.SetValue(f.Value()); // the row counts as changed: choosing another row stores it, and is refused
            } else if (f.DataType() == lx::db::TFieldType::Integer || f.DataType() == lx::db::TFieldType::Smallint) {
                // Text that is not a number, such as "12a", is stored as 0.
                f.SetAsInteger(text.trimmed().toInt());
            } else {
                f.SetAsString(text);
            }
            return true;
        });
    }
    m_writing = false;
    // After a refused edit or another user's change, the stored value replaces what was typed.
    if (!started || changedMeanwhile)
        showField();
    if (changedMeanwhile)
        lx::ui::information(u"Een andere gebruiker heeft deze gegevens intussen gewijzigd; u ziet ze zoals ze nu zijn "
                            u"opgeslagen. Typ uw wijziging opnieuw."_s,
                            window());
}

TDBValueCombo::TDBValueCombo(TTable *table, const QString &fieldName, const QStringList &texts,
                             const QList<int> &values, QWidget *parent)
    : QComboBox(parent)
    , m_table(table)
    , m_field(fieldName)
    , m_values(values)
{
    addItems(texts);
    connect(table, &TTable::scrolled, this, &TDBValueCombo::showField);
    connect(table, &TTable::stateChanged, this, &TDBValueCombo::showField);
    connect(table, &TTable::rowsChanged, this, &TDBValueCombo::showField);
    // activated fires only for user choices; a value index beyond m_values stores 0.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_table || !hasRow(*m_table) || index < 0)
            return;
        m_writing = true;
        // When StartEdit fails, nothing is written and the showField below resets the combo to the
        // stored value.
        if (StartEdit(*m_table))
            m_table->FieldByName(m_field).SetAsInteger(m_values.value(index));
        m_writing = false;
        showField();
    });
    showField();
}

void TDBValueCombo::showField()
{
    if (m_writing || !m_table)
        return;
    const QSignalBlocker block(this);
    setEnabled(hasRow(*m_table));
    // A stored value that is not in m_values gives -1, which leaves the combo blank.
    setCurrentIndex(hasRow(*m_table) ? m_values.indexOf(m_table->FieldByName(m_field).AsInteger()) : -1);
}

TDBLookupCombo::TDBLookupCombo(TTable *table, TTable *list, const QString &keyField, const QString &listField,
                               QWidget *parent)
    : QComboBox(parent)
    , m_table(table)
    , m_list(list)
    , m_key(keyField)
    , m_listField(listField)
{
    connect(table, &TTable::scrolled, this, &TDBLookupCombo::showField);
    connect(table, &TTable::stateChanged, this, &TDBLookupCombo::showField);
    connect(table, &TTable::rowsChanged, this, &TDBLookupCombo::showField);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_table || !hasRow(*m_table) || index < 0)
            return;
        m_writing = true;
        if (StartEdit(*m_table))
            m_table->FieldByName(m_key).SetAsInteger(itemData(index).toInt());
        m_writing = false;
        emit closedUp();
    });
    reloadList();
}

// Rebuilds the items by walking the list cursor from First to Eof, with each item's data set to
// the row's key. The bookmark then puts the list cursor back where it was, and an invalid bookmark
// leaves it at the end.
void TDBLookupCombo::reloadList()
{
    const QSignalBlocker block(this);
    clear();
    if (m_list && m_list->Active()) {
        const lx::db::TBookmark mark = m_list->GetBookmark();
        for (m_list->First(); !m_list->Eof(); m_list->Next())
            addItem(m_list->FieldByName(m_listField).AsString(), m_list->FieldByName(m_key).AsInteger());
        if (mark.isValid() && m_list->BookmarkValid(mark))
            m_list->GotoBookmark(mark);
    }
    showField();
}

void TDBLookupCombo::showField()
{
    if (m_writing || !m_table)
        return;
    const QSignalBlocker block(this);
    setEnabled(hasRow(*m_table));
    // A key that matches no list item gives -1, which leaves the combo blank.
    setCurrentIndex(hasRow(*m_table) ? findData(m_table->FieldByName(m_key).AsInteger()) : -1);
}

} // namespace Zandor
