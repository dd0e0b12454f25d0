/*
 * Edits three letter-group lists kept as text files in the main directory, one tab with a
 * one-column grid each. On open each file is read into its grid, and both the file's lines and the
 * grid's lines are remembered in m_shown. OK checks every list before writing any: the length
 * limit, then encodability in code page 1252, then whether another user has changed a list this
 * user has also edited since it was shown; any failure writes nothing. Only lists changed here are
 * written, each read back and remembered again; then the letter-group strings are reloaded and the
 * dialog closes.
 */
#include "admin/settings/brfonems.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "platform/desktop/launch.h"
#include "platform/text/cp1252.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// Pairs a file with a member pointer to its grid, so loops reach the right grid by index; kLists
// index i is also tab i, since the tabs are added in this order.
struct ListFile
{
    const char16_t *fileName;
    QTableWidget *TBrFonemsForm::*grid;
};

// The order in which OK writes them.
constexpr ListFile kLists[] = {{u"vowels.fon", &TBrFonemsForm::sgVowels},
                               {u"consonan.fon", &TBrFonemsForm::sgConsonants},
                               {u"userdef.fon", &TBrFonemsForm::sgUser}};

// The length of the list as the program reads it: a blank, then every group and a blank.
int readLength(const QStringList &groups)
{
    // The leading blank, then each group and its blank: groups "aa", "ei" and "ij" give 1 + 3 + 3
    // + 3 = 10, and no groups give 1.
    int length = 1;
    for (const QString &group : groups)
        length += int(group.size()) + 1;
    return length;
}

QString listPath(const char16_t *fileName)
{
    return XDos::MainDir() + u'/' + QString::fromUtf16(fileName);
}

} // namespace

TBrFonemsForm::TBrFonemsForm(QWidget *parent)
    : QDialog(parent)
{
    // Covers the reading of the three files below.
    lx::ui::Hourglass hourglass;
    setObjectName(u"BrFonemsForm"_s);
    setWindowTitle(u"Letters"_s);
    auto *layout = new QVBoxLayout(this);
    pcLists = new QTabWidget(this);
    pcLists->setObjectName(u"pcLists"_s);
    pcLists->setStyleSheet(u"QTabBar::tab { padding-left: 14px; padding-top: 6px; padding-right: 14px; }"_s);
    layout->addWidget(pcLists);
    sgVowels = AddList(u"sgVowels"_s, u"Klinkers"_s);
    sgConsonants = AddList(u"sgConsonants"_s, u"Medeklinkers"_s);
    sgUser = AddList(u"sgUser"_s, u"Gebruiker"_s);
    // After all grids exist, since ShowStored reaches them through kLists.
    for (int i = 0; i < 3; ++i)
        ShowStored(i);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btOK->setDefault(true);
    btHelp = new QPushButton(u"&Help"_s, this);
    btHelp->setObjectName(u"btHelp"_s);
    btHelp->setAutoDefault(false);
    btCancel = new QPushButton(u"Annuleren"_s, this);
    btCancel->setObjectName(u"btCancel"_s);
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btHelp);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &TBrFonemsForm::OkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    resize(320, 520);
}

QTableWidget *TBrFonemsForm::AddList(const QString &name, const QString &caption)
{
    auto *grid = new QTableWidget(GridRows, 1, this);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Any interaction with a cell starts editing it.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    pcLists->addTab(grid, caption);
    return grid;
}

// Fills the list's grid from its file as it is stored now.
void TBrFonemsForm::ShowStored(int list)
{
    QStringList lines;
    const QString path = listPath(kLists[list].fileName);
    // A missing file leaves the grid blank.
    if (XDos::IsFile(path))
        lx::cp1252::readLines(path, lines);
    QTableWidget *grid = this->*kLists[list].grid;
    grid->clearContents();
    // At least GridRows rows, more when the file is longer, so every line gets a row.
    grid->setRowCount(int(qMax<qsizetype>(GridRows, lines.size())));
    for (int row = 0; row < lines.size(); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(lines[row]));
    // The grid's lines are taken back out of the grid, so a blank line in the file will not later
    // look like an edit here.
    m_shown[list] = {lines, GridLines(*grid)};
}

// The captions of the lists she changed whose file another teacher has changed since it was shown;
// those show as they are stored now.
QStringList TBrFonemsForm::ChangedElsewhere()
{
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        // Lists not edited here are skipped; another user's change to them is not a conflict.
        if (!m_shown[i].ChangedHere(GridLines(*(this->*kLists[i].grid))))
            continue;
        QStringList now;
        const QString path = listPath(kLists[i].fileName);
        if (XDos::IsFile(path))
            lx::cp1252::readLines(path, now);
        // The file as stored now is compared with what was read when the list was shown.
        if (!m_shown[i].ChangedElsewhere(now))
            continue;
        captions << pcLists->tabText(i);
        // This user's edit of that list is replaced by the stored list.
        ShowStored(i);
    }
    return captions;
}

QStringList TBrFonemsForm::GridLines(const QTableWidget &grid)
{
    QStringList lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QTableWidgetItem *cell = grid.item(row, 0);
        // Empty cells are skipped anywhere, so a blank row between groups closes up; the order is
        // kept.
        if (cell && !cell->text().isEmpty())
            lines << cell->text();
    }
    return lines;
}

void TBrFonemsForm::OkClick()
{
    lx::ui::Hourglass hourglass;
    // A group the file cannot hold would come back as "?": refuse before anything is written.
    for (int i = 0; i < 3; ++i) {
        const QStringList groups = GridLines(*(this->*kLists[i].grid));
        // The program reads only the start of a longer list: refuse rather than lose groups.
        if (readLength(groups) > Fonems::MaxListLength) {
            lx::ui::error(u"De lijst %1 is te lang: samen met een spatie tussen de lettergroepen mag hij hoogstens "
                          "%2 tekens hebben en nu zijn het er %3. Haal lettergroepen weg; er is niets opgeslagen."_s
                              .arg(pcLists->tabText(i))
                              .arg(Fonems::MaxListLength)
                              .arg(readLength(groups)),
                          this);
            return;
        }
    }
    // Every list is checked, unchanged ones too, before anything is written.
    for (const ListFile &list : kLists) {
        for (const QString &line : GridLines(*(this->*list.grid))) {
            if (!lx::cp1252::canEncode(line)) {
                lx::ui::error(u"De lettergroep \"%1\" bevat een teken dat ik niet in %2 kan opslaan. "
                              "Er is niets opgeslagen."_s.arg(line, QString::fromUtf16(list.fileName)),
                              this);
                return;
            }
        }
    }
    // Only after both checks, because this reloads the conflicting lists and so discards the
    // user's edits to them.
    const QStringList elsewhere = ChangedElsewhere();
    if (!elsewhere.isEmpty()) {
        lx::ui::information(u"Een andere gebruiker heeft de lijst %1 intussen gewijzigd; u ziet ze zoals ze nu is "
                            u"opgeslagen. Typ uw wijziging opnieuw. Er is niets opgeslagen."_s
                                .arg(elsewhere.join(u" en "_s)),
                            this);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const QStringList groups = GridLines(*(this->*kLists[i].grid));
        if (!m_shown[i].ChangedHere(groups))
            continue; // unchanged here: what is stored stays, another teacher's change too
        QString problem;
        if (!lx::cp1252::writeLines(listPath(kLists[i].fileName), groups, &problem)) {
            lx::ui::error(problem, this); // the writer's message names the file
            return;
        }
        QStringList written;
        // Read back so m_shown holds what the file now holds; if a later list fails to write, a
        // second OK does not take this write for another user's change.
        lx::cp1252::readLines(listPath(kLists[i].fileName), written);
        m_shown[i] = {written, groups};
    }
    // Reloaded so the program goes on with the lists just written.
    Fonems::ReadFonemStrings(XDos::MainDir());
    accept();
}

} // namespace lx::admin
