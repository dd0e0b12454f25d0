/*
 * Implements the progress dialog. It opens its own read-only cursors on pupils, settings, results
 * and exercises, and SetPupilNo reads one pupil's turns in his current folder into chart values
 * with their result numbers, then writes the advice. The chart is ten yellow marker panels over a
 * paint box: at every repaint the box asks PlacePoints to move the markers to their values and
 * return their centres, then draws the line through them, so the markers are placed by painting.
 * DrawAxis places the scale labels and grid lines once per pupil. A marker click looks up its
 * result and shows that turn's wrong words in an error form that is made at the first click.
 */
#include "pupil/launcher/pupilprogress.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/print/makertf.h"
#include "foundation/print/rtfwriter.h"
#include "foundation/settings/databases.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/errorform.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::pupil {

namespace {

// Nine past turns plus the next level; the grid lines and scale labels come in the same number.
constexpr int MarkerCount = 10;
constexpr int MarkerSize = 20;

// A yellow point of the chart that reports clicks.
class TMarkerPanel : public QFrame
{
public:
    using QFrame::QFrame;
    // Stays empty until the form sets it, and until then a press does nothing.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button counts as a click.
        if (event->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

QFrame *whitePanel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // Without auto-fill the white Window colour of the palette would not be painted.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

// The chart's paint box: draws the line through the markers at every repaint.
class TProgressPaintBox : public QWidget
{
public:
    TProgressPaintBox(TPupilProgressForm *form, QWidget *parent)
        : QWidget(parent), m_form(form)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Asking the form for the points also moves the markers, so each repaint keeps markers and
        // line in step with the current values and the box height.
        const QList<QPoint> centres = m_form->PlacePoints();
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        // Each line joins two consecutive centres; fewer than two values draw nothing.
        for (qsizetype i = 1; i < centres.size(); ++i)
            painter.drawLine(centres.at(i - 1), centres.at(i));
    }

private:
    TPupilProgressForm *m_form;
};

// The title hint without the other window hints gives a title bar with no window buttons.
TPupilProgressForm::TPupilProgressForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"PupilProgressForm"_s);
    setWindowTitle(u"Hoe ver ben je al?"_s);
    setFixedSize(693, 438);
    // The builder, the controls and the cursors all exist before the caller can call SetPupilNo,
    // which uses each of them.
    m_rtf = new lx::printing::TMakeRTF(this);
    BuildControls();
    OpenTables();
}

TPupilProgressForm::~TPupilProgressForm()
{
    // Only open cursors are closed; the unique pointers free them afterwards.
    for (auto *table : {tbResults.get(), tbExercises.get(), tbPupilSettings.get(), tbPupils.get()}) {
        if (table && table->Active())
            table->Close();
    }
}

void TPupilProgressForm::BuildControls()
{
    cellTitle = new lx::cells::TWordBankCell(this);
    cellTitle->setObjectName(u"cellTitle"_s);
    cellTitle->setGeometry(0, 0, 693, 40);
    cellTitle->SetCellText(u"Hoe ver ben je al?"_s);
    cellTitle->SetTextAlign(lx::cells::taCenterCenter);
    cellTitle->SetBackColor(0x00C08040);
    cellTitle->SetFontColor(0x00FFFFFF);
    QFont titleFont(u"Arial"_s);
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    cellTitle->setFont(titleFont);

    QFont labelFont(u"Tahoma"_s);
    labelFont.setPixelSize(16);
    labelFont.setBold(true);
    lbTitleGraph = new QLabel(this);
    lbTitleGraph->setObjectName(u"lbTitleGraph"_s);
    lbTitleGraph->setGeometry(12, 48, 340, 22);
    lbTitleGraph->setFont(labelFont);
    Label1 = new QLabel(u"Hoe gaat het?"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(364, 48, 317, 22);
    Label1->setFont(labelFont);

    Panel1 = whitePanel(this, u"Panel1"_s, QRect(12, 72, 340, 310));
    BuildChart();

    Panel2 = whitePanel(this, u"Panel2"_s, QRect(364, 72, 317, 310));
    RichEdit1 = new QTextEdit(Panel2);
    RichEdit1->setObjectName(u"RichEdit1"_s);
    RichEdit1->setGeometry(2, 2, 313, 306);
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    QFont adviceFont(u"Tahoma"_s);
    adviceFont.setPixelSize(16);
    RichEdit1->setFont(adviceFont);

    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btOK->setGeometry(581, 396, 100, 30);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TPupilProgressForm::BuildChart()
{
    PaintBox1 = new TProgressPaintBox(this, Panel1);
    PaintBox1->setObjectName(u"PaintBox1"_s);
    PaintBox1->setGeometry(36, 13, 302, 267);
    // Grid lines and labels start hidden at y 0; DrawAxis moves and shows those the scale needs.
    for (int tag = 1; tag <= MarkerCount; ++tag) {
        auto *line = new QFrame(Panel1);
        line->setObjectName(u"Bevel%1"_s.arg(tag));
        line->setProperty("Tag", tag);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(36, 0, 302, 2);
        line->hide();
        GridLines.append(line);
        auto *label = new QLabel(Panel1);
        label->setObjectName(u"lbScale%1"_s.arg(tag));
        label->setProperty("Tag", tag);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(2, 0, 30, 14);
        label->hide();
        ScaleLabels.append(label);
    }
    Bevel11 = new QFrame(Panel1);
    Bevel11->setObjectName(u"Bevel11"_s);
    Bevel11->setFrameShape(QFrame::VLine);
    Bevel11->setFrameShadow(QFrame::Sunken);
    Bevel11->hide();
    // Markers stand in fixed columns 30 pixels apart: tag 1 at x 40, tag 10 at x 310. Their y is
    // set by PlacePoints.
    for (int tag = 1; tag <= MarkerCount; ++tag) {
        auto *marker = new TMarkerPanel(Panel1);
        marker->setObjectName(u"Panel%1"_s.arg(tag + 2));
        marker->setProperty("Tag", tag);
        marker->setGeometry(40 + 30 * (tag - 1), 0, MarkerSize, MarkerSize);
        marker->setFrameShape(QFrame::Panel);
        marker->setFrameShadow(QFrame::Raised);
        marker->setAutoFillBackground(true);
        QPalette palette = marker->palette();
        palette.setColor(QPalette::Window, Qt::yellow);
        marker->setPalette(palette);
        marker->setCursor(Qt::PointingHandCursor);
        // The tag is captured by value, so each marker reports its own position number.
        marker->OnClick = [this, tag] { PanelClick(tag); };
        marker->hide();
        Markers.append(marker);
    }
}

void TPupilProgressForm::OpenTables()
{
    tbPupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
    tbPupils->SetReadOnly(true);
    tbPupils->SetIndexFieldNames(u"PupilNo"_s);
    tbPupils->Open();
    tbPupilSettings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
    tbPupilSettings->SetReadOnly(true);
    tbPupilSettings->SetIndexFieldNames(u"PupilNo"_s);
    tbPupilSettings->Open();
    tbResults = std::make_unique<TTable>(Aliases::Product, u"Results"_s);
    tbResults->SetReadOnly(true);
    // Indexed on pupil and folder, so that SetPupilNo's range can pick one pupil's turns in one
    // folder.
    tbResults->SetIndexFieldNames(u"PupilNo;ExerciseMapNo"_s);
    tbResults->Open();
    tbExercises = std::make_unique<TTable>(Aliases::Product, u"Exer"_s);
    tbExercises->SetReadOnly(true);
    tbExercises->SetIndexFieldNames(u"ExerciseMapNo;ExerciseNo"_s);
    tbExercises->Open();
}

TChartScale TPupilProgressForm::Scale() const
{
    // Computed fresh on each call from the current values and box height, so DrawAxis and
    // PlacePoints always agree.
    return ChartScale(m_values, PaintBox1->height());
}

void TPupilProgressForm::SetPupilNo(int pupilNo)
{
    m_pupilNo = pupilNo;
    // Values, result numbers and the next-level flag are reset before the lookup; an unknown pupil
    // returns here, before the title, the chart or the advice are touched.
    m_values.clear();
    m_resultNos.clear();
    m_hasNextLevel = false;
    if (!tbPupils->FindKey({pupilNo}))
        return;
    TProgressFacts facts;
    facts.firstName = tbPupils->FieldByName(u"FirstName"_s).AsString();
    const QString inBetween = tbPupils->FieldByName(u"InBetween"_s).AsString();
    const QString lastName = tbPupils->FieldByName(u"LastName"_s).AsString();
    // The name gets InBetween in the middle only when that field is filled.
    facts.fullName = inBetween.isEmpty() ? facts.firstName + u' ' + lastName
                                         : facts.firstName + u' ' + inBetween + u' ' + lastName;
    facts.locked = tbPupils->IsRecordLocked();
    // Without a settings row the folder and current exercise stay 0, and the results range is
    // taken for folder 0.
    int folder = 0;
    int current = 0;
    if (tbPupilSettings->FindKey({pupilNo})) {
        folder = tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
        current = tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger();
        facts.dictationNorm = tbPupilSettings->FieldByName(u"Ex8PercCorrect"_s).AsInteger();
        facts.personalWords = tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString();
    }

    tbResults->SetRange({pupilNo, folder}, {pupilNo, folder});
    QList<int> exerciseNos;
    QList<int> resultNos;
    for (tbResults->First(); !tbResults->Eof(); tbResults->Next()) {
        facts.turns.append(Reports::TurnFacts(*tbResults));
        exerciseNos.append(tbResults->FieldByName(u"ExerciseNo"_s).AsInteger());
        resultNos.append(tbResults->FieldByName(u"ResultNo"_s).AsInteger());
    }
    const int turns = int(exerciseNos.size());
    lbTitleGraph->setText(ChartTitle(turns));
    if (turns > 0) {
        // The last nine turns, then the level of next time.
        for (int i = std::max(0, turns - 9); i < turns; ++i) {
            if (!tbExercises->FindKey({folder, exerciseNos.at(i)}))
                continue;
            m_values.append(tbExercises->FieldByName(u"Page"_s).AsInteger());
            m_resultNos.append(resultNos.at(i));
        }
        // The next level has no result row, so m_values is one longer than m_resultNos exactly
        // when m_hasNextLevel is set.
        if (tbExercises->FindKey({folder, current})) {
            m_values.append(tbExercises->FieldByName(u"Page"_s).AsInteger());
            m_hasNextLevel = true;
        }
        // The axis is drawn only when there are turns.
        DrawAxis();
    }
    // The repaint is what places the markers, through the paint box.
    PaintBox1->update();
    ShowAdvice(facts);
}

void TPupilProgressForm::DrawAxis()
{
    const TChartScale scale = Scale();
    const int height = PaintBox1->height();
    // Label a shows a × step and stands a × pixelsPerLine above the bottom; a runs from 0 to
    // lines, so up to 8 labels with 7 lines. The MarkerCount bound keeps the index inside the
    // lists.
    for (int a = 0; a <= scale.lines && a < MarkerCount; ++a) {
        QLabel *label = ScaleLabels.at(a);
        label->setText(QString::number(a * scale.step));
        label->move(label->x(), height - a * scale.pixelsPerLine - 6);
        label->show();
        QFrame *line = GridLines.at(a);
        line->move(line->x(), height - a * scale.pixelsPerLine - 1);
        line->show();
    }
    // The vertical axis runs from the bottom grid line up to the highest one drawn, one pixel left
    // of the paint box.
    const int bottom = GridLines.first()->y();
    const int top = GridLines.at(std::min(scale.lines, MarkerCount - 1))->y();
    Bevel11->setGeometry(PaintBox1->x() - 1, top, 2, bottom - top + 1);
    Bevel11->show();
}

QList<QPoint> TPupilProgressForm::PlacePoints()
{
    QList<QPoint> centres;
    const TChartScale scale = Scale();
    const int height = PaintBox1->height();
    for (int i = 1; i <= MarkerCount; ++i) {
        QFrame *marker = Markers.at(i - 1);
        // Markers past the last value are hidden, so an earlier pupil's extra markers do not stay
        // on screen.
        if (i > m_values.size()) {
            marker->hide();
            continue;
        }
        const int value = m_values.at(i - 1);
        // The marker is centred on the value's height, its top half a marker above the point; its
        // x stays the column set in BuildChart.
        marker->move(marker->x(), height - scale.Y(value) - MarkerSize / 2 - 1);
        marker->setToolTip(QString::number(value));
        marker->show();
        marker->raise();
        // The markers live in Panel1 while the box is offset at (36, 13), so each centre is moved
        // into the box's own coordinates.
        centres.append(QPoint(marker->x() - PaintBox1->x() + MarkerSize / 2, marker->y() - PaintBox1->y() + MarkerSize / 2));
    }
    return centres;
}

void TPupilProgressForm::ShowAdvice(const TProgressFacts &facts)
{
    // The last temporary RTF is removed before the builder writes a new one.
    QFile::remove(XDos::GetTempPathName() + u"/temp.rtf"_s);
    m_rtf->RichEdit()->clear();
    m_rtf->SetFont(u"Tahoma"_s, 12, 0, 0);
    BuildAdvice(*m_rtf, facts, lx::Clock::today());
    m_rtf->SaveToTempFile();
    // A clone owned by RichEdit1 is shown, so the builder's own editor can be cleared for the next
    // pupil. The previous clone is deleted only after setDocument has replaced it.
    QTextDocument *shown = m_rtf->RichEdit()->document()->clone(RichEdit1);
    shown->setDocumentMargin(10);
    RichEdit1->setDocument(shown);
    delete m_shownDocument;
    m_shownDocument = shown;
}

void TPupilProgressForm::PanelClick(int tag)
{
    // When there is a next level it is the last marker and has no turn to show: with 9 values plus
    // the next level, tag 10 equals m_values.size().
    if (m_hasNextLevel && tag == m_values.size()) {
        lx::ui::information(u"Volgende keer ga je op dit niveau aan het werk, daar kan ik dus nog niks over "_s
                            u"vertellen."_s, this);
        return;
    }
    // Any other tag past the result numbers has no turn and is ignored.
    if (tag < 1 || tag > m_resultNos.size())
        return;
    if (!ErrorForm)
        ErrorForm = new TErrorForm(this);
    // The form is created before the lookup, so a result that is not found leaves it made but not
    // shown.
    if (!tbResults->Locate(u"ResultNo"_s, m_resultNos.at(tag - 1)))
        return;
    ErrorForm->Footer = u"Je hebt "_s + tbResults->FieldByName(u"CorrectCount"_s).AsString() + u" opdrachten goed."_s;
    ErrorForm->Memo1->clear();
    ErrorForm->Memo1->appendPlainText(tbResults->FieldByName(u"ExerciseName"_s).AsString());
    ErrorForm->ShowWrongWords(tbResults->FieldByName(u"Report"_s).AsString());
    // The form is modeless; raising it brings it forward again when a later marker is clicked.
    ErrorForm->show();
    ErrorForm->raise();
}

} // namespace lx::pupil
