/*
 * Shows one folder's word lists and headings in a grid, with the current row's Lines text in a
 * memo beside it that edits that text in place. RowChanged copies the row's text into the memo
 * whenever the table scrolls, changes rows or changes state. LinesEdited puts the row in edit and
 * writes the typed text back. m_showingLines marks the memo's own refreshes so they are not taken
 * for typing, and m_shownLines keeps the text last shown so that a change another user stored
 * since then is not overwritten. The Wijzig button or a double click on the memo opens the full
 * editor through EditWordListRow. Closing stores pending work and remembers the current list in
 * CFG.LastWordList, which the first showEvent uses to return to it.
 */
#include "admin/compose/brwordlists.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/contenttables.h"
#include "admin/compose/editor/dbeditor.h"
#include "admin/widgets/headingdelegate.h"
#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TBrWordListsForm::TBrWordListsForm(int wordListMapNo, const QString &mapName, QWidget *parent)
    : TFolderItemsForm(parent, wordListMapNo, u"Nieuwe woordenlijst"_s)
{
    setObjectName(u"BrWordListsForm"_s);
    setWindowTitle(u"Woordenlijstmap '"_s + mapName + u"'"_s);
    {
        // The hourglass covers only the opening of the tables; the block ends it before the
        // widgets are built.
        lx::ui::Hourglass hourglass;
        OpenItems(u"LISTS"_s, u"LMAPS"_s, u"WordListMapNo"_s, u"WordListNo"_s, [](TTable &t) { CheckName(t); });
    }
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *gridLabel = new QLabel(u"W&oordenlijsten:"_s, this);
    // Creates grid, which the label's buddy and the layout use on the next lines, so it must come
    // first.
    BuildItemsGrid(THeadingDelegate::Kind::WordLists, u"Invoegen &woordenlijst"_s);
    gridLabel->setBuddy(grid);
    left->addWidget(gridLabel);
    left->addWidget(grid);
    body->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *memoLabel = new QLabel(u"&Woordenlijst:"_s, this);
    memoLines = new QPlainTextEdit(this);
    memoLines->setObjectName(u"memoLines"_s);
    memoLabel->setBuddy(memoLines);
    right->addWidget(memoLabel);
    right->addWidget(memoLines);
    body->addLayout(right, 3);
    layout->addLayout(body);
    btEditList = new QPushButton(u"&Wijzig..."_s, this);
    btEditList->setObjectName(u"btEditList"_s);
    btEditList->setAutoDefault(false);
    // Queued: the editor opens once the click is over.
    connect(btEditList, &QPushButton::clicked, this, &TBrWordListsForm::EditClick, Qt::QueuedConnection);
    // The filter sits on the viewport because the memo's mouse events arrive there, not at the
    // memo itself.
    memoLines->viewport()->installEventFilter(this);
    layout->addLayout(BuildButtons({btEditList}));

    connect(memoLines, &QPlainTextEdit::textChanged, this, &TBrWordListsForm::LinesEdited);
    // All three table signals lead to the same refresh, so the memo follows scrolling, inserts,
    // deletes and the ends of edits.
    connect(tbRows.get(), &TTable::scrolled, this, &TBrWordListsForm::RowChanged);
    connect(tbRows.get(), &TTable::rowsChanged, this, &TBrWordListsForm::RowChanged);
    connect(tbRows.get(), &TTable::stateChanged, this, &TBrWordListsForm::RowChanged);
    resize(720, 480);
    if (parent)
        move(parent->pos() + QPoint(10, 24));
    // Fills and enables or disables the memo for the row that is current before any table signal
    // has fired.
    RowChanged();
}

TBrWordListsForm::~TBrWordListsForm() = default;

void TBrWordListsForm::showEvent(QShowEvent *event)
{
    TContentForm::showEvent(event);
    // showEvent runs on every show; only the first one moves to the remembered list, and when that
    // list is not found in this folder the first row becomes current.
    if (m_shown)
        return;
    m_shown = true;
    if (CFG.LastWordList != 0 && !tbRows->Locate(u"WordListNo"_s, CFG.LastWordList))
        tbRows->First();
}

bool TBrWordListsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memoLines->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The editor opens once the double click is over.
        QMetaObject::invokeMethod(this, &TBrWordListsForm::EditClick, Qt::QueuedConnection);
        // Returning true swallows the double click, so the memo does not also act on it itself.
        return true;
    }
    return TContentForm::eventFilter(watched, event);
}

void TBrWordListsForm::EditClick()
{
    lx::ui::runGuarded([this] {
        PostRows();
        if (tbRows->IsEmpty())
            return false;
        EditWordListRow(*tbRows, this);
        grid->setFocus();
        return true;
    });
    // Runs even when the guarded body failed or found no row, so the memo shows whatever the row
    // now holds after the editor stored or discarded.
    RowChanged();
}

void TBrWordListsForm::RowChanged()
{
    if (tbRows->State() == lx::db::TDataSetState::Edit)
        return; // the memo may be the one editing this row
    m_showingLines = true;
    // With no row and no edit in progress, the memo is emptied and disabled.
    const bool any = IsEditing(*tbRows) || !tbRows->IsEmpty();
    const QString lines = any ? tbRows->FieldByName(u"Lines"_s).AsString() : QString();
    m_shownLines = lines;
    // The row keeps "\r\n" while the memo holds "\n"; for example "a\r\nb" and a memo showing
    // "a\nb" count as equal, so the memo is not reset while the user types and keeps its caret and
    // undo history.
    if (memoLines->toPlainText() != QString(lines).replace(u"\r\n"_s, u"\n"_s))
        memoLines->setPlainText(lines);
    memoLines->setEnabled(any);
    m_showingLines = false;
}

void TBrWordListsForm::LinesEdited()
{
    // setPlainText in RowChanged fires textChanged; this stops that refresh from being written
    // back as an edit.
    if (m_showingLines)
        return;
    bool changedMeanwhile = false;
    lx::ui::runGuarded([&] {
        // When the row was already in Edit, its Lines hold this memo's earlier typing, which
        // differs from m_shownLines anyway, so only an edit started here from Browse is compared.
        const bool started = tbRows->State() == lx::db::TDataSetState::Browse;
        if (!EditCurrentRow())
            return false;
        // The edit read the row again: what was typed over a list another user has changed since
        // it was shown is not stored over that change.
        changedMeanwhile = started && tbRows->FieldByName(u"Lines"_s).AsString() != m_shownLines;
        if (changedMeanwhile)
            return true;
        // Word lists keep Windows line ends, as every list file and export writes them.
        QString text = memoLines->toPlainText();
        // "\r\n" is tried first, so it stays one line end; "a\nb" or "a\rb" becomes "a\r\nb".
        text.replace(QRegularExpression(u"\r\n|\r|\n"_s), u"\r\n"_s);
        tbRows->FieldByName(u"Lines"_s).SetAsString(text);
        return true;
    });
    if (!changedMeanwhile)
        return;
    // The flag keeps this setPlainText from calling LinesEdited again.
    m_showingLines = true;
    m_shownLines = tbRows->FieldByName(u"Lines"_s).AsString();
    memoLines->setPlainText(m_shownLines);
    m_showingLines = false;
    lx::ui::information(u"Een andere gebruiker heeft deze woordenlijst intussen gewijzigd; u ziet ze zoals ze nu is "
                        u"opgeslagen. Typ uw wijziging opnieuw."_s,
                        this);
}

void TBrWordListsForm::DeleteRow()
{
    // Headings and lists share the table; only a list can be in use by exercises, so a heading
    // asks without counting.
    const bool item = tbRows->FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem;
    QString question = item ? u"Deze woordenlijst verwijderen?"_s : u"Deze kop verwijderen?"_s;
    const int exercises = item ? CountUsers(u"Exer"_s, u"WordListNo"_s, tbRows->FieldByName(u"WordListNo"_s).AsInteger())
                               : 0;
    // An exercise whose list is gone runs without words.
    if (exercises > 0)
        question = u"Deze woordenlijst wordt nog gebruikt door %1 oefening(en). "_s.arg(exercises) + question;
    if (lx::ui::askYesNo(question, this))
        tbRows->Delete();
}

void TBrWordListsForm::done(int result)
{
    // If the pending change cannot be stored, the window stays open.
    if (!StoreForClosing())
        return;
    if (!tbRows->IsEmpty())
        CFG.LastWordList = tbRows->FieldByName(u"WordListNo"_s).AsInteger();
    TContentForm::done(result);
}

} // namespace lx::admin
