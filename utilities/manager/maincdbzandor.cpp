/*
 * The main window of the central pupil register: groups (pmaps) and their pupils are edited
 * through data-aware controls on four pages chosen by a column of tab cells. OpenTables opens
 * pmaps on two cursors, one driving the grids and one feeding the group combo, pupils as detail of
 * the current group by PupilMapNo, and the log as read-only detail of the current pupil, opened
 * when its page is first shown. Before anything moves a cursor, pending edits go through
 * PostPending; deletes and reorders that touch several rows run in one transaction. Options are
 * read at the start and written in FormDestroy only if they were read.
 */
#include "utilities/manager/maincdbzandor.h"

#include "utilities/manager/aboutform.h"
#include "utilities/manager/dbcontrols.h"
#include "utilities/manager/selectimport.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/central/centralregister.h"
#include "foundation/central/zandorcfg.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/startup.h"
#include "foundation/settings/teachergate.h"
#include "platform/db/transaction.h"
#include "platform/db/wholedelete.h"
#include "platform/desktop/launch.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableView>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;
using lx::db::TDataSetState;
using lx::db::TTable;

namespace Zandor {

namespace {

constexpr lx::ui::TColor PageColor = 14548957;
constexpr lx::ui::TColor White = 0x00FFFFFF;
// The edit of page "Meer" shows this many bullets for a password that is set.
const QString PasswordMask = u"********"_s;

// Insert counts as editing too, so a new row is posted or cancelled like a changed one.
bool editing(const TTable &t)
{
    return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

QLabel *label(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// The words of a caption for the field of its control: a store that is refused names the
// values it could not store as the page names them.
void nameField(TTable &table, const QString &field, const QString &captionText)
{
    // The accelerator "&" and the colon go: "&Naam groep:" becomes "Naam groep".
    table.FieldByName(field).SetDisplayLabel(QString(captionText).remove(u'&').remove(u':').trimmed());
}

// A caption with its "&" key for the control it names, and the words for that control's field.
QLabel *caption(const QString &text, QWidget *buddy, TTable &table, const QString &field)
{
    // The buddy's parent, so caption and control sit on the same page.
    auto *l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    nameField(table, field, text);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLabel *linkLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// The logo of the header: a drawn register card, clickable.
class Logo : public QLabel
{
public:
    explicit Logo(QWidget *parent)
        : QLabel(parent)
    {
        QPixmap pixmap(36, 36);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 128, 128));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(2, 4, 32, 28, 4, 4);
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawRect(8, 10 + i * 7, 20, 3);
        p.end();
        setPixmap(pixmap);
        setCursor(Qt::PointingHandCursor);
    }
    // Empty unless set; BuildForm points it at Image1Click.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (clicked)
            clicked();
    }
};

// A link label that reports clicks.
class ClickLabel : public QObject
{
public:
    // Parented to the label, so it is deleted with the label and the bare new in the page builders
    // needs no other owner.
    ClickLabel(QLabel *label, std::function<void()> onClick)
        : QObject(label)
        , m_onClick(std::move(onClick))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Releases are swallowed so the label does nothing of its own with them; every other event
        // passes on.
        if (event->type() == QEvent::MouseButtonRelease) {
            lx::ui::runGuarded([this] {
                m_onClick();
                return true;
            });
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};

// Waits while still handling events, so every step of SlidePanel is painted before the next one.
void waitProcessing(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

} // namespace

// CustomizeWindowHint with only title, system menu and close: the window has no minimise or
// maximise button.
TMainCDBZANDOR::TMainCDBZANDOR(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowCloseButtonHint)
{
    setObjectName(u"MainCDBZANDOR"_s);
    setWindowTitle(u"Centrale Leerlingendatabase Zandor Software"_s);
    // main owns the window through a unique_ptr, so Qt must not delete it on close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FormCreate();
}

TMainCDBZANDOR::~TMainCDBZANDOR()
{
    // FormDestroy may already have run; its m_destroyed flag makes this call do nothing then.
    FormDestroy();
}

void TMainCDBZANDOR::FormCreate()
{
    NewPupilsEntered = false;
    // The manager's folder is the central register's own: its tables are in data/ beside it.
    SetUpDatabases(XDos::MainDir(), lx::db::TSession::Default());
    // A failed open is reported by RunPart as false; BuildForm still runs and then shows only an
    // empty frame.
    const bool opened = Startup::RunPart([this] { OpenTables(); });
    BuildForm();
    // Without tables the options are not read, so m_optionsRead stays false and FormDestroy writes
    // nothing back.
    if (!opened) {
        centralWidget()->setEnabled(false);
        return;
    }
    ReadOptions(ZandorCFG, XDos::MainDir());
    // The panels take their saved size at once, without sliding.
    ShowPanelState(Panel3, lbDetailsGroups, ZandorCFG.ExtraGroupOptions);
    ShowPanelState(Panel4, lbDetailsPupils, ZandorCFG.ExtraPupilOptions);
    ReadPupilOptions();
    m_optionsRead = true;
    ShowPage(0);
    // No table signal has fired yet, so the delete buttons are set for the starting rows by hand.
    dsPupilMapsDataChange();
    dsPupilsDataChange();
}

void TMainCDBZANDOR::OpenTables()
{
    // pmaps is opened on two cursors: m_pupilMaps drives the grids and the pupils detail,
    // m_pupilMaps2 only lists the groups for dbcbGroup, so browsing that list never moves the
    // current group.
    m_pupilMaps = std::make_unique<TTable>(Aliases::Central, u"pmaps"_s);
    m_pupilMaps->SetIndexFieldNames(u"OrderNo"_s);
    m_pupilMaps2 = std::make_unique<TTable>(Aliases::Central, u"pmaps"_s);
    m_pupilMaps2->SetIndexFieldNames(u"OrderNo"_s);
    m_pupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
    // Pupils are sorted by first name inside their group, with PupilNo deciding between equal
    // first names.
    m_pupils->SetIndexFieldNames(u"PupilMapNo;FirstName;PupilNo"_s);
    // The master link shows only the current group's pupils; RecordCount and IsEmpty on tbPupils
    // are about that group alone.
    m_pupils->SetMasterSource(m_pupilMaps.get());
    m_pupils->SetMasterFields(u"PupilMapNo"_s);
    // FullName is shown by the pupil grids and named in the delete warning.
    AddFullNameField(*m_pupils);
    m_log = std::make_unique<TTable>(Aliases::Central, u"log.dat"_s);
    // The log follows the current pupil and is never written here.
    m_log->SetReadOnly(true);
    m_log->SetIndexFieldNames(u"PupilNo"_s);
    m_log->SetMasterSource(m_pupils.get());
    m_log->SetMasterFields(u"PupilNo"_s);
    // Messages name the tables as the tabs head them.
    m_pupilMaps->SetCaption(u"Groepen"_s);
    m_pupilMaps2->SetCaption(u"Groepen"_s);
    m_pupils->SetCaption(u"Leerlingen"_s);
    tbPupilMaps = m_pupilMaps.get();
    tbPupilMaps2 = m_pupilMaps2.get();
    tbPupils = m_pupils.get();
    tbLog = m_log.get();

    // The handlers are hooked up before Open, so they are there for every new row and delete.
    tbPupilMaps->OnNewRecord = [this](TTable &t) { tbPupilMapsNewRecord(t); };
    tbPupilMaps->BeforeDelete = [this](TTable &t) { tbPupilMapsBeforeDelete(t); };
    tbPupils->OnNewRecord = [this](TTable &t) { tbPupilsNewRecord(t); };
    tbPupils->BeforeDelete = [this](TTable &t) { tbPupilsBeforeDelete(t); };
    // Posts are durable at once (SaveChanges of the original flushed after every post).
    tbPupilMaps->Open();
    tbPupilMaps2->Open();
    tbPupils->Open();
    // Scrolling to another group shows other pupils, so it sets the pupil delete button and not
    // the group one.
    connect(tbPupilMaps, &TTable::rowsChanged, this, &TMainCDBZANDOR::dsPupilMapsDataChange);
    connect(tbPupilMaps, &TTable::scrolled, this, &TMainCDBZANDOR::dsPupilsDataChange);
    connect(tbPupils, &TTable::rowsChanged, this, &TMainCDBZANDOR::dsPupilsDataChange);
    connect(tbPupils, &TTable::scrolled, this, &TMainCDBZANDOR::dsPupilsDataChange);
}

void TMainCDBZANDOR::BuildForm()
{
    // The page builders need open tables; after a failed open only the bare frame of the same size
    // is made.
    if (!tbPupilMaps || !tbPupilMaps->Active()) {
        // The frame without tables, for a start that cannot open them.
        auto *central = new QWidget(this);
        setCentralWidget(central);
        setFixedSize(640, 525);
        return;
    }
    auto *central = new QWidget(this);
    central->setObjectName(u"ClientArea"_s);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QFrame(central);
    header->setObjectName(u"HeaderPanel"_s);
    header->setFixedHeight(41);
    header->setAutoFillBackground(true);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 2, 6, 2);
    auto *logo = new Logo(header);
    logo->setObjectName(u"Image1"_s);
    logo->clicked = [this] { Image1Click(); };
    auto *title = label(u"Zandor Centrale Leerlingendatabase"_s, header, u"TitleLabel"_s);
    QFont titleFont(u"Verdana"_s);
    titleFont.setPointSize(24);
    titleFont.setBold(true);
    titleFont.setPixelSize(26);
    title->setFont(titleFont);
    title->setStyleSheet(u"color: teal;"_s);
    headerLayout->addWidget(logo);
    headerLayout->addWidget(title, 1);
    outer->addWidget(header);

    auto *middle = new QWidget(central);
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(4, 4, 4, 4);
    middleLayout->setSpacing(0);
    auto *tabs = new QWidget(middle);
    tabs->setObjectName(u"TabColumn"_s);
    // Room for four cells of 41 pixels one below the other.
    tabs->setFixedSize(88, 4 * 41);
    const QStringList tabTexts{u"Groepen"_s, u"Leerlingen"_s, u"Log"_s, u"Meer"_s};
    const QStringList tabNames{u"TabGroups"_s, u"TabPupils"_s, u"WordBankCell3"_s, u"WordBankCell4"_s};
    // Pointers to the members, so the loop stores each cell it makes in its own member.
    TWordBankCell **tabCells[] = {&TabGroups, &TabPupils, &WordBankCell3, &WordBankCell4};
    for (int i = 0; i < 4; ++i) {
        auto *cell = new TWordBankCell(tabs);
        cell->setObjectName(tabNames[i]);
        // The tag is the page index: ShowPage and TabClick hand it to Notebook, so this order must
        // match the order of the pages added below.
        cell->SetTag(i);
        cell->SetCellText(tabTexts[i]);
        cell->setGeometry(0, i * 41, 88, 41);
        cell->SetBackColor(White);
        cell->SetTextAlign(lx::cells::taCenterCenter);
        cell->SetLineColor(0x00808080);
        QFont font(u"Arial"_s);
        font.setPixelSize(13);
        font.setBold(true);
        cell->setFont(font);
        cell->setCursor(Qt::PointingHandCursor);
        cell->OnClick = [this](TWordBankCell *sender) { TabClick(sender); };
        *tabCells[i] = cell;
    }
    middleLayout->addWidget(tabs, 0, Qt::AlignTop);
    Notebook = new QStackedWidget(middle);
    Notebook->setObjectName(u"Notebook"_s);
    Notebook->setAutoFillBackground(true);
    QPalette pal = Notebook->palette();
    pal.setColor(QPalette::Window, lx::ui::toQColor(PageColor));
    Notebook->setPalette(pal);
    // Pages are added in tab order: groups 0, pupils 1, log 2, more 3.
    Notebook->addWidget(BuildGroupsPage());
    Notebook->addWidget(BuildPupilsPage());
    Notebook->addWidget(BuildLogPage());
    Notebook->addWidget(BuildMorePage());
    // Every change of page runs NotebookPageChanged, which reloads the group combo or builds the
    // log grid.
    connect(Notebook, &QStackedWidget::currentChanged, this, &TMainCDBZANDOR::NotebookPageChanged);
    middleLayout->addWidget(Notebook, 1);
    outer->addWidget(middle, 1);

    auto *bottom = new QWidget(central);
    auto *bottomLayout = new QHBoxLayout(bottom);
    auto *help = button(u"btHelp"_s, u"&Help"_s, bottom);
    auto *close = button(u"btClose"_s, u"&Afsluiten"_s, bottom);
    connect(help, &QPushButton::clicked, this, [this] { lx::ui::runGuarded([this] { btHelpClick(); return true; }); });
    connect(close, &QPushButton::clicked, this, [this] { lx::ui::runGuarded([this] { CloseButtonClick(); return true; }); });
    bottomLayout->addStretch();
    bottomLayout->addWidget(help);
    bottomLayout->addWidget(close);
    outer->addWidget(bottom);
    setCentralWidget(central);

    menuBar()->clear();
    QMenu *files = menuBar()->addMenu(u"&Bestanden"_s);
    files->setObjectName(u"Bestanden"_s);
    QAction *info = files->addAction(u"&Info..."_s);
    info->setObjectName(u"Info1"_s);
    // Queued, so the menu has closed before the about dialog opens.
    connect(info, &QAction::triggered, this, [this] { Info1Click(); }, Qt::QueuedConnection);
    files->addSeparator();
    QAction *quit = files->addAction(u"Af&sluiten..."_s);
    quit->setObjectName(u"Afsluiten1"_s);
    connect(quit, &QAction::triggered, this, [this] { Afsluiten1Click(); });

    // The fixed height leaves room for the menu bar above the 525 pixels of the client area; the
    // window is then centred on the primary screen.
    setFixedSize(640, 525 + menuBar()->sizeHint().height());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget *TMainCDBZANDOR::BuildGroupsPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"PageGroups"_s);
    auto *layout = new QHBoxLayout(page);
    auto *grid = new TDBGrid(tbPupilMaps, u"Name"_s, page);
    grid->setObjectName(u"PupilMapsGrid"_s);
    // Before the grid moves to another group, the edit in progress is posted.
    grid->setStoreBeforeMove([this] { PostPending(); });
    grid->setFixedWidth(170);
    layout->addWidget(grid);

    auto *right = new QVBoxLayout;
    auto *name = new TDBEdit(tbPupilMaps, u"Name"_s, page);
    name->setObjectName(u"EditName2"_s);
    right->addWidget(caption(u"&Naam groep:"_s, name, *tbPupilMaps, u"Name"_s));
    right->addWidget(name);

    lbDetailsGroups = linkLabel(u"lbDetailsGroups"_s, page);
    new ClickLabel(lbDetailsGroups, [this] { lbDetailsGroupsClick(); });
    right->addWidget(lbDetailsGroups);
    Panel3 = new QFrame(page);
    Panel3->setObjectName(u"Panel3"_s);
    Panel3->setFrameShape(QFrame::NoFrame);
    auto *details = new QVBoxLayout(Panel3);
    details->setContentsMargins(0, 0, 0, 0);
    auto *heading = label(u"E-mail adres tekstrapport"_s, Panel3);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    details->addWidget(heading);
    auto *hint = label(u"Laat het e-mail adres leeg als u hiervan geen gebruik wilt maken."_s, Panel3);
    hint->setStyleSheet(u"color: grey;"_s);
    hint->setWordWrap(true);
    details->addWidget(hint);
    auto *mail = new TDBEdit(tbPupilMaps, u"EMailAddress"_s, Panel3);
    mail->setObjectName(u"edEMailAddress"_s);
    details->addWidget(caption(u"&E-mailadres:"_s, mail, *tbPupilMaps, u"EMailAddress"_s));
    details->addWidget(mail);
    auto *everyCaption = label(u"&Verstuur iedere:"_s, Panel3);
    details->addWidget(everyCaption);
    auto *every = new QHBoxLayout;
    auto *frequency = new TDBEdit(tbPupilMaps, u"Frequency"_s, Panel3);
    frequency->setObjectName(u"edFrequency"_s);
    // Only whole numbers from 0 to 9999 can be typed.
    frequency->setValidator(new QIntValidator(0, 9999, frequency));
    frequency->setFixedWidth(50);
    QList<int> values;
    for (int v = 1; v <= 10; ++v)
        values << v;
    // The combo stores the values 1 to 10 and shows PeriodTexts for them.
    auto *period = new TDBValueCombo(tbPupilMaps, u"Period"_s, PeriodTexts(), values, Panel3);
    period->setObjectName(u"XDBComboBox1"_s);
    everyCaption->setBuddy(frequency);
    // The caption above the edit and combo names Frequency; Period gets its own word because its
    // combo has no caption.
    nameField(*tbPupilMaps, u"Frequency"_s, everyCaption->text());
    nameField(*tbPupilMaps, u"Period"_s, u"Periode"_s);
    every->addWidget(frequency);
    every->addWidget(period, 1);
    details->addLayout(every);
    right->addWidget(Panel3);
    right->addStretch();

    auto *buttons = new QGridLayout;
    auto *newGroup = button(u"BitBtn1"_s, u"Nieuwe groep"_s, page);
    btDelete = button(u"btDelete"_s, u"Verwijder groep"_s, page);
    auto *down = button(u"btDown"_s, QString(), page);
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    down->setToolTip(u"Groep omlaag"_s);
    auto *up = button(u"btUp"_s, QString(), page);
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    up->setToolTip(u"Groep omhoog"_s);
    auto *import = button(u"BitBtn2"_s, u"Importeren"_s, page);
    buttons->addWidget(newGroup, 0, 0);
    buttons->addWidget(btDelete, 0, 1);
    buttons->addWidget(up, 1, 0);
    buttons->addWidget(down, 1, 1);
    buttons->addWidget(import, 2, 0, 1, 2);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    // Wraps a member handler in runGuarded, as the other buttons do inline.
    auto guarded = [this](void (TMainCDBZANDOR::*handler)()) {
        return [this, handler] { lx::ui::runGuarded([this, handler] { (this->*handler)(); return true; }); };
    };
    connect(newGroup, &QPushButton::clicked, this, guarded(&TMainCDBZANDOR::BitBtn1Click));
    connect(btDelete, &QPushButton::clicked, this, guarded(&TMainCDBZANDOR::btDeleteClick));
    connect(up, &QPushButton::clicked, this, guarded(&TMainCDBZANDOR::btUpClick));
    connect(down, &QPushButton::clicked, this, guarded(&TMainCDBZANDOR::btDownClick));
    // Queued: the import form opens once the click is over.
    connect(import, &QPushButton::clicked, this, guarded(&TMainCDBZANDOR::BitBtn2Click), Qt::QueuedConnection);
    return page;
}

// The groups above, the chosen group's pupils below.
QVBoxLayout *TMainCDBZANDOR::GroupAndPupilGrids(QWidget *page, const QString &groupsName, const QString &pupilsName,
                                                int width)
{
    auto *grids = new QVBoxLayout;
    auto *groups = new TDBGrid(tbPupilMaps, u"Name"_s, page);
    groups->setObjectName(groupsName);
    groups->setFixedWidth(width);
    auto *pupils = new TDBGrid(tbPupils, u"FullName"_s, page);
    pupils->setObjectName(pupilsName);
    pupils->setFixedWidth(width);
    // Another group shows other pupils: the pupil being edited is stored first, or it stays
    // chosen with its group.
    groups->setStoreBeforeMove([this] { PostPending(); });
    grids->addWidget(groups, 1);
    grids->addWidget(pupils, 2);
    return grids;
}

QWidget *TMainCDBZANDOR::BuildPupilsPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"PagePupils"_s);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(GroupAndPupilGrids(page, u"DBGrid1"_s, u"DBGrid2"_s, 170));

    auto *right = new QVBoxLayout;
    auto *firstName = new TDBEdit(tbPupils, u"FirstName"_s, page);
    firstName->setObjectName(u"dbedVoornaam"_s);
    right->addWidget(caption(u"&Voornaam:"_s, firstName, *tbPupils, u"FirstName"_s));
    right->addWidget(firstName);
    // The pupil's PupilMapNo is chosen from the group names on the second pmaps cursor.
    dbcbGroup = new TDBLookupCombo(tbPupils, tbPupilMaps2, u"PupilMapNo"_s, u"Name"_s, page);
    dbcbGroup->setObjectName(u"dbcbGroup"_s);
    right->addWidget(caption(u"Groe&p:"_s, dbcbGroup, *tbPupils, u"PupilMapNo"_s));
    connect(dbcbGroup, &TDBLookupCombo::closedUp, this,
            [this] { lx::ui::runGuarded([this] { dbcbGroupCloseUp(); return true; }); });
    right->addWidget(dbcbGroup);

    lbDetailsPupils = linkLabel(u"lbDetailsPupils"_s, page);
    new ClickLabel(lbDetailsPupils, [this] { lbDetailsPupilsClick(); });
    right->addWidget(lbDetailsPupils);
    Panel4 = new QFrame(page);
    Panel4->setObjectName(u"Panel4"_s);
    Panel4->setFrameShape(QFrame::NoFrame);
    auto *details = new QGridLayout(Panel4);
    details->setContentsMargins(0, 0, 0, 0);
    auto *heading = label(u"Overige instellingen"_s, Panel4);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    details->addWidget(heading, 0, 0, 1, 2);
    auto *note = label(u"De volgende gevens zijn niet verplicht."_s, Panel4);
    note->setStyleSheet(u"color: grey;"_s);
    details->addWidget(note, 1, 0, 1, 2);
    // Each entry gives caption, field and object name; every caption also names its field for the
    // messages of a refused store.
    const QList<std::tuple<QString, QString, QString>> fields{
        {u"Tussenvoegsels:"_s, u"InBetween"_s, u"dbedInBetween"_s}, {u"&Achternaam:"_s, u"LastName"_s, u"dbedLastName"_s},
        {u"&Geboren:"_s, u"BornDate"_s, u"dbedBornDate"_s},         {u"Adres:"_s, u"Address"_s, u"dbedAddress"_s},
        {u"Postcode:"_s, u"PostCode"_s, u"dbedPostCode"_s},         {u"Plaats:"_s, u"City"_s, u"dbedCity"_s},
        {u"Telefoon:"_s, u"Telephone"_s, u"dbedTelephone"_s}};
    int row = 2;
    for (const auto &[text, field, name] : fields) {
        auto *edit = new TDBEdit(tbPupils, field, Panel4);
        edit->setObjectName(name);
        details->addWidget(caption(text, edit, *tbPupils, field), row, 0);
        details->addWidget(edit, row, 1);
        ++row;
    }
    right->addWidget(Panel4);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    auto *newPupil = button(u"btNewPupil"_s, u"Nieuwe leerling"_s, page);
    btDeletePupil = button(u"btDeletePupil"_s, u"Verwijder leerling"_s, page);
    buttons->addWidget(newPupil);
    buttons->addWidget(btDeletePupil);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    connect(newPupil, &QPushButton::clicked, this,
            [this] { lx::ui::runGuarded([this] { btNewPupilClick(); return true; }); });
    connect(btDeletePupil, &QPushButton::clicked, this,
            [this] { lx::ui::runGuarded([this] { btDeletePupilClick(); return true; }); });
    return page;
}

QWidget *TMainCDBZANDOR::BuildLogPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"PageLog"_s);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(GroupAndPupilGrids(page, u"LogGroupsGrid"_s, u"LogPupilsGrid"_s, 150));
    auto *holder = new QWidget(page);
    holder->setObjectName(u"LogGridHolder"_s);
    // The holder gets its layout now; the log grid is put in when the page is first shown.
    new QVBoxLayout(holder);
    holder->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder, 1);
    return page;
}

QWidget *TMainCDBZANDOR::BuildMorePage()
{
    auto *page = new QWidget;
    page->setObjectName(u"PageMore"_s);
    auto *layout = new QVBoxLayout(page);
    auto *text1 = label(
        u"Vul hier een wachtwoord in als u vanuit de leerlingenmodule makkelijk terug wilt naar de lerarenmodule. "
        u"De knop om terug te keren verschijnt alleen in de leerlingenmodule als u hier een wachtwoord heeft ingevuld. "
        u"Maak het wachtwoord leeg om de knop te laten verdwijnen."_s,
        page);
    text1->setWordWrap(true);
    layout->addWidget(text1);
    edPassword = new QLineEdit(page);
    edPassword->setObjectName(u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    // Only typing counts: setText in ReadPupilOptions emits no textEdited, so the mask of bullets
    // is never stored as a password.
    connect(edPassword, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    layout->addWidget(edPassword);
    auto *text2 = label(
        u"Als een leerling met een oefening aan het werk is, dan moet de leerling de oefening eerst helemaal afmaken "
        u"voordat de leerling met de stop-knop kan afbreken. Hier kunt u aangeven of de leerling ook voortijdig mag "
        u"afbreken. De resultaten van de oefening worden wel altijd afgezet tegen het totaal aantal opdrachten van de "
        u"betreffende oefening."_s,
        page);
    text2->setWordWrap(true);
    layout->addWidget(text2);
    cbCanAbort = new QCheckBox(u"De leerling mag een oefening voortijdig afbreken"_s, page);
    cbCanAbort->setObjectName(u"cbCanAbort"_s);
    layout->addWidget(cbCanAbort);
    layout->addStretch();
    return page;
}

int TMainCDBZANDOR::CurrentPage() const
{
    // -1 when the frame was built without pages.
    return Notebook ? Notebook->currentIndex() : -1;
}

void TMainCDBZANDOR::ShowPage(int page)
{
    TWordBankCell *cells[] = {TabGroups, TabPupils, WordBankCell3, WordBankCell4};
    for (TWordBankCell *cell : cells) {
        const bool shown = cell->Tag() == page;
        cell->SetLeftTab(shown);
        cell->SetBackColor(shown ? PageColor : White);
        if (shown)
            CurrentTab = cell;
    }
    // setCurrentIndex only signals a real change; when the page is already current the handler is
    // called directly, so its refresh still runs.
    if (Notebook->currentIndex() == page)
        NotebookPageChanged(page);
    else
        Notebook->setCurrentIndex(page);
}

void TMainCDBZANDOR::PostPending()
{
    // Groups first, then pupils; an exception from Post leaves the rest unposted and goes on to
    // the caller.
    for (TTable *t : {tbPupilMaps, tbPupils}) {
        if (t && t->Active() && editing(*t))
            t->Post();
    }
}

void TMainCDBZANDOR::TabClick(TWordBankCell *cell)
{
    lx::ui::runGuarded([&] {
        // Posted even when the tab already shown is clicked.
        PostPending();
        if (CurrentTab && cell->Tag() == CurrentTab->Tag())
            return true;
        cell->SetLeftTab(true);
        cell->SetBackColor(PageColor);
        // The change of page runs NotebookPageChanged through currentChanged.
        Notebook->setCurrentIndex(cell->Tag());
        if (CurrentTab) {
            CurrentTab->SetLeftTab(false);
            CurrentTab->SetBackColor(White);
        }
        CurrentTab = cell;
        return true;
    });
}

void TMainCDBZANDOR::NotebookPageChanged(int page)
{
    if (page == 1) {
        // The combo's cursor is a separate one, so groups added or renamed on page 0 only appear
        // after Refresh and reloadList.
        tbPupilMaps2->Refresh();
        dbcbGroup->reloadList();
    } else if (page == 2 && !tbLog->Active()) {
        // The log is opened when it is first shown.
        tbLog->Open();
        auto *holder = Notebook->widget(2)->findChild<QWidget *>(u"LogGridHolder"_s);
        auto *grid = new QTableView(holder);
        grid->setObjectName(u"LogGrid"_s);
        auto *model = new lx::db::TTableModel(tbLog, grid);
        grid->setModel(model);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->hide();
        // Of the log's fields only these three columns stay visible.
        const QStringList shown{u"AppName"_s, u"Datum"_s, u"Action"_s};
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString field = tbLog->Fields(model->fieldIndexOfColumn(c)).FieldName();
            grid->setColumnHidden(c, !shown.contains(field));
        }
        grid->horizontalHeader()->setStretchLastSection(true);
        holder->layout()->addWidget(grid);
    }
}

void TMainCDBZANDOR::BitBtn1Click()
{
    // A group being edited is posted first, so Append does not start a row on top of it.
    if (editing(*tbPupilMaps))
        tbPupilMaps->Post();
    tbPupilMaps->Append();
    if (auto *edit = findChild<QLineEdit *>(u"EditName2"_s))
        edit->setFocus();
}

void TMainCDBZANDOR::tbPupilMapsNewRecord(TTable &t)
{
    t.FieldByName(u"PupilMapNo"_s).SetAsInteger(GetNextCentralNo());
    t.FieldByName(u"OrderNo"_s).SetAsInteger(GetNextCentralNo());
}

void TMainCDBZANDOR::tbPupilsNewRecord(TTable &t)
{
    t.FieldByName(u"PupilNo"_s).SetAsInteger(GetNextCentralNo());
    // A new pupil goes into the current group; with no group at all PupilMapNo is left as the new
    // row has it.
    if (!tbPupilMaps->IsEmpty())
        t.FieldByName(u"PupilMapNo"_s).SetAsInteger(tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger());
}

void TMainCDBZANDOR::btDeleteClick()
{
    // A new group not yet stored is simply dropped, without a question.
    if (tbPupilMaps->State() == TDataSetState::Insert) {
        tbPupilMaps->Cancel();
        return;
    }
    if (tbPupilMaps->IsEmpty())
        return;
    // A quick check before asking; the real hold is taken by TWholeDelete below.
    if (tbPupilMaps->IsRecordLocked()) {
        lx::ui::warning(u"Er zijn andere gebruikers aan het werk met de gekozen groep."_s, this);
        return;
    }
    // A pupil edit is dropped so it cannot be posted into a group about to go.
    if (editing(*tbPupils))
        tbPupils->Cancel();
    if (!ConfirmGroupDelete())
        return;
    // All or nothing: every row is held first, then the group and its pupils go in one
    // transaction.
    const lx::ui::Hourglass hourglass;
    lx::db::TWholeDelete deletion(tbPupils->Session().Database(Aliases::Central));
    if (!deletion.LockCurrent(*tbPupilMaps)) {
        lx::ui::warning(u"Er zijn andere gebruikers aan het werk met de gekozen groep. "_s
                            + lx::db::TWholeDelete::NothingDeleted(),
                        this);
        return;
    }
    // Locking goes through the pupils and moves the cursor; controls stay off meanwhile and the
    // cursor goes back to the marked pupil afterwards.
    const lx::db::TBookmark mark = tbPupils->GetBookmark();
    tbPupils->DisableControls();
    // held is true when Lock failed because another user holds one of the pupils; the name shown
    // is read from the row where Lock left the cursor.
    const bool held = !deletion.Lock(*tbPupils);
    const QString pupil = held ? tbPupils->FieldByName(u"FullName"_s).AsString().trimmed() : QString();
    if (held && mark.isValid() && tbPupils->BookmarkValid(mark))
        tbPupils->GotoBookmark(mark);
    tbPupils->EnableControls();
    if (held) {
        lx::ui::warning(u"Er zijn andere gebruikers aan het werk met een leerling van de gekozen groep (%1). "_s.arg(pupil)
                            + lx::db::TWholeDelete::NothingDeleted(),
                        this);
        return;
    }
    try {
        deletion.Run([this] { tbPupilMaps->Delete(); }); // tbPupilMapsBeforeDelete removes the pupils first
    } catch (...) {
        tbPupils->EnableControls();
        throw;
    }
    // The delete buttons are set for whatever rows are now current.
    dsPupilMapsDataChange();
    dsPupilsDataChange();
}

bool TMainCDBZANDOR::ConfirmGroupDelete()
{
    if (tbPupilMaps->RecordCount() == 1) {
        lx::ui::warning(u"U moet minstens één leerlingengroep houden."_s, this);
        return false;
    }
    // The pupils' RecordCount is that of the current group only, because of the master link.
    const QString question = u"Deze leerlingengroep bestaat uit %1 leerling(en). Wilt u deze verwijderen?"_s.arg(
        tbPupils->RecordCount());
    return lx::ui::askYesNo(question, this);
}

void TMainCDBZANDOR::tbPupilMapsBeforeDelete(TTable &)
{
    // The group's pupils go without a question each.
    const bool asks = m_pupilDeleteAsks;
    // Off so tbPupilsBeforeDelete asks nothing per pupil; Restore puts the old value back on every
    // way out, also when a Delete throws.
    m_pupilDeleteAsks = false;
    struct Restore
    {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_pupilDeleteAsks, asks};
    tbPupils->DisableControls();
    // Each Delete takes away the current row of the detail view, so deleting until it is empty
    // removes every pupil of the group.
    tbPupils->First();
    while (!tbPupils->IsEmpty())
        tbPupils->Delete();
    tbPupils->EnableControls();
}

void TMainCDBZANDOR::btDeletePupilClick()
{
    if (tbPupils->State() == TDataSetState::Insert) {
        tbPupils->Cancel();
        return;
    }
    if (tbPupils->IsEmpty())
        return;
    if (tbPupils->IsRecordLocked()) {
        lx::ui::warning(u"Er zijn andere gebruikers aan het werk met de gekozen leerling."_s, this);
        return;
    }
    // tbPupilsBeforeDelete asks first; answering no throws lx::ui::Abort and the row stays.
    tbPupils->Delete();
}

void TMainCDBZANDOR::tbPupilsBeforeDelete(TTable &)
{
    // m_pupilDeleteAsks is false while a whole group is deleted.
    if (m_pupilDeleteAsks && !lx::ui::askYesNo(u"Wilt u deze leerling verwijderen?"_s, this))
        throw lx::ui::Abort();
}

void TMainCDBZANDOR::MoveGroup(bool down)
{
    const lx::ui::Hourglass hourglass;
    if (editing(*tbPupilMaps))
        tbPupilMaps->Post();
    if (tbPupilMaps->IsEmpty())
        return;
    // Both keys are taken now because the rows are found again by PupilMapNo after each Post,
    // which reorders them by OrderNo.
    const int aKey = tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    const int a = tbPupilMaps->FieldByName(u"OrderNo"_s).AsInteger();
    tbPupilMaps->DisableControls();
    // Controls come back on at every return, including the early ones.
    struct Enable
    {
        TTable *t;
        ~Enable() { t->EnableControls(); }
    } enable{tbPupilMaps};
    // MoveBy returns 0 at the first or last group: there is nothing to swap with.
    if (tbPupilMaps->MoveBy(down ? 1 : -1) == 0)
        return;
    const int bKey = tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    const int b = tbPupilMaps->FieldByName(u"OrderNo"_s).AsInteger();
    // Both rows change together, so no crash leaves two groups on one place.
    lx::db::TDatabase &db = tbPupilMaps->Session().Database(Aliases::Central);
    try {
        // The two rows swap numbers: moving the group at OrderNo 20 up past the one at 10 gives it
        // 10 and the other 20.
        lx::db::TTransaction transaction(db, {u"pmaps"_s});
        tbPupilMaps->Locate(u"PupilMapNo"_s, aKey);
        tbPupilMaps->Edit();
        tbPupilMaps->FieldByName(u"OrderNo"_s).SetAsInteger(b);
        tbPupilMaps->Post();
        tbPupilMaps->Locate(u"PupilMapNo"_s, bKey);
        tbPupilMaps->Edit();
        tbPupilMaps->FieldByName(u"OrderNo"_s).SetAsInteger(a);
        tbPupilMaps->Post();
        transaction.Commit();
    } catch (...) {
        // After a failure the cursor rereads the table, so it shows what is stored and not a half
        // swap.
        tbPupilMaps->Refresh();
        throw;
    }
    // Back on the moved group, which now stands in its new place.
    tbPupilMaps->Locate(u"PupilMapNo"_s, aKey);
}

void TMainCDBZANDOR::btUpClick()
{
    MoveGroup(false);
}

void TMainCDBZANDOR::btDownClick()
{
    MoveGroup(true);
}

void TMainCDBZANDOR::BitBtn2Click()
{
    // Edits are stored first, so the import form works with the stored rows.
    PostPending();
    TSelectImportForm form(*this, this);
    form.exec();
}

void TMainCDBZANDOR::btNewPupilClick()
{
    if (editing(*tbPupils))
        tbPupils->Post();
    tbPupils->Append();
    if (auto *edit = findChild<QLineEdit *>(u"dbedVoornaam"_s))
        edit->setFocus();
    // Set at Append, even if the new pupil is later cancelled, and only read when closing.
    NewPupilsEntered = true;
}

void TMainCDBZANDOR::dbcbGroupCloseUp()
{
    if (editing(*tbPupils))
        tbPupils->Post();
    // The pupil may now belong to another group, so the detail list of the current group is read
    // again.
    tbPupils->Refresh();
}

void TMainCDBZANDOR::dsPupilMapsDataChange()
{
    // Deleting is possible when there is a row, or a new unsaved row that the button cancels.
    if (btDelete && tbPupilMaps && tbPupilMaps->Active())
        btDelete->setEnabled(!tbPupilMaps->IsEmpty() || tbPupilMaps->State() == TDataSetState::Insert);
}

void TMainCDBZANDOR::dsPupilsDataChange()
{
    if (btDeletePupil && tbPupils && tbPupils->Active())
        btDeletePupil->setEnabled(!tbPupils->IsEmpty() || tbPupils->State() == TDataSetState::Insert);
}

void TMainCDBZANDOR::ShowPanelState(QFrame *panel, QLabel *link, bool open)
{
    // Full heights of 150 and 210 pixels; a closed panel keeps 8, just enough to tell it is there.
    const int full = panel == Panel3 ? 150 : 210;
    panel->setFixedHeight(open ? full : 8);
    link->setText(open ? u"Minder instellingen"_s : u"Meer instellingen"_s);
}

void TMainCDBZANDOR::SlidePanel(QFrame *panel, QLabel *link, bool &flag, int waitMs)
{
    const int full = panel == Panel3 ? 150 : 210;
    // A panel of 10 pixels or less counts as closed, which covers the 8 that ShowPanelState
    // leaves.
    const bool opening = panel->height() <= 10;
    // Ten pixels a step: 15 steps for Panel3 and 21 for Panel4, so opening goes from 0 to the full
    // height and closing from full to 0, held at 0 by the max.
    const int steps = full / 10;
    int height = opening ? 0 : panel->height();
    for (int i = 0; i < steps; ++i) {
        height = opening ? height + 10 : std::max(0, height - 10);
        panel->setFixedHeight(height);
        waitProcessing(waitMs);
    }
    link->setText(opening ? u"Minder instellingen"_s : u"Meer instellingen"_s);
    // The flag lives in ZandorCFG and is written back in FormDestroy.
    flag = opening;
}

void TMainCDBZANDOR::lbDetailsGroupsClick()
{
    // 15 steps of 30 ms.
    SlidePanel(Panel3, lbDetailsGroups, ZandorCFG.ExtraGroupOptions, 30);
}

void TMainCDBZANDOR::lbDetailsPupilsClick()
{
    // 21 steps of 20 ms.
    SlidePanel(Panel4, lbDetailsPupils, ZandorCFG.ExtraPupilOptions, 20);
}

void TMainCDBZANDOR::btHelpClick()
{
    lx::desktop::startProgram(XDos::MainDir() + u"/cdbguide.exe"_s);
}

void TMainCDBZANDOR::Image1Click()
{
    lx::db::TDatabase *central = lx::db::TSession::Default().FindDatabase(Aliases::Central);
    // Shows the central database's RemoteDatabase text, or an empty text when the alias is not
    // found.
    lx::ui::plain(central ? central->RemoteDatabase() : QString(), this);
}

void TMainCDBZANDOR::Info1Click()
{
    TAboutForm about(this);
    about.exec();
}

bool TMainCDBZANDOR::StorePendingEdits()
{
    try {
        PostPending();
        return true;
    } catch (...) {
        const QString reason = lx::ui::exceptionText(std::current_exception());
        // With an empty reason nothing is asked and closing stops.
        if (reason.isEmpty())
            return false;
        if (!lx::ui::askYesNo(reason + u"\n\nDe wijzigingen konden niet worden bewaard. Wilt u toch afsluiten? "
                                       u"De wijzigingen gaan dan verloren."_s,
                              this, lx::ui::Answer::Yes, lx::ui::Answer::Yes))
            return false;
    }
    // Once the teacher chooses to close anyway, edits still open are cancelled so nothing
    // half-typed is left pending.
    for (TTable *t : {tbPupilMaps, tbPupils}) {
        if (t && t->Active() && editing(*t))
            t->Cancel();
    }
    return true;
}

void TMainCDBZANDOR::CloseButtonClick()
{
    // A typed change is stored, whatever page it was typed on.
    if (!StorePendingEdits())
        return;
    // Shown only when a new pupil was started in this session.
    if (NewPupilsEntered)
        lx::ui::information(
            u"U heeft één of meer nieuwe leerlingen ingevoerd. Nu moet u in het oefenprogramma ook het niveau instellen "
            u"voor deze leerling(en). Start daarvoor de lerarenmodule van het oefenprogramma."_s,
            this);
    // close() runs closeEvent, which finds nothing pending now.
    close();
}

void TMainCDBZANDOR::Afsluiten1Click()
{
    // close() runs closeEvent, which stores the pending edits or lets the teacher choose.
    if (lx::ui::askYesNo(u"Wilt u de centrale database afsluiten?"_s, this))
        close();
}

void TMainCDBZANDOR::closeEvent(QCloseEvent *event)
{
    // Closed from the menu or the title bar: what was typed is stored too, or the teacher chooses.
    if (!m_destroyed && !StorePendingEdits()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainCDBZANDOR::ReadPupilOptions()
{
    const TPupilOptions options = Zandor::ReadPupilOptions(XDos::MainDir());
    m_storedPassword = options.storedPassword;
    m_passwordTyped = false;
    // The stored password itself is never shown; a set one shows as the mask, an empty one as
    // nothing.
    edPassword->setText(m_storedPassword.isEmpty() ? QString() : PasswordMask);
    cbCanAbort->setChecked(options.canAbort);
    // What was shown is kept, to tell in WritePupilOptions what the teacher changed.
    m_shownCanAbort = options.canAbort;
}

void TMainCDBZANDOR::WritePupilOptions()
{
    // A password left alone stays as it is (one kept in the clear by an older version is hashed
    // now); a typed one is stored as its hash; an emptied one removes the way back. Only what
    // she changed is stored, never over another user's change made since it was read.
    const TPupilOptions shown{m_storedPassword, m_shownCanAbort};
    // shown holds the options as read and entered the options as they stand now; the writer
    // compares both with the file.
    TPupilOptions entered = shown;
    if (m_passwordTyped)
        entered.storedPassword = TeacherGate::Hash(edPassword->text());
    entered.canAbort = cbCanAbort->isChecked();
    QStringList changedElsewhere;
    QString error;
    // changedElsewhere gets the fields another user changed since they were read; those are not
    // overwritten.
    if (!Zandor::WritePupilOptionChanges(shown, entered, XDos::MainDir(), &changedElsewhere, &error))
        lx::ui::error(error, this);
    else if (!changedElsewhere.isEmpty())
        lx::ui::information(u"Een andere gebruiker heeft %1 intussen gewijzigd. Uw wijziging van de leerlingopties is "
                            u"niet opgeslagen; wat de ander opsloeg, blijft staan."_s
                                .arg(changedElsewhere.size() == 1
                                         ? u"het veld %1"_s.arg(changedElsewhere.first())
                                         : u"de velden %1"_s.arg(changedElsewhere.join(u" en "_s))),
                            this);
}

void TMainCDBZANDOR::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Only what was read is written back: a start that failed leaves the options as they were.
    if (m_optionsRead) {
        lx::ui::runGuarded([this] {
            WritePupilOptions();
            QString error;
            if (!WriteOptions(ZandorCFG, XDos::MainDir(), &error))
                lx::ui::error(error, this);
            return true;
        });
    }
    // Closing has stored or given up the edits; what is still pending here is dropped.
    for (TTable *t : {tbLog, tbPupils, tbPupilMaps2, tbPupilMaps}) {
        if (t && t->Active()) {
            if (editing(*t))
                t->Cancel();
            t->Close();
        }
    }
}

} // namespace Zandor
