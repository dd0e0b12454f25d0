/*
 * Shows the teacher's settings hub, one block per entry in a static section table, and opens the
 * form of whichever section link is clicked. The constructor, SectionLabel and OpenSection all
 * walk the same list and match entries by anchor or label name. Each block shows an icon, a bold
 * caption, and a rich-text sentence holding the section's single link. A click calls OpenSection,
 * which runs that section's open function inside runGuarded. The function builds the form, shows
 * it modally and destroys it.
 */
#include "admin/settings/setupform.h"

#include "admin/settings/brfonems.h"
#include "admin/settings/edfeedback.h"
#include "admin/settings/edstations.h"
#include "admin/settings/setmailform.h"
#include "admin/settings/syllableforms.h"
#include "admin/widgets/titlecell.h"
#include "platform/ui/application.h"
#include "platform/ui/htmllabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// The form lives on the stack: exec blocks until it closes, and its destructor runs before the hub
// continues. Each open therefore builds a new form that reads its data afresh.
template <class TForm>
void openModal(QWidget *owner)
{
    TForm form(owner);
    form.exec();
}

QIcon sectionIcon(int row)
{
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_DirHomeIcon, QStyle::SP_FileDialogDetailedView,
                                                   QStyle::SP_DriveHDIcon};
    // Icons cycle by row: row 3 reuses icons[0] and row 4 icons[1].
    return QApplication::style()->standardIcon(icons[row % 3]);
}

} // namespace

const QList<TSetUpSection> &SetUpSections()
{
    // Built once on first call and shared by all callers. Anchors must differ, because OpenSection
    // and SectionLabel take the first match; label names must differ for findChild to find the
    // right label.
    static const QList<TSetUpSection> sections = {
        {u"E-mail account"_s, u"htmEMail"_s, u"EMailGegevens"_s,
         u"Vul de %1 in waarmee het postkantoor de rapporten van de groepen verstuurt."_s,
         u"gegevens van het e-mailaccount"_s, openModal<TSetMailForm>},
        {u"Letters"_s, u"htmLetters"_s, u"WelkeLetters"_s, u"Bepaal welke %1 samen één klank vormen."_s,
         u"letters"_s, openModal<TBrFonemsForm>},
        {u"Lettergrepen"_s, u"htmSyllables"_s, u"LetterGrepen"_s,
         u"Bepaal welke woorden een eigen %1 hebben."_s, u"lettergreepverdeling"_s, openModal<TBrSyllablesForm>},
        {u"Spellingsregels"_s, u"htmRules"_s, u"spellingsregels"_s,
         u"Schrijf de reacties op fouten tegen de %1 en op andere spelfouten."_s, u"spellingsregels"_s,
         openModal<TEdFeedbackForm>},
        {u"Huiswerk stations"_s, u"htmStations"_s, u"stations"_s,
         u"Geef de %1 op waar het programma naast de usb-sticks die het zelf vindt huiswerk mag zetten."_s,
         u"huiswerk stations"_s, openModal<TedStationsForm>},
    };
    return sections;
}

TSetUpForm::TSetUpForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"SetUpForm"_s);
    setWindowTitle(u"Instellingen Lexvane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleCell(u"Instellingen"_s, this));

    auto *grid = new QGridLayout;
    int row = 0;
    for (const TSetUpSection &section : SetUpSections()) {
        auto *picture = new QLabel(this);
        picture->setPixmap(sectionIcon(row).pixmap(32, 32));
        // Caption and link text are escaped because they land inside rich text; the sentence and
        // anchor are inserted as they are, so their markup counts.
        auto *caption = new QLabel(u"<b>%1</b>"_s.arg(section.caption.toHtmlEscaped()), this);
        auto *label = new lx::ui::THTMLabel(this);
        label->setObjectName(section.labelName);
        // Example: the "Letters" entry yields "Bepaal welke <a href="WelkeLetters">letters</a>
        // samen één klank vormen.".
        label->setHtml(section.sentence.arg(
            u"<a href=\"%1\">%2</a>"_s.arg(section.anchor, section.linkText.toHtmlEscaped())));
        // Any anchor of a section's label opens that section's form.
        connect(label, &lx::ui::THTMLabel::anchorClicked, this,
                [this, anchor = section.anchor] { OpenSection(anchor); });
        // Each section takes two grid rows: the icon spans both in column 0, the caption sits
        // above the label in column 1. The third section, row 2, fills grid rows 4 and 5.
        grid->addWidget(picture, 2 * row, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(caption, 2 * row, 1);
        grid->addWidget(label, 2 * row + 1, 1);
        ++row;
    }
    // Only the text column takes the spare width, so the icons stay narrow.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btClose = new QPushButton(u"Afsluiten"_s, this);
    btClose->setObjectName(u"btClose"_s);
    // Closing stores nothing here; each section's form stores its own changes.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    resize(520, 360);
}

// Returns nullptr for an anchor that no section has.
lx::ui::THTMLabel *TSetUpForm::SectionLabel(const QString &anchor) const
{
    for (const TSetUpSection &section : SetUpSections()) {
        if (section.anchor == anchor)
            return findChild<lx::ui::THTMLabel *>(section.labelName);
    }
    return nullptr;
}

void TSetUpForm::OpenSection(const QString &anchor)
{
    for (const TSetUpSection &section : SetUpSections()) {
        if (section.anchor == anchor) {
            // Anything the form's constructor or exec throws is thrown inside runGuarded, e.g. the
            // UserError that OpenSyllableTable raises when no table is found.
            lx::ui::runGuarded([&] {
                section.open(this);
                return true;
            });
            // Only the first section with this anchor opens; an unknown anchor does nothing.
            return;
        }
    }
}

} // namespace lx::admin
