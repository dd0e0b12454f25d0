/*
 * Lists the word-list folders (LMAPS) in a one-column grid. For the current folder it opens the
 * word-lists form, prints an overview, or deletes the folder together with its lists after saying
 * how many exercises still use them. Actions post pending edits and do nothing without a folder.
 * Closing remembers the folder in CFG.LastWordListMap, and the constructor locates it again.
 */
#include "admin/compose/brwordlistmaps.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brwordlists.h"
#include "admin/compose/contenttables.h"
#include "admin/widgets/titlecell.h"
#include "foundation/levels/levellist.h"
#include "foundation/print/printtext.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

const QString kTitle = u"Woordenlijstmappen"_s;

// The folder's LISTS rows in OrderNo order, using the WordListMapNo;OrderNo index and a range
// pinned on the folder number; DeleteRow asks for a writable table because it deletes through it.
std::unique_ptr<TTable> listsOf(int wordListMapNo, bool readOnly)
{
    auto lists = std::make_unique<TTable>(Aliases::Product, u"LISTS"_s);
    lists->SetReadOnly(readOnly);
    lists->SetIndexFieldNames(u"WordListMapNo;OrderNo"_s);
    lists->Open();
    lists->SetRange({wordListMapNo}, {wordListMapNo});
    return lists;
}

} // namespace

// A heading with the folder name and short date, then whatever OverviewLines makes of each row,
// with each row's text being just its Name.
QStringList WordListOverviewLines(int wordListMapNo, const QString &mapName, const QDate &date)
{
    QStringList lines{
        u"{b1}{u1}Overzicht woordenlijsten Lexvane \"%1\" %2{u0}{b0}"_s.arg(mapName, lx::shortDate(date))};
    auto lists = listsOf(wordListMapNo, true);
    lines << content::OverviewLines(*lists, [](TTable &row) { return row.FieldByName(u"Name"_s).AsString(); });
    return lines;
}

TBrWordListMapsForm::TBrWordListMapsForm(QWidget *parent)
    : TContentForm(parent)
{
    setObjectName(u"BrWordListMapsForm"_s);
    setWindowTitle(kTitle);
    {
        lx::ui::Hourglass hourglass;
        tbRows = std::make_unique<TTable>(Aliases::Product, u"LMAPS"_s);
        // Rows are ordered by ind_OrderNo; new rows get their folder number from NumberNewRow and
        // each post is checked by CheckName.
        tbRows->SetIndexName(u"ind_OrderNo"_s);
        tbRows->OnNewRecord = [](TTable &t) { content::NumberNewRow(t, u"WordListMapNo"_s); };
        tbRows->BeforePost = [](TTable &t) { CheckName(t); };
        tbRows->Open();
        content::CaptionForMessages(*tbRows);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleCell(kTitle, this));
    auto *gridLabel = new QLabel(u"&Woordenlijstmappen:"_s, this);
    BuildGrid(u"DBGrid1"_s, nullptr);
    ShowColumns(grid, m_model, {u"Name"_s});
    grid->horizontalHeader()->hide();
    // The label's shortcut puts focus on the grid.
    gridLabel->setBuddy(grid);
    // Queued: the folder's form opens once the double click is over.
    connect(grid, &QAbstractItemView::doubleClicked, this, &TBrWordListMapsForm::EditFolder, Qt::QueuedConnection);
    layout->addWidget(gridLabel);
    layout->addWidget(grid);

    btEdit = new QPushButton(u"&Wijzig..."_s, this);
    btEdit->setObjectName(u"btEdit"_s);
    btEdit->setDefault(true);
    btPrint = new QPushButton(u"Af&drukken"_s, this);
    btPrint->setObjectName(u"btPrint"_s);
    btPrint->setAutoDefault(false);
    layout->addLayout(BuildButtons({btEdit, btPrint}));
    // Queued: the folder's window opens once the click is over.
    connect(btEdit, &QPushButton::clicked, this, &TBrWordListMapsForm::EditFolder, Qt::QueuedConnection);
    connect(btPrint, &QPushButton::clicked, this, &TBrWordListMapsForm::PrintFolder);
    resize(520, 440);
    // Returns to the last folder remembered; zero means none.
    if (CFG.LastWordListMap != 0)
        tbRows->Locate(u"WordListMapNo"_s, CFG.LastWordListMap);
}

TBrWordListMapsForm::~TBrWordListMapsForm() = default;

int TBrWordListMapsForm::CurrentMapNo() const
{
    // Zero stands for "no folder" when the table is empty.
    return tbRows->IsEmpty() ? 0 : tbRows->FieldByName(u"WordListMapNo"_s).AsInteger();
}

QString TBrWordListMapsForm::CurrentName() const
{
    return tbRows->FieldByName(u"Name"_s).AsString();
}

void TBrWordListMapsForm::EditFolder()
{
    lx::ui::runGuarded([this] {
        // Pending edits are posted first; the lists form is modal, so this returns after it
        // closes.
        PostRows();
        if (tbRows->IsEmpty())
            return false;
        TBrWordListsForm lists(CurrentMapNo(), CurrentName(), this);
        lists.exec();
        return true;
    });
}

void TBrWordListMapsForm::DeleteRow()
{
    auto lists = listsOf(CurrentMapNo(), false);
    QString question = u"Deze woordenlijstgroep bestaat uit %1 lijst(en). Wilt u deze verwijderen?"_s.arg(
        lists->RecordCount());
    // Exercises keep the number of their list; they would run without words.
    int exercises = 0;
    // Only rows tagged ltItem are counted as lists, and each adds the number of exercises using
    // its number; e.g. two lists used by 3 and 1 exercises give 4, which prefixes the question.
    for (lists->First(); !lists->Eof(); lists->Next()) {
        if (lists->FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem)
            exercises += CountUsers(u"Exer"_s, u"WordListNo"_s, lists->FieldByName(u"WordListNo"_s).AsInteger());
    }
    if (exercises > 0)
        question = u"De lijsten van deze map worden nog gebruikt door %1 oefening(en). "_s.arg(exercises) + question;
    if (!lx::ui::askYesNo(question, this))
        return;
    lx::ui::Hourglass hourglass;
    content::DeleteFolder(*tbRows, *lists, u"woordenlijstmap"_s, u"woordenlijst"_s);
}

void TBrWordListMapsForm::PrintFolder()
{
    lx::ui::runGuarded([this] {
        // Unsaved edits are posted first, so the overview prints what is stored; nothing is
        // printed when there is no folder.
        PostRows();
        if (tbRows->IsEmpty())
            return false;
        QStringList lines;
        {
            lx::ui::Hourglass hourglass;
            lines = WordListOverviewLines(CurrentMapNo(), CurrentName(), QDate::currentDate());
        }
        lx::printing::TPrintText printer;
        printer.PrintStrings(lines, u"Overzicht woordenlijsten Lexvane \"%1\""_s.arg(CurrentName()));
        return true;
    });
}

void TBrWordListMapsForm::done(int result)
{
    // When the rows cannot be stored the form stays open; only a real folder is remembered.
    if (!StoreForClosing())
        return;
    if (!tbRows->IsEmpty())
        CFG.LastWordListMap = CurrentMapNo();
    TContentForm::done(result);
}

} // namespace lx::admin
