/*
 * Builds the worksheet dialog: a list of five sheet kinds on the right and, on the left, a stack
 * of white page panels, one per kind, each holding fixed labels and string grids placed from the
 * tables below. The constructor loads the words into m_sheet before building, because each panel
 * sizes its grids from m_sheet. Choosing a kind makes that sheet in m_sheet and copies its cells
 * into the panel's grids. Printing hands the shown panel to the print page. For each sheet, the
 * list row, the stack index, the pnSheet index and the kind number are the same.
 */
#include "foundation/sheets/brsheets.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/print/printpage.h"
#include "platform/print/printers.h"
#include "platform/text/inifile.h"
#include "platform/ui/bevel.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/stringgrid.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::sheets::TWorksheet;

namespace {

// Indexed by sheet kind, 0 to 4. The order must match Explanations, wordGridName and the stacked
// pages.
const QStringList &KindNames()
{
    static const QStringList names = {
        u"Letters door elkaar "_s,
        u"Lettergrepen door elkaar"_s,
        u"Letters aan elkaar vast en letters zoeken"_s,
        u"Woordzoeker en roosters"_s,
        u"Woordsommen en coderoosters"_s,
    };
    return names;
}

const QStringList &Explanations()
{
    static const QStringList texts = {
        u"Dit werkblad is bruikbaar bij iedere woordenlijst."_s,
        u"Dit werkblad kunt u gebruiken bij woordenlijsten met woorden van drie of meer lettergrepen."_s,
        u"Dit werkblad is bruikbaar bij iedere woordenlijst. Vooral voorwoorden met één lettergreep."_s,
        u"Dit werkblad past goed bij woordenlijsten met één- of twee lettergrepen."_s,
        u"Dit werkblad is alleen voor woorden met meer lettergrepen."_s,
    };
    return texts;
}

// The size of each page panel; the labels and grids below are placed in these coordinates.
constexpr int SheetWidth = 315;
constexpr int SheetHeight = 445;
constexpr int SheetRightMargin = 299;  // the last pixel of the lines at the top and bottom

// Picks a label's font in BuildSheetPanel; Header and Instruction both get Tahoma 8.
enum TextStyle { Instruction, Hint, SmallInstruction, Header };

struct SheetLabel
{
    // The sheet kind whose panel gets this label; the panels of other kinds skip it.
    int kind;
    QString name;
    QRect bounds;
    TextStyle style;
    QString text;
};

const QList<SheetLabel> &SheetLabels()
{
    // Fixed texts of the pages, by kind. A kind with two parts has an instruction and hint above
    // each, for example kind 4 at y 120 and at y 327.
    static const QList<SheetLabel> labels = {
        {0, u"Label4"_s, {15, 120, 264, 11}, Instruction,
         u"De letters staan door elkaar. Kan jij de woorden weer goed maken?"_s},
        {0, u"Label25"_s, {15, 132, 247, 8}, Hint,
         u"Zet de letters in de goede volgorde. Kijk naar de woorden bovenaan de bladzijde."_s},
        {1, u"Label2"_s, {15, 120, 282, 16}, SmallInstruction,
         u"De lettergrepen zijn door elkaar geraakt. Kan jij de woorden weer goed maken?"_s},
        {1, u"Label26"_s, {15, 132, 266, 13}, Hint,
         u"Zet de lettergrepen in de goede volgorde en schrijf ze op. Kijk naar de woorden bovenaan de bladzijde."_s},
        {2, u"Label9"_s, {15, 120, 264, 18}, Instruction, u"De letters zitten aan elkaar vast. Maak jij ze los?"_s},
        {2, u"Label10"_s, {15, 261, 264, 19}, Instruction,
         u"Sommige letters zijn zoek. Maak jij de woorden weer goed?"_s},
        {3, u"Label11"_s, {15, 120, 258, 16}, Instruction, u"Ik heb de woorden verstopt. Kan jij ze vinden?"_s},
        {3, u"Label21"_s, {15, 130, 150, 5}, Hint,
         u"Je vindt de woorden van boven naar beneden en van links naar rechts."_s},
        {3, u"Label15"_s, {15, 318, 255, 11}, Instruction,
         u"Ik heb een woord in het rooster opgevouwen. Kan jij het vinden?"_s},
        {3, u"Label18"_s, {15, 329, 258, 8}, Hint,
         u"In ieder rooster zit een woord verborgen. Ga van vakje naar vakje. Zoek in alle richtingen, dus ook schuin."_s},
        {4, u"Label12"_s, {12, 120, 181, 11}, Instruction, u"Kan jij deze sommen maken?"_s},
        {4, u"Label22"_s, {12, 131, 124, 9}, Hint, u"Zoek de lettergrepen bij de getallen en schrijf ze op."_s},
        {4, u"Label24"_s, {12, 327, 181, 10}, Instruction, u"Breek de code."_s},
        {4, u"Label23"_s, {12, 340, 107, 9}, Hint, u"Zoek de letters in de codetabel en schrijf ze op."_s},
    };
    return labels;
}

struct SheetGrid
{
    QString name;
    QRect bounds;
    int columnWidth;  // 0: the grid's width
    int rowHeight;
    bool border;
    int fontPixels;
};

// The grids of each kind after its word grid; sizes in columns and rows come from the sheet.
const QList<SheetGrid> &SheetGrids()
{
    // Only the grids whose names TWorksheet::GridNames lists for a kind are built on that kind's
    // panel. Column and row counts are not stored here; they come from m_sheet.
    static const QList<SheetGrid> grids = {
        {u"sgNumbers1"_s, {15, 143, 13, 270}, 0, 12, false, 8},
        {u"sgInLetters"_s, {33, 143, 119, 277}, 0, 12, false, 8},
        {u"sgFillIn1"_s, {162, 143, 119, 268}, 0, 12, false, 8},
        {u"sgNumbers2"_s, {15, 143, 13, 263}, 0, 12, false, 8},
        {u"sgInSyllables"_s, {34, 143, 143, 262}, 0, 12, false, 8},
        {u"sgFillIn2"_s, {163, 143, 260, 263}, 0, 12, false, 8},
        {u"sgWoordenAanElkaar"_s, {15, 134, 138, 126}, 0, 12, false, 8},
        {u"sgFillIn3"_s, {163, 134, 115, 126}, 0, 12, false, 8},
        {u"sgLettersWeg"_s, {15, 275, 130, 141}, 0, 12, false, 8},
        {u"sgFillIn4"_s, {163, 275, 115, 141}, 0, 12, false, 8},
        {u"sgZoeker"_s, {15, 143, 132, 132}, 12, 12, true, 8},
        {u"sgWordsUsed"_s, {163, 142, 78, 175}, 0, 7, false, 7},
        {u"sgZoekRooster1"_s, {15, 345, 56, 56}, 10, 10, true, 8},
        {u"sgZoekRooster2"_s, {79, 345, 56, 56}, 10, 10, true, 8},
        {u"sgZoekRooster3"_s, {142, 345, 56, 56}, 10, 10, true, 8},
        {u"sgZoekRooster4"_s, {207, 345, 56, 56}, 10, 10, true, 8},
        {u"sgLosseLettergrepen"_s, {12, 140, 90, 189}, 45, 12, false, 8},
        {u"sgSommen"_s, {127, 140, 75, 189}, 0, 12, false, 8},
        {u"sgFillIn5"_s, {208, 140, 75, 189}, 0, 12, false, 8},
        {u"sgCodeTabelCijfers"_s, {23, 354, 69, 8}, 10, 12, false, 8},
        {u"sgCodeTabelLetters"_s, {13, 364, 9, 61}, 12, 10, false, 8},
        {u"sgCodeTabel"_s, {22, 363, 68, 56}, 10, 10, true, 7},
        {u"sgCodes"_s, {104, 358, 112, 59}, 0, 8, false, 7},
        {u"sgFillIn6"_s, {220, 358, 60, 59}, 0, 8, false, 8},
    };
    return grids;
}

// The word grid sgList n of sheet k.
QString wordGridName(int kind)
{
    // kind must be 0 to 4; kind 2 gives "sgList8".
    static const int numbers[] = {3, 7, 8, 9, 10};
    return u"sgList%1"_s.arg(numbers[kind]);
}

QFont pixelFont(const QString &family, int pixels, bool italic = false)
{
    QFont font(family);
    // Where Tahoma is missing, the sheet's texts keep a width near Tahoma's: the layout is made
    // for it, and a wider stand-in would wrap an instruction out of its label.
    if (family == u"Tahoma"_s)
        font.setFamilies({family, u"Liberation Sans"_s, u"Arial"_s});
    // Pixel sizes keep the page layout the same whatever the screen's dots per inch.
    font.setPixelSize(pixels);
    font.setItalic(italic);
    return font;
}

QLabel *sheetLabel(QWidget *sheet, const QString &name, const QRect &bounds, const QFont &font,
                   const QString &text = {})
{
    auto *label = new QLabel(text, sheet);
    label->setObjectName(name);
    label->setGeometry(bounds);
    label->setFont(font);
    label->setWordWrap(true);
    // Plain text, so a "<" in a text is never taken as markup.
    label->setTextFormat(Qt::PlainText);
    // Top-left alignment, so wrapped lines grow downward inside the label's fixed box.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

lx::ui::TStringGrid *sheetGrid(QWidget *sheet, const QString &name, const QRect &bounds, int columns, int rows,
                               int columnWidth, int rowHeight, bool border, int fontPixels)
{
    auto *grid = new lx::ui::TStringGrid(sheet);
    grid->setObjectName(name);
    // border turns on both the frame and the cell lines; the word search, the search grids and the
    // code table use it.
    grid->SetBorder(border);
    grid->setShowGrid(border);
    grid->setFont(pixelFont(u"Arial"_s, fontPixels));
    // No elision, so a word wider than its cell is clipped rather than shortened with an ellipsis.
    grid->setTextElideMode(Qt::ElideNone);
    grid->setGeometry(bounds);
    // A columnWidth of 0 gives one column as wide as the grid: sgFillIn1, 119 pixels wide, gets a
    // single column of 119.
    grid->SetGrid(columns, rows, columnWidth > 0 ? columnWidth : bounds.width(), rowHeight);
    // White cells, to match the white page panel.
    grid->setStyleSheet(u"QTableWidget { background: white; }"_s);
    return grid;
}

} // namespace

TBrSheetsForm::TBrSheetsForm(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(u"BrSheetsForm"_s);
    setWindowTitle(u"Werkbladen"_s);
    // CustomizeWindowHint with only the title hint drops the title bar's buttons, so the dialog is
    // closed with CloseButton.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(654, 500);
    // Busy cursor while the words are read and the panels are built.
    lx::ui::Hourglass hourglass;
    // Must come before BuildControls, because BuildSheetPanel asks m_sheet for each grid's rows
    // and columns.
    m_sheet = TWorksheet(TWorksheet::WordsOfFile(SheetFileName()));
    BuildControls();
}

TBrSheetsForm::~TBrSheetsForm() = default;

QString TBrSheetsForm::SheetFileName()
{
    return XDos::GetTempPathName() + u"/sheet.txt"_s;
}

QString TBrSheetsForm::SchoolName()
{
    // The trimmed name from [school] in lx.ini. An empty name leaves the footer with the title
    // alone.
    return lx::IniFile(XDos::MainDir() + u"/lx.ini"_s).readString(u"school"_s, u"name"_s).trimmed();
}

void TBrSheetsForm::BuildControls()
{
    // Created before the other controls, so every control created after them is stacked above the
    // cells' rounded frames.
    WordBankCell2 = new lx::cells::TWordBankCell(this);
    WordBankCell1 = new lx::cells::TWordBankCell(this);
    WordBankCell2->setObjectName(u"WordBankCell2"_s);
    WordBankCell1->setObjectName(u"WordBankCell1"_s);
    WordBankCell2->setGeometry(6, 9, 330, 478);
    WordBankCell1->setGeometry(345, 9, 299, 213);
    for (lx::cells::TWordBankCell *cell : {WordBankCell2, WordBankCell1}) {
        cell->SetTextVisible(false);
        cell->SetRoundedCorners(true);
        cell->SetRoundCornerWidth(8);
        cell->SetRoundCornerHeight(8);
    }

    Label3 = new QLabel(u"Type werkblad:"_s, this);
    Label3->setObjectName(u"Label3"_s);
    Label3->setGeometry(357, 18, 276, 18);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label1 = new QLabel(u"&Werkbladen:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(357, 42, 276, 16);
    lbSheets = new QListWidget(this);
    lbSheets->setObjectName(u"lbSheets"_s);
    lbSheets->setGeometry(357, 60, 276, 150);
    // The rows follow KindNames, so the current row is the sheet kind.
    lbSheets->addItems(KindNames());
    // Gives the "&W" shortcut of Label1 its focus target.
    Label1->setBuddy(lbSheets);

    GroupBox2 = new QGroupBox(u"Toelichting"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    GroupBox2->setGeometry(345, 232, 299, 150);
    // A white fill needs both auto-fill and the palette's Window colour.
    GroupBox2->setAutoFillBackground(true);
    QPalette white = GroupBox2->palette();
    white.setColor(QPalette::Window, Qt::white);
    GroupBox2->setPalette(white);
    lbToelichting = new QLabel(GroupBox2);
    lbToelichting->setObjectName(u"lbToelichting"_s);
    lbToelichting->setGeometry(10, 24, 279, 116);
    lbToelichting->setWordWrap(true);
    lbToelichting->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    NotebookSheets = new QStackedWidget(this);
    NotebookSheets->setObjectName(u"NotebookSheets"_s);
    NotebookSheets->setGeometry(19, 25, SheetWidth, SheetHeight);
    // Panels are added in kind order, so the stack index and the kind are the same.
    for (int kind = 0; kind < lx::sheets::SheetKindCount; ++kind)
        BuildSheetPanel(kind);
    // The kind shown first. showEvent selects its row and makes that sheet.
    NotebookSheets->setCurrentIndex(lx::sheets::skRunTogether);

    PrintButton = new QPushButton(u"Af&drukken"_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    PrintButton->setGeometry(446, 460, 96, 28);
    CloseButton = new QPushButton(u"&Afsluiten"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    CloseButton->setGeometry(548, 460, 96, 28);
    connect(PrintButton, &QPushButton::clicked, this, &TBrSheetsForm::PrintButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    PrintPage = new lx::printing::TPrintPage(this);
    PrintPage->PrintTags = 0;
    // Connected last, so no sheet is made while the list and stack are being built; the first
    // sheet is made in showEvent.
    connect(lbSheets, &QListWidget::currentRowChanged, this, &TBrSheetsForm::KindChosen);
}

void TBrSheetsForm::BuildSheetPanel(int kind)
{
    auto *page = new QWidget;
    NotebookSheets->addWidget(page);
    auto *panel = new QFrame(page);
    panel->setObjectName(u"pnSheet%1"_s.arg(kind + 1));
    panel->setGeometry(0, 0, SheetWidth, SheetHeight);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    // pnSheet grows in kind order, so pnSheet.at(kind) is this panel; PrintButtonClick relies on
    // that.
    pnSheet << panel;

    const QFont small = pixelFont(u"Tahoma"_s, 5);
    QLabel *header = sheetLabel(panel, u"lbHeader%1"_s.arg(kind + 1), QRect(14, 6, 285, 10), small);
    // The footer gets its text in showEvent; the header gets text only when printing.
    header->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QLabel *footer = sheetLabel(panel, u"lbFooter%1"_s.arg(kind + 1), QRect(12, 427, 285, 10), small);
    footer->setAlignment(Qt::AlignRight | Qt::AlignTop);
    HeaderLabels << header;
    FooterLabels << footer;
    auto *top = new lx::ui::TBevel(panel, lx::ui::TBevel::bsTopLine);
    top->setObjectName(u"bvTop%1"_s.arg(kind + 1));
    top->setGeometry(12, 17, 288, 4);
    auto *bottom = new lx::ui::TBevel(panel, lx::ui::TBevel::bsBottomLine);
    bottom->setObjectName(u"bvBottom%1"_s.arg(kind + 1));
    bottom->setGeometry(12, 416, 288, 4);

    // The word list at the top of every panel: 4 columns of 65 pixels by 5 rows of 12, sized here
    // rather than from m_sheet.
    sheetGrid(panel, wordGridName(kind), QRect(15, 37, 274, 71), 4, 5, 65, 12, false, 8);

    for (const SheetLabel &label : SheetLabels()) {
        if (label.kind != kind)
            continue;
        // Hint is Arial 5 italic, SmallInstruction is Tahoma 7, and Instruction or Header is
        // Tahoma 8.
        const QFont font = label.style == Hint                ? pixelFont(u"Arial"_s, 5, true)
                           : label.style == SmallInstruction ? pixelFont(u"Tahoma"_s, 7)
                                                             : pixelFont(u"Tahoma"_s, 8);
        sheetLabel(panel, label.name, label.bounds, font, label.text);
    }
    const QStringList names = TWorksheet::GridNames(kind);
    for (const SheetGrid &grid : SheetGrids()) {
        if (!names.contains(grid.name))
            continue;
        // Looked up before building, so the grid gets the columns and rows that the sheet will
        // fill.
        const lx::sheets::TSheetGrid &cells = m_sheet.Grid(grid.name);
        // A grid ends where the lines at the top and bottom end, never past the page's edge.
        QRect bounds = grid.bounds;
        // A right edge past SheetRightMargin is pulled back to it. sgFillIn2 starts at 163 with
        // width 260; its right edge of 422 becomes 299, which leaves 137 pixels, and its column
        // width of 0 then uses those 137.
        bounds.setRight(std::min(bounds.right(), SheetRightMargin));
        sheetGrid(panel, grid.name, bounds, cells.Columns(), cells.Rows(), grid.columnWidth, grid.rowHeight,
                  grid.border, grid.fontPixels);
    }
}

void TBrSheetsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show fills the footers and makes a sheet; showing the dialog again keeps the
    // sheet as it was made.
    if (m_opened)
        return;
    m_opened = true;
    const QString school = SchoolName();
    // Title and school joined; either may be missing.
    QString footer = SheetTitle;
    if (!school.isEmpty())
        footer = footer.isEmpty() ? school : footer + u" - "_s + school;
    for (QLabel *label : std::as_const(FooterLabels))
        label->setText(footer);
    const int kind = NotebookSheets->currentIndex();
    // setCurrentRow emits currentRowChanged only when the row changes, so when the row already
    // matches, the sheet is made by a direct call.
    if (lbSheets->currentRow() == kind)
        KindChosen(kind);
    else
        lbSheets->setCurrentRow(kind);
}

void TBrSheetsForm::KindChosen(int kind)
{
    // -1 comes when the list has no current row; it and any other out-of-range row are ignored.
    if (kind < 0 || kind >= lx::sheets::SheetKindCount)
        return;
    NotebookSheets->setCurrentIndex(kind);
    lbToelichting->setText(Explanations().at(kind));
    // A new sheet is made on every change of kind, not only on the first.
    MakeSheet(kind);
}

lx::ui::TStringGrid *TBrSheetsForm::GridNamed(const QString &name) const
{
    // Searches all panels by object name, so each grid name must be unique within the dialog.
    return findChild<lx::ui::TStringGrid *>(name);
}

void TBrSheetsForm::MakeSheet(int kind)
{
    // Make fills m_sheet's grids for the kind before ShowSheet copies them.
    m_sheet.Make(kind);
    ShowSheet(kind);
}

void TBrSheetsForm::ShowSheet(int kind)
{
    for (const QString &name : TWorksheet::GridNames(kind)) {
        lx::ui::TStringGrid *grid = GridNamed(name);
        // A listed name with no widget was not built on the panel and is skipped.
        if (!grid)
            continue;
        const lx::sheets::TSheetGrid &cells = m_sheet.Grid(name);
        // Cleared first, so cells that are empty in the new sheet do not keep text from the
        // previous one.
        grid->ClearCells();
        for (int row = 0; row < cells.Rows(); ++row) {
            for (int column = 0; column < cells.Columns(); ++column) {
                const QString text = cells.Cell(column, row);
                if (!text.isEmpty())
                    grid->SetCells(column, row, text);
            }
        }
    }
}

void TBrSheetsForm::PrintButtonClick()
{
    // Cancelling the printer choice leaves the headers and Printed unchanged.
    if (!lx::print::printers().choosePrinter(this))
        return;
    // Sets the header on every panel, not only on the printed one, and the text stays after
    // printing.
    for (QLabel *label : std::as_const(HeaderLabels))
        label->setText(u"Werkblad Lexvane 3"_s);
    // The shown panel, found by the stack index, which is also its pnSheet index.
    PrintPage->Panel = pnSheet.at(NotebookSheets->currentIndex());
    // Only a page that reached the printer counts as printed.
    Printed = PrintPage->Print() || Printed;
}
