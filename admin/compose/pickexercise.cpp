#include "admin/compose/pickexercise.h"

#include "admin/widgets/contentgrid.h"
#include "admin/widgets/headingdelegate.h"
#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

const QString kNewExercise = u"Nieuwe oefening"_s;

namespace {

std::unique_ptr<TTable> readOnly(const QString &name, const QString &index)
{
    auto table = std::make_unique<TTable>(Aliases::Product, name);
    table->SetReadOnly(true);
    table->SetIndexFieldNames(index);
    return table;
}

} // namespace

TPickExerciseForm::TPickExerciseForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PickExerciseForm"_s);
    setWindowTitle(u"Kiezen oefeningenmap"_s);
    {
        lx::ui::Hourglass hourglass;
        tbMaps = readOnly(u"EMAPS"_s, u"OrderNo"_s);
        tbMaps->Open();
        tbExercises = readOnly(u"Exer"_s, u"ExerciseMapNo;OrderNo"_s);
        tbExercises->SetMasterSource(tbMaps.get());
        tbExercises->SetMasterFields(u"ExerciseMapNo"_s);
        tbExercises->Open();
        tbExercises->FieldByName(u"Page"_s).SetDisplayLabel(u"Pag."_s);
        tbExercises->FieldByName(u"Name"_s).SetDisplayLabel(u"Naam"_s);
        tbLists = readOnly(u"LISTS"_s, u"WordListNo"_s);
        tbLists->Open();
        tbPages = readOnly(u"EXERPAGE"_s, u"ExercisePageNo"_s);
        tbPages->Open();
    }

    auto *layout = new QGridLayout(this);
    auto *mapsLabel = new QLabel(u"&Oefeningmappen:"_s, this);
    grMaps = ContentGrid(u"grMaps"_s, this);
    mapsLabel->setBuddy(grMaps);
    m_mapModel = new lx::db::TTableModel(tbMaps.get(), this);
    grMaps->setModel(m_mapModel);
    for (int c = 0; c < m_mapModel->columnCount(); ++c)
        grMaps->setColumnHidden(c, c != m_mapModel->columnOfField(u"Name"_s));
    grMaps->horizontalHeader()->hide();
    FollowCursor(grMaps, m_mapModel);

    auto *exercisesLabel = new QLabel(u"O&efeningen:"_s, this);
    grExercises = ContentGrid(u"grExercises"_s, this);
    exercisesLabel->setBuddy(grExercises);
    m_exerciseModel = new lx::db::TTableModel(tbExercises.get(), this);
    grExercises->setModel(m_exerciseModel);
    const int page = m_exerciseModel->columnOfField(u"Page"_s);
    const int name = m_exerciseModel->columnOfField(u"Name"_s);
    for (int c = 0; c < m_exerciseModel->columnCount(); ++c)
        grExercises->setColumnHidden(c, c != page && c != name);
    grExercises->horizontalHeader()->moveSection(grExercises->horizontalHeader()->visualIndex(page), 0);
    grExercises->setColumnWidth(page, 44);
    grExercises->setItemDelegate(new THeadingDelegate(THeadingDelegate::Kind::Exercises,
                                                      m_exerciseModel->columnOfField(u"Tag"_s), page, this));
    FollowCursor(grExercises, m_exerciseModel);
    connect(tbExercises.get(), &TTable::scrolled, this, &TPickExerciseForm::ExerciseChanged);
    connect(tbExercises.get(), &TTable::rowsChanged, this, &TPickExerciseForm::ExerciseChanged);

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
    ExerciseChanged();
}

TPickExerciseForm::~TPickExerciseForm() = default;

void TPickExerciseForm::SetExerciseMapNo(int exerciseMapNo)
{
    tbMaps->Locate(u"ExerciseMapNo"_s, exerciseMapNo);
}

int TPickExerciseForm::ExerciseMapNo() const
{
    return tbMaps->IsEmpty() ? 0 : tbMaps->FieldByName(u"ExerciseMapNo"_s).AsInteger();
}

QString TPickExerciseForm::ExerciseMapName() const
{
    return tbMaps->IsEmpty() ? QString() : tbMaps->FieldByName(u"Name"_s).AsString();
}

void TPickExerciseForm::SetExerciseNo(int exerciseNo)
{
    tbExercises->Locate(u"ExerciseNo"_s, exerciseNo);
}

int TPickExerciseForm::ExerciseNo() const
{
    return tbExercises->IsEmpty() ? 0 : tbExercises->FieldByName(u"ExerciseNo"_s).AsInteger();
}

void TPickExerciseForm::ExerciseChanged()
{
    QString lines;
    QPixmap picture;
    if (!tbExercises->IsEmpty()) {
        if (tbLists->FindKey({tbExercises->FieldByName(u"WordListNo"_s).AsInteger()}))
            lines = tbLists->FieldByName(u"Lines"_s).AsString();
        if (tbPages->FindKey({tbExercises->FieldByName(u"ExercisePageNo"_s).AsInteger()}))
            picture.loadFromData(tbPages->FieldByName(u"Picture"_s).AsBytes());
    }
    memoWordList->setPlainText(lines);
    imgPage->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(imgPage->size(), Qt::KeepAspectRatio));
}

bool TPickExerciseForm::MoveToItem()
{
    if (tbExercises->IsEmpty())
        return true;
    while (tbExercises->FieldByName(u"Tag"_s).AsInteger() != lx::levels::ltItem) {
        tbExercises->Next();
        if (tbExercises->Eof())
            return false;
    }
    return true;
}

bool TPickExerciseForm::IsUnfinished() const
{
    return tbExercises->FieldByName(u"Name"_s).AsString() == kNewExercise
           || tbExercises->FieldByName(u"ExercisePageNo"_s).AsInteger() == 0;
}

void TPickExerciseForm::done(int result)
{
    // Cancelling chooses nothing, so it closes also on a trailing heading.
    if (result == QDialog::Accepted) {
        if (!MoveToItem()) {
            lx::ui::warning(u"U heeft geen geldige oefening gekozen."_s, this);
            return;
        }
        // An item stored without its word list and screen cannot run for a pupil.
        if (!tbExercises->IsEmpty() && IsUnfinished()) {
            lx::ui::warning(u"De oefening \"%1\" is nog niet af: kies er in Oefeningen samenstellen een woordenlijst "
                            u"en een oefenscherm bij, of kies een andere oefening."_s
                                .arg(tbExercises->FieldByName(u"Name"_s).AsString()),
                            this);
            return;
        }
    }
    QDialog::done(result);
}

} // namespace lx::admin
