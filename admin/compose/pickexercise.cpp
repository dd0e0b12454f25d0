/*
 * A folder picker over exercise folders and their rows. The rows table is the detail of the
 * folders table through ExerciseMapNo, so only the current folder's rows show, in OrderNo order.
 * Whenever the item changes, ItemChanged looks up the item's word list and screen picture by key
 * and shows them. CanTake refuses an unfinished item with a warning.
 */
#include "admin/compose/pickexercise.h"

#include "admin/widgets/contentgrid.h"
#include "admin/widgets/datagrid.h"
#include "foundation/levels/unfinished.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

// Set once at start-up from the same function the import uses to recognise an item that may still
// lack a screen.
const QString kNewExercise = lx::levels::NewExerciseName();

TPickExerciseForm::TPickExerciseForm(QWidget *parent)
    : TFolderPickerForm(parent, u"ExerciseMapNo"_s, u"ExerciseNo"_s, u"U heeft geen geldige oefening gekozen."_s)
{
    setObjectName(u"PickExerciseForm"_s);
    setWindowTitle(u"Kiezen oefeningenmap"_s);
    {
        lx::ui::Hourglass hourglass;
        tbMaps = ReadOnlyTable(Aliases::Product, u"EMAPS"_s, u"OrderNo"_s);
        tbMaps->Open();
        tbItems = ReadOnlyTable(Aliases::Product, u"Exer"_s, u"ExerciseMapNo;OrderNo"_s);
        // The master source and fields are set before Open, so the detail opens already limited to
        // the current folder.
        tbItems->SetMasterSource(tbMaps.get());
        tbItems->SetMasterFields(u"ExerciseMapNo"_s);
        tbItems->Open();
        tbItems->FieldByName(u"Page"_s).SetDisplayLabel(u"Pag."_s);
        tbItems->FieldByName(u"Name"_s).SetDisplayLabel(u"Naam"_s);
        // Both lookup tables are indexed on their key, which the FindKey calls in ItemChanged
        // search.
        tbLists = ReadOnlyTable(Aliases::Product, u"LISTS"_s, u"WordListNo"_s);
        tbLists->Open();
        tbPages = ReadOnlyTable(Aliases::Product, u"EXERPAGE"_s, u"ExercisePageNo"_s);
        tbPages->Open();
    }

    auto *layout = new QGridLayout(this);
    auto *mapsLabel = new QLabel(u"&Oefeningmappen:"_s, this);
    BuildMapsGrid(mapsLabel);
    auto *exercisesLabel = new QLabel(u"O&efeningen:"_s, this);
    grExercises = BuildItemsGrid(u"grExercises"_s, exercisesLabel, THeadingDelegate::Kind::Exercises);

    memoWordList = new QPlainTextEdit(this);
    memoWordList->setObjectName(u"memoWordList"_s);
    memoWordList->setEnabled(false);
    imgPage = new QLabel(this);
    imgPage->setObjectName(u"imgPage"_s);
    imgPage->setFixedSize(200, 150);
    imgPage->setAlignment(Qt::AlignCenter);

    layout->addWidget(mapsLabel, 0, 0);
    layout->addWidget(grMaps, 1, 0);
    layout->addWidget(exercisesLabel, 0, 1);
    layout->addWidget(grExercises, 1, 1);
    layout->addWidget(memoWordList, 2, 0);
    layout->addWidget(imgPage, 2, 1);

    layout->addLayout(PickerButtons(this), 3, 0, 1, 2);
    resize(720, 520);
    // Called once so that the memo and the picture match the first row before any selection
    // change.
    ItemChanged();
}

TPickExerciseForm::~TPickExerciseForm() = default;

QString TPickExerciseForm::ExerciseMapName() const
{
    return tbMaps->IsEmpty() ? QString() : tbMaps->FieldByName(u"Name"_s).AsString();
}

void TPickExerciseForm::ItemChanged()
{
    QString lines;
    QPixmap picture;
    // For an empty folder, a row whose WordListNo is not found, or a row whose screen is not
    // found, the memo stays empty or the picture stays blank.
    if (!tbItems->IsEmpty()) {
        if (tbLists->FindKey({tbItems->FieldByName(u"WordListNo"_s).AsInteger()}))
            lines = tbLists->FieldByName(u"Lines"_s).AsString();
        if (tbPages->FindKey({tbItems->FieldByName(u"ExercisePageNo"_s).AsInteger()}))
            picture.loadFromData(tbPages->FieldByName(u"Picture"_s).AsBytes());
    }
    memoWordList->setPlainText(lines);
    // A picture that fails to load stays null and clears the label; otherwise it is scaled into
    // the fixed 200 x 150 box and keeps its proportions.
    imgPage->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(imgPage->size(), Qt::KeepAspectRatio));
}

bool TPickExerciseForm::CanTake()
{
    // An item stored without its word list and screen cannot run for a pupil.
    const QString name = tbItems->FieldByName(u"Name"_s).AsString();
    // A finished item is taken at once; an unfinished one gets a warning that names it, and
    // CanTake returns false.
    if (!lx::levels::IsUnfinishedExercise(name, tbItems->FieldByName(u"ExercisePageNo"_s).AsInteger()))
        return true;
    lx::ui::warning(lx::levels::UnfinishedExerciseMessage(name), this);
    return false;
}

} // namespace lx::admin
