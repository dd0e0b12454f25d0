/*
 * Edits the exercises and headings of one exercise folder in a grid of Exer rows, with a side
 * panel showing the chosen word list's lines, the exercise screen's picture and a voice checkbox.
 * RowChanged refreshes that panel from tbRows on every scroll, row, state or field change, looking
 * up the list in LISTS and the screen in EXERPAGE. The pickers are opened from the torch buttons
 * or by double-clicking the memo or picture. They write the list and screen numbers into the
 * current row, starting an edit if needed, and BeforePost refuses an item that lacks either.
 * Closing stores the rows, renumbers pages and writes the folder's level-list template.
 */
#include "admin/compose/brexercises.h"

#include "admin/compose/contenttables.h"
#include "admin/compose/pickexercise.h"
#include "admin/compose/picklist.h"
#include "admin/compose/pickpage.h"
#include "admin/widgets/headingdelegate.h"
#include "foundation/helpers/xdos.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// A small "…" tool button whose tooltip carries the hint; name becomes its object name.
QToolButton *torch(const QString &name, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(u"…"_s);
    button->setToolTip(hint);
    return button;
}

// Rows tagged ltItem are exercises; rows with any other tag are treated as headings by the delete
// question, the post checks, naming and page search.
bool isItem(const TTable &exer)
{
    return exer.FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem;
}

} // namespace

// Only these screen numbers enable the voice checkbox; e.g. page 4 enables it, while page 2 leaves
// it disabled.
bool OffersVoice(int exercisePageNo)
{
    static const QList<int> speaking = {1, 4, 5, 6, 8, 10, 13};
    return speaking.contains(exercisePageNo);
}

TBrExercisesForm::TBrExercisesForm(int exerciseMapNo, const QString &mapName, QWidget *parent)
    : TFolderItemsForm(parent, exerciseMapNo, kNewExercise)
{
    setObjectName(u"BrExercisesForm"_s);
    setWindowTitle(u"Oefeningenmap '"_s + mapName + u"'"_s);
    {
        lx::ui::Hourglass hourglass;
        OpenItems(u"Exer"_s, u"EMAPS"_s, u"ExerciseMapNo"_s, u"ExerciseNo"_s, [this](TTable &t) { BeforePost(t); });
        content::CaptionForMessages(*tbRows); // the grid's titles "Pag." and "Naam" too
        // Read-only lookups for RowChanged and naming: tbLists is searched by WordListNo through
        // ind_WordListNo, and tbPages by FindKey on the page number.
        tbLists = std::make_unique<TTable>(Aliases::Product, u"LISTS"_s);
        tbLists->SetReadOnly(true);
        tbLists->SetIndexName(u"ind_WordListNo"_s);
        tbLists->Open();
        tbPages = std::make_unique<TTable>(Aliases::Product, u"EXERPAGE"_s);
        tbPages->SetReadOnly(true);
        tbPages->Open();
    }
    BuildForm();
    connect(tbRows.get(), &TTable::scrolled, this, &TBrExercisesForm::RowChanged);
    connect(tbRows.get(), &TTable::rowsChanged, this, &TBrExercisesForm::RowChanged);
    // State and field changes are included so that a value written by a picker or the checkbox
    // shows in the panel at once.
    connect(tbRows.get(), &TTable::stateChanged, this, &TBrExercisesForm::RowChanged);
    connect(tbRows.get(), &TTable::fieldChanged, this, &TBrExercisesForm::RowChanged);
    RowChanged();
    // Placed 10 pixels right of and 24 pixels below the parent's position.
    if (parent)
        move(parent->pos() + QPoint(10, 24));
}

TBrExercisesForm::~TBrExercisesForm() = default;

void TBrExercisesForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    BuildItemsGrid(THeadingDelegate::Kind::Exercises, u"Invoegen &oefening"_s);
    gridMenu->addAction(u"Zoek oefenpagina..."_s, this, &TBrExercisesForm::AskPage);
    body->addWidget(grid, 3);

    auto *side = new QGridLayout;
    auto *listLabel = new QLabel(u"&Woordenlijst:"_s, this);
    memoWordList = new QPlainTextEdit(this);
    memoWordList->setObjectName(u"memoWordList"_s);
    // The lines are only displayed; the list changes through the picker alone.
    memoWordList->setReadOnly(true);
    // Mouse events of a QPlainTextEdit arrive at its viewport, so the filter for double clicks
    // goes there rather than on the editor.
    memoWordList->viewport()->installEventFilter(this);
    listLabel->setBuddy(memoWordList);
    btWordList = torch(u"btWordList"_s, u"Kies woordenlijst"_s, this);
    auto *pageLabel = new QLabel(u"&Oefenscherm:"_s, this);
    imgPage = new QLabel(this);
    imgPage->setObjectName(u"imgPage"_s);
    // RowChanged scales each screen picture into this fixed 200 by 150 box.
    imgPage->setFixedSize(200, 150);
    imgPage->setAlignment(Qt::AlignCenter);
    imgPage->setFrameShape(QFrame::Box);
    imgPage->installEventFilter(this);
    // A QLabel takes no focus by default, so the label's shortcut moves focus to the page button
    // instead of the picture.
    pageLabel->setBuddy(btPage = torch(u"btPage"_s, u"Kies oefenblad"_s, this));
    cbUseVoice = new QCheckBox(u"A&uditief aanbieden"_s, this);
    cbUseVoice->setObjectName(u"cbUseVoice"_s);
    side->addWidget(listLabel, 0, 0);
    side->addWidget(btWordList, 0, 1);
    side->addWidget(memoWordList, 1, 0, 1, 2);
    side->addWidget(pageLabel, 2, 0);
    side->addWidget(btPage, 2, 1);
    side->addWidget(imgPage, 3, 0, 1, 2);
    side->addWidget(cbUseVoice, 4, 0, 1, 2);
    body->addLayout(side, 2);
    layout->addLayout(body);

    btName = new QPushButton(u"Naa&m"_s, this);
    btName->setObjectName(u"btName"_s);
    btName->setAutoDefault(false);
    layout->addLayout(BuildButtons({btName}));
    connect(btName, &QPushButton::clicked, this, &TBrExercisesForm::NameAfterListAndPage);
    // Queued: the pickers open once the click is over.
    connect(btWordList, &QToolButton::clicked, this, &TBrExercisesForm::ChooseWordList, Qt::QueuedConnection);
    connect(btPage, &QToolButton::clicked, this, &TBrExercisesForm::ChoosePage, Qt::QueuedConnection);
    // Writes UseVoice straight into the row, starting an edit when none is open, and then returns
    // focus to the grid.
    connect(cbUseVoice, &QCheckBox::clicked, this, [this](bool checked) {
        lx::ui::runGuarded([&] {
            if (!IsEditing(*tbRows))
                tbRows->Edit();
            tbRows->FieldByName(u"UseVoice"_s).SetAsBoolean(checked);
            return true;
        });
        grid->setFocus();
    });
    resize(760, 520);
}

void TBrExercisesForm::showEvent(QShowEvent *event)
{
    TContentForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // CFG.LastExercise holds an OrderNo, as stored by done; when no row has it, the grid starts on
    // the first row.
    if (CFG.LastExercise != 0 && !tbRows->Locate(u"OrderNo"_s, CFG.LastExercise))
        tbRows->First();
}

bool TBrExercisesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The pickers open once the double click is over.
        if (watched == memoWordList->viewport()) {
            QMetaObject::invokeMethod(this, &TBrExercisesForm::ChooseWordList, Qt::QueuedConnection);
            // Returning true consumes the double click, so the memo does not also act on it, e.g.
            // by selecting a word.
            return true;
        }
        if (watched == imgPage) {
            QMetaObject::invokeMethod(this, &TBrExercisesForm::ChoosePage, Qt::QueuedConnection);
            return true;
        }
    }
    return TContentForm::eventFilter(watched, event);
}

void TBrExercisesForm::RowChanged()
{
    const bool any = IsEditing(*tbRows) || !tbRows->IsEmpty();
    QString lines;
    QPixmap picture;
    int pageNo = 0;
    if (any) {
        // A row whose list or screen number has no match shows no lines or no picture.
        if (tbLists->FindKey({tbRows->FieldByName(u"WordListNo"_s).AsInteger()}))
            lines = tbLists->FieldByName(u"Lines"_s).AsString();
        pageNo = tbRows->FieldByName(u"ExercisePageNo"_s).AsInteger();
        if (tbPages->FindKey({pageNo}))
            picture.loadFromData(tbPages->FieldByName(u"Picture"_s).AsBytes());
    }
    if (memoWordList->toPlainText() != lines)
        memoWordList->setPlainText(lines);
    // Example: a 400 by 200 picture is scaled to 200 by 100 so that it fits the box.
    imgPage->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(imgPage->size(), Qt::KeepAspectRatio));
    // When no picture loads but the screen exists, its name is shown instead; FindKey is repeated
    // so the text also clears when pageNo is 0.
    imgPage->setText(picture.isNull() && tbPages->FindKey({pageNo}) ? tbPages->FieldByName(u"Name"_s).AsString()
                                                                     : QString());
    cbUseVoice->setEnabled(any && OffersVoice(pageNo));
    cbUseVoice->setChecked(any && tbRows->FieldByName(u"UseVoice"_s).AsBoolean());
}

void TBrExercisesForm::BeforePost(TTable &exer)
{
    // Every row, heading or item, passes the name check before the item checks.
    CheckName(exer);
    // Renumbering stores only the page; an item still without its list keeps its place.
    if (m_renumbering || !isItem(exer) || exer.FieldByName(u"Name"_s).AsString() == kNewExercise)
        return;
    // UserError aborts the post, leaving the row in editing until a list and a screen are chosen.
    if (exer.FieldByName(u"WordListNo"_s).AsInteger() == 0)
        throw lx::ui::UserError(u"Kies een woordenlijst. Klik op de zaklantaarn om een lijst uit te kiezen."_s);
    if (exer.FieldByName(u"ExercisePageNo"_s).AsInteger() == 0)
        throw lx::ui::UserError(u"Kies een oefening. Klik op de zaklantaarn om een oefening te kiezen"_s);
}

void TBrExercisesForm::DeleteRow()
{
    const QString question = isItem(*tbRows) ? u"Deze oefening verwijderen?"_s : u"Deze kop verwijderen?"_s;
    if (lx::ui::askYesNo(question, this))
        tbRows->Delete();
}

bool TBrExercisesForm::CanChoose()
{
    // False only when there is no stored row and none is being inserted.
    if (tbRows->State() != lx::db::TDataSetState::Insert && tbRows->IsEmpty())
        return false;
    // A half-typed grid cell is committed into the row first, so the picker and the later Edit
    // work on its current value.
    CommitCellEdit(grid);
    return true;
}

void TBrExercisesForm::ChooseWordList()
{
    lx::ui::runGuarded([this] {
        if (!CanChoose())
            return false;
        memoWordList->setFocus();
        TPickListForm picker(this);
        const int mapNo = tbRows->FieldByName(u"WordListMapNo"_s).AsInteger();
        const int listNo = tbRows->FieldByName(u"WordListNo"_s).AsInteger();
        // Example: a row with folder 0 and list 12 counts as having a list, so the preset is list
        // 12; the FindKey below then finds its folder, e.g. 3, and the picker opens there. A row
        // with both at 0 starts from the last choice in CFG.
        const bool hasList = mapNo != 0 || listNo != 0;
        int presetMap = hasList ? mapNo : CFG.LastWordListMap;
        const int presetList = hasList ? listNo : CFG.LastWordList;
        // Rows that name only their list find its folder through it.
        if (presetMap == 0 && tbLists->FindKey({presetList}))
            presetMap = tbLists->FieldByName(u"WordListMapNo"_s).AsInteger();
        picker.SetWordListMapNo(presetMap);
        picker.SetWordListNo(presetList);
        // Cancelling, or accepting without a list, leaves the row untouched.
        if (picker.exec() != QDialog::Accepted || picker.WordListNo() == 0)
            return false;
        if (!IsEditing(*tbRows))
            tbRows->Edit();
        tbRows->FieldByName(u"WordListMapNo"_s).SetAsInteger(picker.WordListMapNo());
        tbRows->FieldByName(u"WordListNo"_s).SetAsInteger(picker.WordListNo());
        // Remembered as the preset for the next row that has no list yet.
        CFG.LastWordListMap = picker.WordListMapNo();
        CFG.LastWordList = picker.WordListNo();
        return true;
    });
}

void TBrExercisesForm::ChoosePage()
{
    lx::ui::runGuarded([this] {
        if (!CanChoose())
            return false;
        imgPage->setFocus();
        TPickPageForm picker(this);
        const int pageNo = tbRows->FieldByName(u"ExercisePageNo"_s).AsInteger();
        // A row without a screen starts the picker on the last used screen.
        picker.SetExercisePageNo(pageNo != 0 ? pageNo : CFG.LastExercisePage);
        if (picker.exec() != QDialog::Accepted || picker.ExercisePageNo() == 0)
            return false;
        if (!IsEditing(*tbRows))
            tbRows->Edit();
        tbRows->FieldByName(u"ExercisePageNo"_s).SetAsInteger(picker.ExercisePageNo());
        return true;
    });
}

void TBrExercisesForm::NameAfterListAndPage()
{
    lx::ui::runGuarded([this] {
        CommitCellEdit(grid);
        // Headings, and an empty table with no insert in progress, are left unnamed.
        if ((!IsEditing(*tbRows) && tbRows->IsEmpty()) || !isItem(*tbRows))
            return false;
        QString listName;
        QString pageName;
        if (tbLists->FindKey({tbRows->FieldByName(u"WordListNo"_s).AsInteger()}))
            listName = tbLists->FieldByName(u"Name"_s).AsString();
        if (tbPages->FindKey({tbRows->FieldByName(u"ExercisePageNo"_s).AsInteger()}))
            pageName = tbPages->FieldByName(u"Name"_s).AsString();
        const bool wasEditing = IsEditing(*tbRows);
        if (!wasEditing)
            tbRows->Edit();
        // Example: list "Dieren" with screen "Flitsen" gives "Dieren: Flitsen"; a failed lookup
        // leaves that part empty, e.g. ": Flitsen".
        tbRows->FieldByName(u"Name"_s).SetAsString(listName + u": "_s + pageName);
        // The row is posted only when this method started the edit; an edit already open stays
        // open for the user.
        if (!wasEditing)
            tbRows->Post();
        return true;
    });
}

bool TBrExercisesForm::FindPage(int page)
{
    lx::ui::Hourglass hourglass;
    const lx::db::TBookmark current = tbRows->IsEmpty() ? lx::db::TBookmark{} : tbRows->GetBookmark();
    // Controls are detached so that the grid does not follow every row during the scan.
    tbRows->DisableControls();
    bool found = false;
    for (tbRows->First(); !tbRows->Eof(); tbRows->Next()) {
        if (isItem(*tbRows) && tbRows->FieldByName(u"Page"_s).AsInteger() == page) {
            found = true;
            break;
        }
    }
    // A hit leaves the cursor on the matching item; a miss returns to the row that was current, or
    // stays at the end when the table was empty.
    if (!found && current.isValid())
        tbRows->GotoBookmark(current);
    tbRows->EnableControls();
    return found;
}

void TBrExercisesForm::AskPage()
{
    lx::ui::runGuarded([this] {
        PostRows();
        bool ok = false;
        const QString text = QInputDialog::getText(this, u"Pagina nummer"_s, u"Vul het nummer van de pagina in."_s,
                                                   QLineEdit::Normal, u"1"_s, &ok);
        if (!ok)
            return false;
        bool number = false;
        // Surrounding spaces are allowed, but text that is not a whole number raises a UserError;
        // page 0 counts as not found and no search is made.
        const int page = text.trimmed().toInt(&number);
        if (!number)
            throw lx::ui::UserError(u"'%1' is geen geldig getal."_s.arg(text));
        return page != 0 && FindPage(page);
    });
}

void TBrExercisesForm::done(int result)
{
    if (!StoreForClosing())
        return; // the refused row stays in editing, with its message shown
    lx::ui::runGuarded([this] {
        if (!tbRows->IsEmpty())
            CFG.LastExercise = tbRows->FieldByName(u"OrderNo"_s).AsInteger();
        // While RenumberPages posts rows, BeforePost skips the list and screen checks; the scope
        // guard clears the flag even when renumbering throws.
        m_renumbering = true;
        const auto done = qScopeGuard([this] { m_renumbering = false; });
        content::RenumberPages(*tbRows);
        // The template is written from the rows after they have been renumbered.
        lx::levels::CreateTemplateEList(*tbRows, FolderNo(), XDos::MainDir());
        return true;
    });
    // Errors inside the guarded block are reported, and the form closes either way.
    TContentForm::done(result);
}

} // namespace lx::admin
