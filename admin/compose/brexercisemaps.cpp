/*
 * Shows the exercise folders (table EMAPS) in a one-column grid beside a description editor. From
 * the current folder it opens the exercises form, exports the folder to a file, imports a new
 * folder from a file or prints an overview. RowChanged copies the row's Memo into memoDescription
 * whenever the table scrolls or its rows change, and DescriptionEdited writes typing back into the
 * row; m_showingMemo keeps the two from feeding each other. Each action first posts pending edits
 * with PostRows and runs inside runGuarded, and its lambda returns false where it stops early.
 * Closing remembers the current folder in CFG.LastExerciseMap, and the constructor locates that
 * folder again.
 */
#include "admin/compose/brexercisemaps.h"

#include "admin/compose/brexercises.h"
#include "admin/compose/contenttables.h"
#include "admin/compose/exercisefile.h"
#include "admin/widgets/titlecell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/print/printtext.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/print/printers.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

const QString kTitle = u"Oefeningenmappen"_s;

} // namespace

// Opens the table read-only and filters it to rows whose field equals the value, so RecordCount
// counts only those rows; the filter text is built by substitution, e.g. field ExerciseMapNo and
// value 7 give "ExerciseMapNo = 7".
int CountUsers(const QString &tableName, const QString &field, int value)
{
    TTable table(Aliases::Product, tableName);
    table.SetReadOnly(true);
    table.Open();
    table.SetFilter(u"%1 = %2"_s.arg(field).arg(value));
    table.SetFiltered(true);
    return table.RecordCount();
}

// Starts with a heading line that holds the folder name and the short date, followed by one line
// per row of the folder as OverviewLines produces it; items come out as "Page. Name", e.g. page 3
// named "Rijm" gives "3. Rijm".
QStringList ExerciseOverviewLines(int exerciseMapNo, const QString &mapName, const QDate &date)
{
    QStringList lines{u"{b1}{u1}Overzicht oefeningen Lexvane 3\"%1\" %2{u0}{b0}"_s.arg(mapName,
                                                                                      lx::shortDate(date))};
    TTable exer(Aliases::Product, u"Exer"_s);
    exer.SetReadOnly(true);
    exer.SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer.Open();
    // The range's start and end keys are both the folder number, so only this folder's exercises
    // are read, and in OrderNo order because that is the index's second field.
    exer.SetRange({exerciseMapNo}, {exerciseMapNo});
    lines << content::OverviewLines(exer, [](TTable &row) {
        return u"%1. %2"_s.arg(row.FieldByName(u"Page"_s).AsInteger()).arg(row.FieldByName(u"Name"_s).AsString());
    });
    return lines;
}

TBrExerciseMapsForm::TBrExerciseMapsForm(QWidget *parent)
    : TContentForm(parent)
{
    setObjectName(u"BrExerciseMapsForm"_s);
    setWindowTitle(kTitle);
    {
        // The table is opened under an hourglass; new rows get their folder number from
        // NumberNewRow, and every post passes through CheckName first.
        lx::ui::Hourglass hourglass;
        tbRows = std::make_unique<TTable>(Aliases::Product, u"EMAPS"_s);
        tbRows->SetIndexFieldNames(u"OrderNo"_s);
        tbRows->OnNewRecord = [](TTable &t) { content::NumberNewRow(t, u"ExerciseMapNo"_s); };
        tbRows->BeforePost = [](TTable &t) { CheckName(t); };
        tbRows->Open();
        content::CaptionForMessages(*tbRows);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleCell(kTitle, this));
    BuildGrid(u"DBGrid1"_s, nullptr);
    ShowColumns(grid, m_model, {u"Name"_s});
    grid->horizontalHeader()->hide();
    // Queued: the folder's form opens once the double click is over.
    connect(grid, &QAbstractItemView::doubleClicked, this, &TBrExerciseMapsForm::EditFolder, Qt::QueuedConnection);
    auto *body = new QHBoxLayout;
    body->addWidget(grid, 3);
    auto *side = new QVBoxLayout;
    auto *memoLabel = new QLabel(u"Om&schrijving:"_s, this);
    memoDescription = new QPlainTextEdit(this);
    memoDescription->setObjectName(u"memoDescription"_s);
    memoLabel->setBuddy(memoDescription);
    side->addWidget(memoLabel);
    side->addWidget(memoDescription);
    body->addLayout(side, 2);
    layout->addLayout(body);

    // Buttons are made non-auto-default so Enter triggers only btEdit, which alone is set as the
    // default.
    const auto button = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btEdit = button(u"&Wijzig..."_s, u"btEdit"_s);
    btEdit->setDefault(true);
    btImport = button(u"&Importeren"_s, u"btImport"_s);
    btExport = button(u"&Exporteren"_s, u"btExport"_s);
    btPrint = button(u"Af&drukken"_s, u"btPrint"_s);
    layout->addLayout(BuildButtons({btEdit}));
    auto *more = new QHBoxLayout;
    more->addWidget(btImport);
    more->addWidget(btExport);
    more->addWidget(btPrint);
    more->addStretch();
    layout->addLayout(more);
    // Queued: the folder's window opens once the click is over.
    connect(btEdit, &QPushButton::clicked, this, &TBrExerciseMapsForm::EditFolder, Qt::QueuedConnection);
    connect(btImport, &QPushButton::clicked, this, &TBrExerciseMapsForm::ImportFolder);
    connect(btExport, &QPushButton::clicked, this, &TBrExerciseMapsForm::ExportFolder);
    connect(btPrint, &QPushButton::clicked, this, &TBrExerciseMapsForm::PrintFolder);
    connect(memoDescription, &QPlainTextEdit::textChanged, this, &TBrExerciseMapsForm::DescriptionEdited);
    connect(tbRows.get(), &TTable::scrolled, this, &TBrExerciseMapsForm::RowChanged);
    connect(tbRows.get(), &TTable::rowsChanged, this, &TBrExerciseMapsForm::RowChanged);
    resize(640, 460);

    // Returns to the folder that was current when the form last closed; zero means no folder was
    // remembered.
    if (CFG.LastExerciseMap != 0)
        tbRows->Locate(u"ExerciseMapNo"_s, CFG.LastExerciseMap);
    // Fills the description for the starting row, because the signals connected above fire only on
    // later changes.
    RowChanged();
}

TBrExerciseMapsForm::~TBrExerciseMapsForm() = default;

// Zero stands for "no folder" when the table is empty; DeleteRow passes it on as a key unchecked.
int TBrExerciseMapsForm::CurrentMapNo() const
{
    return tbRows->IsEmpty() ? 0 : tbRows->FieldByName(u"ExerciseMapNo"_s).AsInteger();
}

QString TBrExerciseMapsForm::CurrentName() const
{
    return tbRows->FieldByName(u"Name"_s).AsString();
}

void TBrExerciseMapsForm::RowChanged()
{
    // While an existing row is being edited, the memo is what feeds its Memo field, so reloading
    // here would overwrite the typing; a row being inserted still needs its empty memo shown.
    if (IsEditing(*tbRows) && tbRows->State() != lx::db::TDataSetState::Insert)
        return; // the memo is the one editing this row
    // Set so that the setPlainText below, which emits textChanged, makes DescriptionEdited return
    // at once.
    m_showingMemo = true;
    const QString memo = (IsEditing(*tbRows) || !tbRows->IsEmpty()) ? tbRows->FieldByName(u"Memo"_s).AsString()
                                                                     : QString();
    // Kept so that DescriptionEdited can tell whether the stored value moved on after it was
    // shown.
    m_shownMemo = memo;
    // Only differing text is replaced, since setPlainText also resets the cursor and the undo
    // history.
    if (memoDescription->toPlainText() != memo)
        memoDescription->setPlainText(memo);
    // The memo is disabled only when there is no row at all, neither stored nor being inserted.
    memoDescription->setEnabled(IsEditing(*tbRows) || !tbRows->IsEmpty());
    m_showingMemo = false;
}

void TBrExerciseMapsForm::DescriptionEdited()
{
    if (m_showingMemo)
        return;
    bool changedMeanwhile = false;
    lx::ui::runGuarded([&] {
        // True only on the keystroke that starts the edit; later keystrokes find the row already
        // editing and skip the check below.
        const bool started = tbRows->State() == lx::db::TDataSetState::Browse;
        if (!EditCurrentRow())
            return false;
        // The edit read the row again: what was typed over a description another user has
        // changed since it was shown is not stored over that change.
        changedMeanwhile = started && tbRows->FieldByName(u"Memo"_s).AsString() != m_shownMemo;
        if (!changedMeanwhile)
            tbRows->FieldByName(u"Memo"_s).SetAsString(memoDescription->toPlainText());
        return true;
    });
    // Example: "A" was shown, another user stored "B", and this user types "Ax"; started is true
    // and the re-read "B" differs from "A", so "Ax" is not stored and "B" is shown instead, with
    // m_showingMemo preventing the refill from re-entering this method.
    if (!changedMeanwhile)
        return;
    m_showingMemo = true;
    m_shownMemo = tbRows->FieldByName(u"Memo"_s).AsString();
    memoDescription->setPlainText(m_shownMemo);
    m_showingMemo = false;
    lx::ui::information(u"Een andere gebruiker heeft deze beschrijving intussen gewijzigd; u ziet ze zoals ze nu is "
                        u"opgeslagen. Typ uw wijziging opnieuw."_s,
                        this);
}

void TBrExerciseMapsForm::EditFolder()
{
    lx::ui::runGuarded([this] {
        // Pending edits are posted first so the exercises form works on the folder as it is
        // stored; exec is modal, so this returns only after that form closes.
        PostRows();
        if (tbRows->IsEmpty())
            return false;
        TBrExercisesForm exercises(CurrentMapNo(), CurrentName(), this);
        exercises.exec();
        return true;
    });
}

void TBrExerciseMapsForm::DeleteRow()
{
    const int mapNo = CurrentMapNo();
    // Opened writable, unlike the other Exer tables here, because it is handed to DeleteFolder
    // together with the folder row.
    TTable exer(Aliases::Product, u"Exer"_s);
    exer.SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer.Open();
    exer.SetRange({mapNo}, {mapNo});
    QString question = u"Deze oefeningengroep bestaat uit %1 oefening(en). Wilt u deze verwijderen?"_s.arg(
        exer.RecordCount());
    // Pupils keep working from their level list; they would be left with a folder that is gone.
    const int pupils = CountUsers(u"PSettings"_s, u"ExerciseMapNo"_s, mapNo);
    // Example: 2 pupils and 5 exercises give the pupils sentence followed by the exercise count
    // question, in one prompt.
    if (pupils > 0)
        question = u"Deze oefeningenmap is nog de map van %1 leerling(en). "_s.arg(pupils) + question;
    if (!lx::ui::askYesNo(question, this))
        return;
    lx::ui::Hourglass hourglass;
    content::DeleteFolder(*tbRows, exer, u"oefeningenmap"_s, u"oefening"_s);
}

void TBrExerciseMapsForm::ExportFolder()
{
    lx::ui::runGuarded([this] {
        PostRows();
        if (tbRows->IsEmpty())
            return false;
        const int mapNo = CurrentMapNo();
        const QString name = CurrentName();
        TTable exer(Aliases::Product, u"Exer"_s);
        exer.SetReadOnly(true);
        exer.SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
        exer.Open();
        exer.SetRange({mapNo}, {mapNo});
        // An empty folder is refused with a message before any question is asked.
        if (exer.IsEmpty()) {
            lx::ui::information(u"Er zijn geen oefeningen beschikbaar in deze map."_s, this);
            return false;
        }
        if (!lx::ui::askYesNo(u"Wilt u het oefeningenbestand %1 exporteren?"_s.arg(name), this))
            return false;
        {
            lx::ui::Hourglass hourglass;
            // The file goes under the main directory; the message below names the export folder
            // that ExportFolder derives from that same directory.
            exercisefile::WriteExportFile(mapNo, name, XDos::MainDir());
        }
        lx::ui::information(u"Ik heb het exportbestand %1 geplaatst in de map %2."_s.arg(
                                name, QDir::toNativeSeparators(exercisefile::ExportFolder(XDos::MainDir()))),
                            this);
        return true;
    });
}

void TBrExerciseMapsForm::ImportFolder()
{
    lx::ui::runGuarded([this] {
        PostRows();
        const QString path = lx::ui::fileDialogs().openFile(this, u"Importeren"_s, XDos::MainDir(),
                                                             u"Importbestand Lexvane 3 (*.lxz)"_s);
        // A cancelled dialog gives an empty path; anything that is not an existing file is also
        // dropped.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
        if (!lx::ui::askYesNo(u"Wilt u het oefeningenbestand %1 importeren?"_s.arg(QFileInfo(path).fileName()), this))
            return false;
        int count = 0;
        {
            lx::ui::Hourglass hourglass;
            // Receives the new folder's number from ImportExerciseFile; showNewFolder refreshes
            // the grid so the new row appears, then moves onto it.
            int mapNo = 0;
            const auto showNewFolder = [&] {
                tbRows->Refresh();
                tbRows->Locate(u"ExerciseMapNo"_s, mapNo);
            };
            try {
                count = exercisefile::ImportExerciseFile(path, XDos::MainDir(), &mapNo);
            } catch (...) {
                // The folder is stored before its template is written: show it when only that failed.
                if (mapNo != 0)
                    showNewFolder();
                // Rethrown so runGuarded reports the failure after the grid has been updated.
                throw;
            }
            showNewFolder();
        }
        lx::ui::information(u"Ik heb %1 oefeningen geïmporteerd."_s.arg(count), this);
        return true;
    });
}

void TBrExerciseMapsForm::PrintFolder()
{
    lx::ui::runGuarded([this] {
        PostRows();
        // Stops when there is no folder or when the printer choice is cancelled.
        if (tbRows->IsEmpty() || !lx::print::printers().choosePrinter(this))
            return false;
        QStringList lines;
        {
            lx::ui::Hourglass hourglass;
            lines = ExerciseOverviewLines(CurrentMapNo(), CurrentName(), QDate::currentDate());
        }
        // No school name is kept in the settings: the title ends after the folder's name.
        lx::printing::TPrintText printer;
        printer.PrintStrings(lines, u"Overzicht oefeningen Lexvane 3\"%1\" "_s.arg(CurrentName()));
        return true;
    });
}

void TBrExerciseMapsForm::done(int result)
{
    // When the rows cannot be stored, the form stays open.
    if (!StoreForClosing())
        return;
    // Only a real folder is remembered; an empty table leaves the earlier value in place.
    if (!tbRows->IsEmpty())
        CFG.LastExerciseMap = CurrentMapNo();
    TContentForm::done(result);
}

} // namespace lx::admin
