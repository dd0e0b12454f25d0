/*
 * Draws how far each pupil of a group has got in their module, and opens a line diagram of one
 * pupil's progress. GroupBars turns each pupil of the group into a bar holding a page number and a
 * label. ShowGroup scales the bars by MaxPage, gives them to TBarChartView, and sets up the scroll
 * bar that picks the first visible bar. A press on a bar goes through a queued signal to
 * BarMouseDown. A right press opens the pupil's settings and reloads the chart. A left press
 * builds the series from PupilSeries and shows it in a line diagram, whose points open the results
 * overview.
 */
#include "admin/results/hhist.h"

#include "admin/pupils/brpupils.h"
#include "admin/results/ldiag.h"
#include "admin/results/results.h"
#include "admin/widgets/groupgrids.h"
#include "admin/widgets/titlecell.h"
#include "foundation/central/centralregister.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// This is both the chart widget's fixed width and the extent given to ChartScale, so the grid
// lines fit the widget.
constexpr int ChartWidth = 517;
// The strip below the bars where the axis values are drawn.
constexpr int AxisHeight = 20;

std::unique_ptr<TTable> openTable(const QString &alias, const QString &name, const QString &order)
{
    auto table = std::make_unique<TTable>(alias, name);
    table->SetReadOnly(true);
    // The index is set before Open. Callers rely on it for FindKey and SetRange on the leading
    // fields.
    table->SetIndexFieldNames(order);
    table->Open();
    return table;
}

} // namespace

// Returns one bar per pupil of the group, in first-name order. Pupils without settings or without
// an existing exercise still get a bar with an explanatory label.
QList<TPupilBar> GroupBars(int pupilMapNo)
{
    auto pupils = openTable(Aliases::Central, u"pupils"_s, u"PupilMapNo;FirstName;PupilNo"_s);
    // Limits the pupils to the group through the leading index field PupilMapNo.
    pupils->SetRange({pupilMapNo}, {pupilMapNo});
    auto settings = openTable(Aliases::Product, u"PSettings"_s, u"PupilNo"_s);
    auto folders = openTable(Aliases::Product, u"EMAPS"_s, u"ExerciseMapNo"_s);
    auto exercises = openTable(Aliases::Product, u"Exer"_s, u"ExerciseMapNo;ExerciseNo"_s);
    QList<TPupilBar> bars;
    for (pupils->First(); !pupils->Eof(); pupils->Next()) {
        TPupilBar bar;
        bar.PupilNo = pupils->FieldByName(u"PupilNo"_s).AsInteger();
        const QString name = Zandor::FullName(pupils->FieldByName(u"FirstName"_s).AsString(),
                                              pupils->FieldByName(u"InBetween"_s).AsString(),
                                              pupils->FieldByName(u"LastName"_s).AsString());
        bar.HasSettings = settings->FindKey({bar.PupilNo});
        if (bar.HasSettings) {
            const int folder = settings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
            // Found can only become true when a settings row exists. The exercise key is the
            // folder and exercise number taken from that row.
            bar.Found = exercises->FindKey({folder, settings->FieldByName(u"ExerciseNo"_s).AsInteger()});
        }
        if (bar.Found) {
            bar.Page = exercises->FieldByName(u"Page"_s).AsInteger();
            const QString folderName = folders->FindKey({exercises->FieldByName(u"ExerciseMapNo"_s).AsInteger()})
                                           ? folders->FieldByName(u"Name"_s).AsString()
                                           : QString();
            // A pupil "Jan de Vries" on page 12 of exercise "Les 3" in folder "Basis" gets "Jan de
            // Vries 12. Basis: Les 3". A missing folder row leaves the folder name empty.
            bar.Text = u"%1 %2. %3: %4"_s.arg(name).arg(bar.Page).arg(folderName,
                                                                    exercises->FieldByName(u"Name"_s).AsString());
        } else if (!bar.HasSettings) {
            bar.Text = name + u" (er is nog geen lijst voor de leerling ingesteld)"_s;
        } else {
            bar.Text = name + u" (de opgegeven woordenlijst bestaat niet meer)"_s;
        }
        bars << bar;
    }
    return bars;
}

// Only bars whose exercise was found count. No such bars gives 0, for which ChartScale still
// yields a step of 10.
int MaxPage(const QList<TPupilBar> &bars)
{
    int max = 0;
    for (const TPupilBar &bar : bars) {
        if (bar.Found)
            max = std::max(max, bar.Page);
    }
    return max;
}

// Builds one point per result of the pupil in the folder, holding the exercise page and the result
// number, and then a final point for the current exercise.
TPupilSeries PupilSeries(int pupilNo, int exerciseMapNo, int currentExerciseNo)
{
    TPupilSeries series;
    auto results = openTable(Aliases::Product, u"Results"_s, u"PupilNo;ExerciseMapNo"_s);
    results->SetRange({pupilNo, exerciseMapNo}, {pupilNo, exerciseMapNo});
    auto exercises = openTable(Aliases::Product, u"Exer"_s, u"ExerciseMapNo;ExerciseNo"_s);
    QList<TSeriesPoint> turns;
    for (results->First(); !results->Eof(); results->Next()) {
        // Set for every result row, including rows whose exercise no longer exists. Those rows are
        // only counted in MissingExercises.
        series.HasTurns = true;
        if (exercises->FindKey({exerciseMapNo, results->FieldByName(u"ExerciseNo"_s).AsInteger()}))
            turns << TSeriesPoint{exercises->FieldByName(u"Page"_s).AsInteger(),
                                  results->FieldByName(u"ResultNo"_s).AsInteger()};
        else
            ++series.MissingExercises;
    }
    // The last point is always the current level: a long series keeps its latest turns.
    if (turns.size() > MaxSeriesValues - 1)
        turns = turns.mid(turns.size() - (MaxSeriesValues - 1));
    series.Points = turns;
    // The closing point has ResultNo 0. Its page is 0 when the current exercise is not found.
    series.Points << TSeriesPoint{exercises->FindKey({exerciseMapNo, currentExerciseNo})
                                      ? exercises->FieldByName(u"Page"_s).AsInteger()
                                      : 0,
                                  0};
    return series;
}

TBarChartView::TBarChartView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"Panel3"_s);
    // The height fits VisibleBars rows at BarPitch plus the axis strip.
    setFixedSize(ChartWidth, VisibleBars * BarPitch + AxisHeight);
    setCursor(Qt::PointingHandCursor);
}

void TBarChartView::SetBars(const QList<TPupilBar> &bars, const TChartScale &scale)
{
    m_bars = bars;
    m_scale = scale;
    // New bars always start at the top. ShowGroup also moves the scroll bar back to 0.
    m_first = 0;
    update();
}

void TBarChartView::SetFirst(int first)
{
    m_first = first;
    update();
}

const TPupilBar *TBarChartView::VisibleBar(int n) const
{
    const int k = m_first + n;
    // Returns null for a position outside the visible window, and for a position past the last
    // bar.
    return n >= 0 && n < VisibleBars && k < m_bars.size() ? &m_bars[k] : nullptr;
}

int TBarChartView::BarWidth(int n) const
{
    const TPupilBar *bar = VisibleBar(n);
    // A pupil whose exercise is gone has no length to show.
    return bar && bar->Found ? m_scale.Map(bar->Page) + 1 : 0;
}

QRect TBarChartView::BarRect(int n) const
{
    const TPupilBar *bar = VisibleBar(n);
    if (!bar)
        return {};
    // The clickable area reaches to the end of the bar or of the text, whichever is wider, so a
    // short bar can be hit on its label.
    const int textWidth = fontMetrics().horizontalAdvance(bar->Text) + 10;
    return QRect(0, n * BarPitch, std::max(BarWidth(n), textWidth), BarHeight);
}

void TBarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int chartBottom = VisibleBars * BarPitch;
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // Lines go at each multiple of PixelsPerLine from the first. With the scale from ChartScale's
    // example, that is 80, 160 and so on up to 480. A scale with 0 lines draws none.
    for (int b = 1; b <= m_scale.Lines; ++b) {
        const int x = b * m_scale.PixelsPerLine;
        painter.drawLine(x, 0, x, chartBottom);
    }
    for (int n = 0; n < VisibleBars; ++n) {
        const TPupilBar *bar = VisibleBar(n);
        // Visible bars are contiguous, so the first missing one ends the loop.
        if (!bar)
            break;
        const QRect shape(0, n * BarPitch, BarWidth(n), BarHeight);
        painter.setPen(Qt::black);
        if (shape.width() > 0) {
            painter.setBrush(Qt::yellow);
            // The rectangle is shrunk by one pixel because the outline is drawn one pixel beyond
            // it, and this keeps it within the bar's width.
            painter.drawRect(shape.adjusted(0, 0, -1, -1));
        }
        painter.drawText(QRect(5, n * BarPitch, width() - 5, BarHeight), Qt::AlignLeft | Qt::AlignVCenter, bar->Text);
    }
    painter.fillRect(QRect(0, chartBottom, width(), AxisHeight), palette().window());
    painter.setPen(Qt::black);
    for (int b = 1; b <= m_scale.Lines; ++b) {
        const int x = b * m_scale.PixelsPerLine;
        // Each label is b times Step, centred in a 40-pixel box under its grid line.
        painter.drawText(QRect(x - 20, chartBottom, 40, AxisHeight), Qt::AlignCenter, QString::number(b * m_scale.Step));
    }
}

void TBarChartView::mousePressEvent(QMouseEvent *event)
{
    for (int n = 0; n < VisibleBars; ++n) {
        if (BarRect(n).contains(event->position().toPoint())) {
            // BarRect is empty for a missing bar and contains no point, so VisibleBar is non-null
            // here.
            emit barPressed(VisibleBar(n)->PupilNo, event->button());
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

ThHistogramForm::ThHistogramForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"hHistogramForm"_s);
    setWindowTitle(u"Overzicht van de leerlingengroep"_s);
    resize(695, 483);
    // Only the group grid is shown. The pupil grid is created but hidden.
    m_grids = new TGroupPupilGrids(this, false, u"PupilMapNo"_s);
    DBGrid1 = m_grids->groupGrid();
    DBGrid1->setObjectName(u"DBGrid1"_s);
    m_grids->pupilGrid()->hide();

    auto *title = TitleCell(u"Resultaten bekijken"_s, this);
    title->setObjectName(u"wcTitle"_s);
    HTMLabel1 = new lx::ui::THTMLabel(this);
    HTMLabel1->setObjectName(u"HTMLabel1"_s);
    HTMLabel1->setHtml(u"U ziet hier hoe ver de leerlingen zijn in de module waarin ze werken. Klik op een staaf en "
                       u"bekijk het <B>lijndiagram</B> om te zien hoe de leerling op dit niveau gekomen is. Klik met "
                       u"de rechter-muisknop op een staaf om de leerlinggegevens te wijzigen. U ziet alleen de "
                       u"leerlingen die ingesteld zijn in Lexvane."_s);
    Panel3 = new TBarChartView(this);
    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName(u"ScrollBar1"_s);
    ScrollBar1->setPageStep(5);
    OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    HelpButton = new QPushButton(u"Help"_s, this);
    HelpButton->setObjectName(u"HelpButton"_s);

    connect(OKButton, &QPushButton::clicked, this, &ThHistogramForm::OKButtonClick);
    connect(HelpButton, &QPushButton::clicked, this,
            [] { XDos::StartHelpProgram(); });
    // The scroll value is used directly as the index of the first visible bar.
    connect(ScrollBar1, &QScrollBar::valueChanged, Panel3, &TBarChartView::SetFirst);
    // Queued: the form a press opens runs its loop after the press, where the mouse reaches it.
    connect(Panel3, &TBarChartView::barPressed, this, [this](int pupilNo, Qt::MouseButton button) {
        lx::ui::runGuarded([&] {
            BarMouseDown(pupilNo, button);
            return true;
        });
    }, Qt::QueuedConnection);
    // Moving to another group reloads the bars and the scale.
    connect(&m_grids->groups(), &TTable::scrolled, this, &ThHistogramForm::ShowGroup);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(HTMLabel1);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *groups = new QLabel(u"&Groepen:"_s, this);
    groups->setBuddy(DBGrid1);
    left->addWidget(groups);
    left->addWidget(DBGrid1, 1);
    body->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *progress = new QLabel(u"&Voortgang:"_s, this);
    progress->setBuddy(ScrollBar1);
    right->addWidget(progress);
    auto *chart = new QHBoxLayout;
    chart->addWidget(Panel3);
    chart->addWidget(ScrollBar1);
    right->addLayout(chart);
    body->addLayout(right);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(HelpButton);
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    ShowGroup();
}

ThHistogramForm::~ThHistogramForm()
{
    // The groups table belongs to m_grids. Disconnecting keeps its scrolled signal from reaching
    // ShowGroup while the form is torn down.
    m_grids->groups().disconnect(this);
}

void ThHistogramForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        // ShowGroup is called explicitly here instead of relying on the locate to emit scrolled.
        m_grids->LocateGroup(CFG.LastPupilMap);
        ShowGroup();
    }
    QDialog::showEvent(event);
}

void ThHistogramForm::ShowGroup()
{
    // The bars are kept in m_bars so BarMouseDown can find a pressed pupil.
    m_bars = GroupBars(m_grids->PupilMapNo());
    // A group without pupils leaves the axis as it was.
    const TChartScale scale = m_bars.isEmpty() ? Panel3->Scale() : ChartScale(MaxPage(m_bars), 10, ChartWidth);
    Panel3->SetBars(m_bars, scale);
    const int count = int(m_bars.size());
    // The maximum is the number of bars that do not fit, and 0 when they all fit, so the range
    // never goes negative.
    ScrollBar1->setRange(0, count < TBarChartView::VisibleBars + 1 ? 0 : count - TBarChartView::VisibleBars);
    ScrollBar1->setValue(0);
}

void ThHistogramForm::BarMouseDown(int pupilNo, Qt::MouseButton button)
{
    // The pupil is looked up again by number, because the bars may have been reloaded since the
    // queued press was sent.
    const auto bar = std::find_if(m_bars.cbegin(), m_bars.cend(), [pupilNo](const TPupilBar &b) { return b.PupilNo == pupilNo; });
    if (bar == m_bars.cend())
        return;
    if (button == Qt::RightButton) {
        {
            TBrPupilsForm settings(this);
            settings.PupilGiven = true;
            settings.LocateGroup(m_grids->PupilMapNo());
            settings.SetPupilNo(pupilNo);
            settings.exec();
        }
        ShowGroup();
        return;
    }
    // Only a left press on a pupil that has settings opens the diagram.
    if (button != Qt::LeftButton || !bar->HasSettings)
        return;
    // The settings row is read again to get the folder and the current exercise number for the
    // series.
    auto settings = openTable(Aliases::Product, u"PSettings"_s, u"PupilNo"_s);
    if (!settings->FindKey({pupilNo}))
        return;
    const int folder = settings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
    const TPupilSeries series = PupilSeries(pupilNo, folder, settings->FieldByName(u"ExerciseNo"_s).AsInteger());
    if (!series.HasTurns) {
        lx::ui::information(u"Deze leerling heeft nog nooit met de oefeningenmap gewerkt, die nu voor hem ingesteld is."_s,
                            this);
        return;
    }
    if (series.MissingExercises > 0)
        lx::ui::information(u"niet gevonden"_s, this);
    auto pupils = openTable(Aliases::Central, u"pupils"_s, u"PupilNo"_s);
    const QString name = pupils->FindKey({pupilNo})
                             ? Zandor::FullName(pupils->FieldByName(u"FirstName"_s).AsString(),
                                                pupils->FieldByName(u"InBetween"_s).AsString(),
                                                pupils->FieldByName(u"LastName"_s).AsString())
                             : QString();
    TLineDiagramForm diagram(this);
    diagram.setWindowTitle(u"Vooruitgang van "_s + name);
    diagram.SetPupil(m_grids->PupilMapNo(), pupilNo);
    diagram.ClearValues();
    // Points are added in series order, with the current level last.
    for (const TSeriesPoint &point : series.Points)
        diagram.AddValue(point.Value, point.ResultNo);
    // A point opens the turn it stands for in the pupil's results overview.
    connect(&diagram, &TLineDiagramForm::resultChosen, &diagram,
            [&diagram, pupilNo](int resultNo) { TResultsForm::ShowForPupil(&diagram, pupilNo, resultNo); });
    diagram.exec();
}

void ThHistogramForm::OKButtonClick()
{
    // Only the group is remembered, because this form has no pupil selection.
    CFG.LastPupilMap = m_grids->PupilMapNo();
    Misc::WriteRegistry();
    accept();
}

} // namespace lx::admin
