/*
 * Edits the table of syllable exceptions through two dialogs. TNewSyllableForm appends one row
 * built from a selection. TBrSyllablesForm lists the words in a grid over a TTableModel and binds
 * the row's word and split to two edits by hand. The first keystroke puts the row in editing
 * (FieldEdited), after checking the row against m_shownWord and m_shownSplit, the texts
 * ShowCurrent last showed. StorePending posts the row before the current row may move, from
 * RowChosen, SearchChanged and NewClick, and before CloseClick closes. m_showing blocks the
 * handlers while the code itself sets texts or selects rows. When a row was posted or deleted, the
 * destructor refreshes Syllables().
 */
#include "admin/settings/syllableforms.h"

#include "foundation/language/syllables.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TDataSetState;
using lx::db::TTable;

namespace lx::admin {

namespace {

// Column names in the exceptions table: the word is the key, the split its value.
const QString kWord = u"TextStr"_s;
const QString kSplit = u"InSyllables"_s;

QLineEdit *lengthLimitedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Both edits of the new-exception form share this limit; the browse form's split edit takes
    // the field size instead.
    edit->setMaxLength(TSyllables::MaxStoredWordLength);
    return edit;
}

bool editing(const TTable &table)
{
    // True while a row is being added or changed and not yet posted or cancelled.
    return table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert;
}

// The teacher's message for a word whose exception is stored already: which split it has.
QString AlreadyStoredText(const TTable &table, const QString &word)
{
    // A second, read-only table on the same session looks the word up, so the row in editing in
    // the caller's table is left as it is.
    TTable stored(table.DatabaseName(), table.TableName());
    stored.SetSession(table.Session());
    stored.SetReadOnly(true);
    stored.Open();
    // When the word is not found or its split is empty, the shorter message without a split is
    // shown.
    const QString split = stored.FindKey({word}) ? stored.FieldByName(kSplit).AsString() : QString();
    if (split.isEmpty())
        return u"Voor het woord \"%1\" is al een lettergreepverdeling opgeslagen."_s.arg(word);
    return u"Voor het woord \"%1\" is al een lettergreepverdeling opgeslagen: \"%2\". "
           u"Zoek het woord op in de lijst om die verdeling te veranderen."_s.arg(word, split);
}

} // namespace

// The caller owns the open table; a missing session throws before any table is built.
std::unique_ptr<TTable> OpenSyllableTable()
{
    lx::db::TSession *session = Syllables().TableSession();
    if (!session)
        throw lx::ui::UserError(u"Ik kan de tabel met lettergreepuitzonderingen (syllable.dat) niet vinden."_s);
    auto table = std::make_unique<TTable>(TSyllables::TableAlias(), TSyllables::TableFileName());
    table->SetSession(*session);
    table->Open();
    table->SetCaption(u"Uitzonderingen"_s); // as the exceptions window heads them
    return table;
}

// ---------------------------------------------------------------------------------------------

TNewSyllableForm::TNewSyllableForm(QWidget *parent)
    : QDialog(parent)
    , tbSyllable(OpenSyllableTable())
{
    // tbSyllable is opened in the member initializer, so when OpenSyllableTable throws, the
    // constructor fails and no dialog is shown.
    setObjectName(u"NewSyllableForm"_s);
    setWindowTitle(u"Nieuwe lettergreepverdeling"_s);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edWord = lengthLimitedEdit(u"edWord"_s, this);
    edSyllables = lengthLimitedEdit(u"edSyllables"_s, this);
    form->addRow(u"&Woord:"_s, edWord);
    form->addRow(u"&In lettergrepen:"_s, edSyllables);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btOK->setDefault(true);
    btCancel = new QPushButton(u"&Annuleren"_s, this);
    btCancel->setObjectName(u"btCancel"_s);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TNewSyllableForm::~TNewSyllableForm() = default;

void TNewSyllableForm::SetSelection(const QString &selection)
{
    edWord->setText(QString(selection).remove(u'-'));
    edSyllables->setText(selection);
}

void TNewSyllableForm::accept()
{
    try {
        tbSyllable->Append();
        // Hyphens are stripped again here, so a word typed as "ka-mer" is stored under the key
        // "kamer".
        tbSyllable->FieldByName(kWord).SetAsString(edWord->text().remove(u'-'));
        tbSyllable->FieldByName(kSplit).SetAsString(edSyllables->text());
        tbSyllable->Post();
        // Refresh lets the syllable splitter see the new exception.
        Syllables().Refresh();
    } catch (const lx::db::EDBEngineError &) {
        // A failed post leaves the appended row pending; cancelling it keeps the table from
        // staying in Insert.
        if (editing(*tbSyllable))
            tbSyllable->Cancel();
        lx::ui::error(u"Problemen bij het invoeren van \""_s + edWord->text() + u"\""_s, this);
    }
    // Runs after an error too: the dialog closes either way, and the error message has been shown.
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------

TBrSyllablesForm::TBrSyllablesForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , tbSyllable(OpenSyllableTable())
{
    setObjectName(u"BrSyllablesForm"_s);
    setWindowTitle(u"Lettergrepen"_s);
    // Only the words appear in the grid; the split is shown in edSyllables.
    tbSyllable->FieldByName(kSplit).SetVisible(false);
    tbSyllable->FieldByName(kWord).SetDisplayLabel(u"Woord"_s);
    tbSyllable->FieldByName(kSplit).SetDisplayLabel(u"Lettergreepverdeling"_s);
    // Runs inside Post: Abort stops the post, and StorePending's catch-all handler receives it
    // after the message here.
    tbSyllable->BeforePost = [this](TTable &table) {
        if (table.FieldByName(kWord).AsString().isEmpty()) {
            lx::ui::error(u"Vul een woord in"_s, this);
            throw lx::ui::Abort();
        }
        if (table.FieldByName(kSplit).AsString().isEmpty()) {
            lx::ui::error(u"Vul de lettergreepverdeling in."_s, this);
            throw lx::ui::Abort();
        }
    };
    // Read by the destructor, which refreshes the splitter only when a row was posted or deleted.
    tbSyllable->AfterPost = [this](TTable &) { m_changed = true; };
    tbSyllable->AfterDelete = [this](TTable &) { m_changed = true; };

    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *gridLabel = new QLabel(u"&Uitzonderingen:"_s, this);
    left->addWidget(gridLabel);
    grSyllables = new QTableView(this);
    grSyllables->setObjectName(u"grSyllables"_s);
    grSyllables->setSelectionBehavior(QAbstractItemView::SelectRows);
    grSyllables->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only; all typing goes through edWord and edSyllables.
    grSyllables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSyllables->verticalHeader()->hide();
    grSyllables->horizontalHeader()->setStretchLastSection(true);
    m_model = new lx::db::TTableModel(tbSyllable.get(), this);
    grSyllables->setModel(m_model);
    gridLabel->setBuddy(grSyllables);
    left->addWidget(grSyllables);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(u"edSearch"_s);
    left->addWidget(edSearch);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    edWord = lengthLimitedEdit(u"edWord"_s, this);
    edSyllables = new QLineEdit(this);
    edSyllables->setObjectName(u"edSyllables"_s);
    edSyllables->setMaxLength(tbSyllable->FieldByName(kSplit).Size());
    form->addRow(u"&Woord:"_s, edWord);
    form->addRow(u"&In lettergrepen:"_s, edSyllables);
    right->addLayout(form);
    right->addStretch();
    const auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        right->addWidget(b);
        return b;
    };
    btNew = button(u"btNew"_s, u"&Nieuw"_s);
    btDelete = button(u"btDelete"_s, u"&Verwijder"_s);
    btClose = button(u"btClose"_s, u"&Afsluiten"_s);
    layout->addLayout(right);

    // A click in the grid goes to RowChosen, which may refuse the move; a current row moved by the
    // model itself, or a reset, only refills the fields.
    connect(grSyllables->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    RowChosen(current.row());
            });
    connect(m_model, &lx::db::TTableModel::currentRowChanged, this, &TBrSyllablesForm::ShowCurrent);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TBrSyllablesForm::ShowCurrent);
    // textEdited fires only on typing, not on setText, so filling the fields in ShowCurrent starts
    // no edit.
    connect(edWord, &QLineEdit::textEdited, this, [this](const QString &text) { FieldEdited(kWord, text); });
    connect(edSyllables, &QLineEdit::textEdited, this, [this](const QString &text) { FieldEdited(kSplit, text); });
    connect(edSearch, &QLineEdit::textChanged, this, &TBrSyllablesForm::SearchChanged);
    connect(btNew, &QPushButton::clicked, this, &TBrSyllablesForm::NewClick);
    connect(btDelete, &QPushButton::clicked, this, &TBrSyllablesForm::DeleteClick);
    connect(btClose, &QPushButton::clicked, this, &TBrSyllablesForm::CloseClick);

    // Fills the fields for the first row before the dialog shows.
    tbSyllable->First();
    ShowCurrent();
    resize(520, 420);
}

TBrSyllablesForm::~TBrSyllablesForm()
{
    // Unposted typing is dropped here; CloseClick and reject store it before the dialog closes.
    if (editing(*tbSyllable))
        tbSyllable->Cancel();
    if (m_changed)
        Syllables().Refresh();
}

void TBrSyllablesForm::ShowCurrent()
{
    // The row's own edits: what is being typed is not written back over itself.
    if (m_showing)
        return;
    m_showing = true;
    // An empty table outside editing shows blank fields; an appended row shows its own, still
    // empty, fields.
    const bool row = editing(*tbSyllable) || !tbSyllable->IsEmpty();
    // These become the baseline FieldEdited compares a re-read row against.
    m_shownWord = row ? tbSyllable->FieldByName(kWord).AsString() : QString();
    m_shownSplit = row ? tbSyllable->FieldByName(kSplit).AsString() : QString();
    edWord->setText(m_shownWord);
    edSyllables->setText(m_shownSplit);
    const int current = m_model->currentRow();
    // Selecting the row emits currentRowChanged, which RowChosen ignores while m_showing is set.
    if (current >= 0 && grSyllables->currentIndex().row() != current)
        grSyllables->selectRow(current);
    m_showing = false;
}

bool TBrSyllablesForm::StorePending()
{
    if (!editing(*tbSyllable))
        return true;
    // A store refused for good gave the edit up: the row as it is stored now.
    const auto showWhatIsStored = [this] {
        // Only when the failed post also left editing; otherwise the row stays in editing and the
        // fields keep what she typed.
        if (!editing(*tbSyllable))
            ShowCurrent();
    };
    try {
        tbSyllable->Post();
        return true;
    } catch (const lx::db::EDBEngineError &e) {
        // Shown here: every caller is a signal handler, which no exception may leave.
        showWhatIsStored();
        // A key violation means the word already has an exception; the message names its stored
        // split.
        if (e.ErrorCode() == lx::db::ErrorCodes::KeyViolation)
            lx::ui::error(AlreadyStoredText(*tbSyllable, tbSyllable->FieldByName(kWord).AsString()), this);
        else
            lx::ui::showException(std::current_exception());
        return false;
    } catch (...) {
        showWhatIsStored();
        lx::ui::showException(std::current_exception());
        return false;
    }
}

void TBrSyllablesForm::RowChosen(int row)
{
    // Ignored during a change made by ShowCurrent, and when the row clicked is already current.
    if (m_showing || row == m_model->currentRow())
        return;
    if (!StorePending()) {
        const int keep = m_model->currentRow();
        // The grid has already moved its selection; selecting the current row again puts it back
        // on the row still being edited.
        if (keep >= 0)
            grSyllables->selectRow(keep);
        return;
    }
    // The exception clicked, by its key: when another user deleted it meanwhile, no other one
    // in its place is shown to be typed over; the list is shown anew.
    if (!m_model->setCurrentRow(row)) {
        // The list, shown anew, selects the exception still current; the message comes once the
        // click is over.
        QMetaObject::invokeMethod(
            this,
            [this] { lx::ui::information(lx::db::TTableModel::RowDeletedText(tbSyllable->Caption(), false), this); },
            Qt::QueuedConnection);
        return;
    }
    ShowCurrent();
}

void TBrSyllablesForm::FieldEdited(const QString &field, const QString &text)
{
    if (m_showing)
        return;
    m_showing = true;
    bool changedMeanwhile = false;
    bool deletedMeanwhile = false;
    lx::ui::runGuarded([&] {
        if (!editing(*tbSyllable)) {
            if (tbSyllable->IsEmpty()) {
                tbSyllable->Append();
            } else {
                // The edit reads the row again: what was typed over texts another user has
                // changed since they were shown is not stored over that change, and what was
                // typed into one another user deleted is stored nowhere.
                try {
                    tbSyllable->Edit();
                } catch (const lx::db::EDBEngineError &e) {
                    // Any other engine error is thrown on into runGuarded.
                    if (e.ErrorCode() != lx::db::ErrorCodes::RecordMissing)
                        throw;
                    deletedMeanwhile = true;
                    return true;
                }
                // Example: the split was shown as "ka-mer" and another user stored "kam-er"; Edit
                // re-reads "kam-er", so her keystroke is dropped and the fields show "kam-er".
                changedMeanwhile = tbSyllable->FieldByName(kWord).AsString() != m_shownWord
                                   || tbSyllable->FieldByName(kSplit).AsString() != m_shownSplit;
                if (changedMeanwhile)
                    return true;
            }
        }
        tbSyllable->FieldByName(field).SetAsString(text);
        return true;
    });
    // Cleared before ShowCurrent is called below, since ShowCurrent returns at once while it is
    // set.
    m_showing = false;
    if (deletedMeanwhile) {
        // The list as it is stored now, and the exception now current in the fields.
        lx::ui::runGuarded([this] {
            tbSyllable->Refresh();
            return true;
        });
        ShowCurrent();
        lx::ui::information(lx::db::TTableModel::RowDeletedText(tbSyllable->Caption(), true), this);
        return;
    }
    if (changedMeanwhile) {
        ShowCurrent();
        lx::ui::information(u"Een andere gebruiker heeft deze uitzondering intussen gewijzigd; u ziet ze zoals ze nu "
                            u"is opgeslagen. Typ uw wijziging opnieuw."_s,
                            this);
    }
}

void TBrSyllablesForm::SearchChanged(const QString &text)
{
    // Empty text leaves the current row; a refused store leaves both the row and the edit in
    // place.
    if (text.isEmpty() || !StorePending())
        return;
    tbSyllable->FindNearest({text});
    ShowCurrent();
}

void TBrSyllablesForm::NewClick()
{
    if (!StorePending())
        return;
    // The pending row is stored first, so appending never drops typing on the previous row.
    tbSyllable->Append();
    ShowCurrent();
    edWord->setFocus();
}

void TBrSyllablesForm::DeleteClick()
{
    // A row being added is only dropped: nothing stored is deleted and no question is asked.
    if (tbSyllable->State() == TDataSetState::Insert) {
        tbSyllable->Cancel();
        ShowCurrent();
        return;
    }
    // An edit is cancelled first, so the question concerns the row as stored.
    if (tbSyllable->State() == TDataSetState::Edit)
        tbSyllable->Cancel();
    if (tbSyllable->IsEmpty() || !lx::ui::askYesNo(u"Wilt u deze uitzondering verwijderen?"_s, this))
        return;
    lx::ui::runGuarded([this] {
        lx::ui::Hourglass hourglass;
        tbSyllable->Delete();
        return true;
    });
    ShowCurrent();
}

void TBrSyllablesForm::CloseClick()
{
    // A refused store keeps the dialog open with the row in editing.
    if (StorePending())
        QDialog::accept();
}

void TBrSyllablesForm::reject()
{
    // Escape, and any other rejection, goes through the same store, so it can keep the dialog open
    // too.
    CloseClick();
}

} // namespace lx::admin
