/*
 * Shows the exercise-screen table one screen at a time, filtered to the kind chosen in the combo
 * box. SelectKind turns a combo index from 0 to 3 into a range on the ExerciseType index and moves
 * to the range's first row. The arrow buttons step through that range, and after each step
 * ShowPage copies the name, remark and picture of the current row into the labels.
 * SetExercisePageNo works back from a screen number to its kind. accept stores the current
 * screen's number in the settings record before the dialog closes.
 */
#include "admin/compose/pickpage.h"

#include "admin/widgets/contentgrid.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/hourglass.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TPickPageForm::TPickPageForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PickPageForm"_s);
    setWindowTitle(u"Oefeningen"_s);
    {
        // The hourglass covers only opening the table; the widgets are built after it ends.
        lx::ui::Hourglass hourglass;
        tbPages = std::make_unique<TTable>(Aliases::Product, u"EXERPAGE"_s);
        tbPages->SetReadOnly(true);
        tbPages->SetIndexName(u"ind_ExerciseType"_s);
        tbPages->Open();
    }
    auto *layout = new QVBoxLayout(this);
    auto *typeLabel = new QLabel(u"&Type oefening:"_s, this);
    cbType = new QComboBox(this);
    cbType->setObjectName(u"cbType"_s);
    // The item order matters: index k selects ExerciseType (k+1)*10 to (k+1)*10+9, so these four
    // entries map to 10–19, 20–29, 30–39 and 40–49.
    cbType->addItems({u"Sorteren"_s, u"Analyseren op lettergreepniveau"_s, u"Analyseren op letterniveau"_s,
                      u"Natypen"_s});
    typeLabel->setBuddy(cbType);
    layout->addWidget(typeLabel);
    layout->addWidget(cbType);

    auto *nameLabel = new QLabel(u"&Naam oefenscherm:"_s, this);
    layout->addWidget(nameLabel);
    lbName = new QLabel(this);
    lbName->setObjectName(u"lbName"_s);
    // The buddy turns the "&" into the underlined N, as the label reads in the other forms.
    nameLabel->setBuddy(lbName);
    lbName->setStyleSheet(u"font-weight: bold;"_s);
    layout->addWidget(lbName);
    layout->addWidget(new QLabel(u"Oefening:"_s, this));
    imgPage = new QLabel(this);
    imgPage->setObjectName(u"imgPage"_s);
    imgPage->setFixedSize(320, 240);
    imgPage->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgPage);
    lbRemark = new QLabel(this);
    lbRemark->setObjectName(u"lbRemark"_s);
    lbRemark->setWordWrap(true);
    lbRemark->setStyleSheet(u"color: blue;"_s);
    layout->addWidget(lbRemark);

    auto *navigator = new QHBoxLayout;
    btPrior = new QToolButton(this);
    btPrior->setObjectName(u"btPrior"_s);
    btPrior->setArrowType(Qt::LeftArrow);
    btNext = new QToolButton(this);
    btNext->setObjectName(u"btNext"_s);
    btNext->setArrowType(Qt::RightArrow);
    navigator->addWidget(btPrior);
    navigator->addWidget(btNext);
    navigator->addStretch();
    layout->addLayout(navigator);

    layout->addLayout(PickerButtons(this));

    connect(btPrior, &QToolButton::clicked, this, [this] {
        // ShowPage runs after every step so the labels follow the row the table moved to.
        tbPages->Prior();
        ShowPage();
    });
    connect(btNext, &QToolButton::clicked, this, [this] {
        tbPages->Next();
        ShowPage();
    });
    connect(cbType, &QComboBox::activated, this, &TPickPageForm::SelectKind);
    // The dialog opens on kind 0 with its first screen shown.
    SelectKind(0);
}

TPickPageForm::~TPickPageForm() = default;

void TPickPageForm::SelectKind(int kind)
{
    // Signals are blocked while the index is set from code, so setting it cannot call back into
    // this method through a connected signal.
    const QSignalBlocker blocker(cbType);
    cbType->setCurrentIndex(kind);
    // Example: kind 2 limits the table to ExerciseType 30 through 39.
    tbPages->SetRange({kind * 10 + 10}, {kind * 10 + 19});
    tbPages->First();
    ShowPage();
}

void TPickPageForm::SetExercisePageNo(int exercisePageNo)
{
    // Locate must search the whole table, so the range left by the previous kind is dropped first.
    tbPages->CancelRange();
    if (!tbPages->Locate(u"ExercisePageNo"_s, exercisePageNo)) {
        // An unknown number falls back to kind 0 and its first screen.
        SelectKind(0);
        return;
    }
    // Example: ExerciseType 27 gives 27 / 10 - 1 = 1, the second entry. qBound keeps types below
    // 10 or from 50 up inside 0 to 3.
    const int kind = tbPages->FieldByName(u"ExerciseType"_s).AsInteger() / 10 - 1;
    SelectKind(qBound(0, kind, 3));
    // SelectKind moved to the first row of the range, so the wanted screen is located again within
    // that range.
    tbPages->Locate(u"ExercisePageNo"_s, exercisePageNo);
    ShowPage();
}

int TPickPageForm::ExercisePageNo() const
{
    return tbPages->IsEmpty() ? 0 : tbPages->FieldByName(u"ExercisePageNo"_s).AsInteger();
}

void TPickPageForm::ShowPage()
{
    const bool any = !tbPages->IsEmpty();
    lbName->setText(any ? tbPages->FieldByName(u"Name"_s).AsString() : QString());
    lbRemark->setText(any ? tbPages->FieldByName(u"Remark"_s).AsString() : QString());
    QPixmap picture;
    if (any)
        picture.loadFromData(tbPages->FieldByName(u"Picture"_s).AsBytes());
    // Scaled to fit the fixed 320 by 240 label while keeping the aspect ratio.
    imgPage->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(imgPage->size(), Qt::KeepAspectRatio));
}

void TPickPageForm::accept()
{
    // Only OK updates LastExercisePage; a cancelled dialog leaves the setting as it was.
    CFG.LastExercisePage = ExercisePageNo();
    QDialog::accept();
}

} // namespace lx::admin
