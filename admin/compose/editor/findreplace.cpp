/*
 * Builds the find and replace dialogs in code. TFindDialog's protected constructor lays out the
 * search edit and a column of side buttons. TReplaceDialog reuses that layout: it puts the
 * replacement edit in row 1, the options below it and its two buttons in the side column. The
 * dialogs do no searching themselves. Their buttons emit findNext or replace only when the search
 * text is not empty, and the receiver reads FindText, Options and ReplaceText back.
 */
#include "admin/compose/editor/findreplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

QPushButton *sideButton(QWidget *parent, const QString &name, const QString &caption)
{
    // Side buttons are not auto-default, so Enter triggers only the button made default explicitly
    // ("Volgende zoeken").
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFindDialog::TFindDialog(QWidget *parent)
    : TFindDialog(parent, false)
{
}

TFindDialog::TFindDialog(QWidget *parent, bool forReplace)
    : QDialog(parent)
{
    setObjectName(u"FindDialog"_s);
    setWindowTitle(u"Zoeken"_s);
    // Non-modal, so the user can go on working in the editor while the dialog stays open.
    setModal(false);
    auto *grid = new QGridLayout(this);
    edFind = new QLineEdit(this);
    edFind->setObjectName(u"edFind"_s);
    auto *label = new QLabel(u"&Zoeken naar:"_s, this);
    label->setBuddy(edFind);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edFind, 0, 1);
    btFindNext = sideButton(this, u"btFindNext"_s, u"&Volgende zoeken"_s);
    btFindNext->setDefault(true);
    btCancel = sideButton(this, u"btCancel"_s, u"Annuleren"_s);
    auto *side = new QVBoxLayout;
    side->addWidget(btFindNext);
    side->addWidget(btCancel);
    side->addStretch();
    // The side column spans rows 0 to 3 in column 2. TReplaceDialog fetches it with
    // itemAtPosition(0, 2), so this cell must keep holding this layout.
    grid->addLayout(side, 0, 2, 4, 1);
    // The replace dialog puts its replacement edit first and searches down only.
    if (!forReplace)
        AddOptions(grid, 1, true);
    connect(btFindNext, &QPushButton::clicked, this, [this] {
        // An empty search text emits nothing.
        if (!edFind->text().isEmpty())
            emit findNext();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::close);
}

// The check boxes go in row and the direction group in row + 1, both spanning columns 0 and 1. The
// radio buttons are always created, and only the group is hidden, so Options can always read
// rbDown. Down is checked by default, so a dialog with the direction hidden searches down.
void TFindDialog::AddOptions(QGridLayout *grid, int row, bool withDirection)
{
    cbWholeWord = new QCheckBox(u"Alleen &hele woorden"_s, this);
    cbWholeWord->setObjectName(u"cbWholeWord"_s);
    cbMatchCase = new QCheckBox(u"&Identieke hoofdletters/kleine letters"_s, this);
    cbMatchCase->setObjectName(u"cbMatchCase"_s);
    auto *checks = new QVBoxLayout;
    checks->addWidget(cbWholeWord);
    checks->addWidget(cbMatchCase);
    grid->addLayout(checks, row, 0, 1, 2);
    rbUp = new QRadioButton(u"&Omhoog"_s, this);
    rbUp->setObjectName(u"rbUp"_s);
    rbDown = new QRadioButton(u"Om&laag"_s, this);
    rbDown->setObjectName(u"rbDown"_s);
    rbDown->setChecked(true);
    auto *direction = new QGroupBox(u"Richting"_s, this);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(rbUp);
    directionLayout->addWidget(rbDown);
    grid->addWidget(direction, row + 1, 0, 1, 2);
    direction->setVisible(withDirection);
}

QString TFindDialog::FindText() const
{
    return edFind->text();
}

editor::TFindOptions TFindDialog::Options() const
{
    editor::TFindOptions options;
    // The check boxes and radio buttons exist only after AddOptions has run; both constructors
    // call it.
    options.Down = rbDown->isChecked();
    options.MatchCase = cbMatchCase->isChecked();
    options.WholeWord = cbWholeWord->isChecked();
    return options;
}

TReplaceDialog::TReplaceDialog(QWidget *parent)
    : TFindDialog(parent, true)
{
    setObjectName(u"ReplaceDialog"_s);
    setWindowTitle(u"Vervangen"_s);
    // This is the QGridLayout created in the base constructor.
    auto *grid = static_cast<QGridLayout *>(layout());
    edReplace = new QLineEdit(this);
    edReplace->setObjectName(u"edReplace"_s);
    auto *label = new QLabel(u"Ve&rvangen door:"_s, this);
    label->setBuddy(edReplace);
    grid->addWidget(label, 1, 0);
    grid->addWidget(edReplace, 1, 1);
    // The options take rows 2 and 3, below the replacement edit, with the direction group hidden.
    AddOptions(grid, 2, false);
    btReplace = sideButton(this, u"btReplace"_s, u"V&ervangen"_s);
    btReplaceAll = sideButton(this, u"btReplaceAll"_s, u"&Alles vervangen"_s);
    auto *side = static_cast<QVBoxLayout *>(grid->itemAtPosition(0, 2)->layout());
    // Indices 1 and 2 place the new buttons between "Volgende zoeken" and "Annuleren".
    side->insertWidget(1, btReplace);
    side->insertWidget(2, btReplaceAll);
    connect(btReplace, &QPushButton::clicked, this, [this] {
        if (!edFind->text().isEmpty())
            emit replace(false);
    });
    connect(btReplaceAll, &QPushButton::clicked, this, [this] {
        if (!edFind->text().isEmpty())
            emit replace(true);
    });
}

QString TReplaceDialog::ReplaceText() const
{
    return edReplace->text();
}

} // namespace lx::admin
