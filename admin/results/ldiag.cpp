/*
 * Draws a pupil's series as a scrollable line plot and turns clicks on its points into actions.
 * TLineDiagramForm gathers values with AddValue, each with the result row it stands for. On show
 * it sets the scroll range, builds a chart scale from the largest value and hands the series to
 * TLinePlot. TLinePlot paints VisiblePoints points starting at m_first, which the scroll bar sets,
 * and a press on a point emits that point's 1-based place in the whole series. The form takes that
 * press queued: a right click opens the pupil's settings, and a left click emits the stored result
 * row of any point but the last, which only gets a notice.
 */
#include "admin/results/ldiag.h"

#include "admin/pupils/brpupils.h"
#include "foundation/helpers/xdos.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

constexpr int AxisWidth = 44;   // the value axis left of the plot
constexpr int FirstLeft = 26;   // the first point's left in the plot
constexpr int PointPitch = 32;
constexpr int ZeroLift = 20;    // the value 0 stands this far above the bottom

} // namespace

TLinePlot::TLinePlot(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"pnBackGround"_s);
    // Fixed so the slot positions PointRect computes are the ones painted and clicked: 44 + 26 +
    // 19 * 32 = 678 pixels wide, 324 high.
    setFixedSize(AxisWidth + FirstLeft + VisiblePoints * PointPitch, PlotHeight);
}

// The scale is kept both to map values to heights and to label the axis.
void TLinePlot::SetValues(const QList<int> &values, const TChartScale &scale)
{
    m_values = values;
    m_scale = scale;
    update();
}

// Driven by the scroll bar's valueChanged; m_first is the series index shown in slot 0, and
// PointRect does the bounds check.
void TLinePlot::SetFirst(int first)
{
    m_first = first;
    update();
}

QRect TLinePlot::PointRect(int i) const
{
    // k is the index in the whole series of visible slot i.
    const int k = i + m_first;
    // An empty rectangle means no point: paintEvent and mousePressEvent both rely on it.
    if (i < 0 || i >= VisiblePoints || k >= m_values.size())
        return {};
    // Values map to pixels above a zero line ZeroLift above the bottom, turned into a y from the
    // top and centred on the point; a value mapping to 0 gives top 324 - 20 - 5 - 1 = 298.
    const int top = PlotHeight - (m_scale.Map(m_values[k]) + ZeroLift) - PointSize / 2 - 1;
    return QRect(AxisWidth + FirstLeft + i * PointPitch, top, PointSize, PointSize);
}

QStringList TLinePlot::AxisTexts() const
{
    QStringList texts;
    for (int a = 0; a <= std::min(m_scale.Lines, AxisLabels - 1); ++a)
        texts << QString::number(a * m_scale.Step);
    return texts;
}

void TLinePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, AxisWidth, height()), palette().window());
    const QStringList axis = AxisTexts();
    for (int a = 0; a < axis.size(); ++a) {
        // Grid line a sits a * PixelsPerLine above the zero line at y = 303.
        const int y = PlotHeight - a * m_scale.PixelsPerLine - 1 - ZeroLift;
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawLine(AxisWidth, y, width(), y);
        painter.setPen(Qt::black);
        // Right-aligned in a 16-pixel band centred on its line, 6 pixels short of the plot.
        painter.drawText(QRect(0, y - 8, AxisWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter, axis[a]);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // The line joins the centres and is drawn before the squares, so the squares cover its ends.
    QPolygon line;
    for (int i = 0; i < VisiblePoints; ++i) {
        const QRect point = PointRect(i);
        if (!point.isEmpty())
            line << point.center();
    }
    painter.drawPolyline(line);
    for (int i = 0; i < VisiblePoints; ++i) {
        const QRect point = PointRect(i);
        // Slots fill from the left, so once one is empty every later one is past the series too.
        if (point.isEmpty())
            break;
        painter.setPen(Qt::black);
        painter.setBrush(Qt::red);
        // Shrunk by one so the outline stays inside the rectangle a click tests.
        painter.drawRect(point.adjusted(0, 0, -1, -1));
    }
}

void TLinePlot::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < VisiblePoints; ++i) {
        if (PointRect(i).contains(event->position().toPoint())) {
            // For example with the scroll at 5, slot 2 gives k = 8, the eighth value of the
            // series.
            emit pointPressed(i + 1 + m_first, event->button());
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

TLineDiagramForm::TLineDiagramForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"LineDiagramForm"_s);
    resize(705, 451);
    lbExplanation = new QLabel(u"Klik op een vakje voor een verslag van de betreffende beurt. Klik met de "
                               u"rechter-muisknop om de instellingen van de leerling te wijzigen."_s,
                               this);
    lbExplanation->setObjectName(u"lbExplanation"_s);
    lbExplanation->setWordWrap(true);
    pnBackGround = new TLinePlot(this);
    pnBackGround->setCursor(Qt::PointingHandCursor);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(u"ScrollBar1"_s);
    ScrollBar1->setPageStep(5);
    OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    HelpButton = new QPushButton(u"Help"_s, this);
    HelpButton->setObjectName(u"HelpButton"_s);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this,
            [] { XDos::StartHelpProgram(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, pnBackGround, &TLinePlot::SetFirst);
    // Queued: the form a press opens runs its loop after the press, where the mouse reaches it.
    connect(pnBackGround, &TLinePlot::pointPressed, this, [this](int k, Qt::MouseButton button) {
        lx::ui::runGuarded([&] {
            PointMouseDown(k, button);
            return true;
        });
    }, Qt::QueuedConnection);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbExplanation);
    layout->addWidget(pnBackGround, 0, Qt::AlignHCenter);
    layout->addWidget(ScrollBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(HelpButton);
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
}

void TLineDiagramForm::ClearValues()
{
    m_values.clear();
    m_resultNos.clear();
}

void TLineDiagramForm::AddValue(int value, int resultNo)
{
    if (m_values.size() >= 300)
        return;
    m_values << value;
    m_resultNos << resultNo;
}

void TLineDiagramForm::SetPupil(int pupilMapNo, int pupilNo)
{
    m_pupilMapNo = pupilMapNo;
    m_pupilNo = pupilNo;
}

void TLineDiagramForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TLineDiagramForm::FormShow()
{
    const int count = Count();
    // More than 19 values scroll up to count - 19; 25 values give 0..6, the last window showing
    // values 7 to 25.
    ScrollBar1->setRange(0, count < TLinePlot::VisiblePoints + 1 ? 0 : count - TLinePlot::VisiblePoints);
    ScrollBar1->setValue(0);
    const int maxValue = m_values.isEmpty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
    pnBackGround->SetValues(m_values, ChartScale(maxValue, 7, TLinePlot::PlotHeight));
    // Set directly because setValue(0) emits nothing when the scroll bar already stood at 0.
    pnBackGround->SetFirst(0);
}

void TLineDiagramForm::PointMouseDown(int k, Qt::MouseButton button)
{
    // k is 1-based, so valid points run from 1 to Count().
    if (k < 1 || k > Count())
        return;
    if (button == Qt::RightButton) {
        TBrPupilsForm settings(this);
        settings.PupilGiven = true;
        settings.LocateGroup(m_pupilMapNo);
        settings.SetPupilNo(m_pupilNo);
        settings.exec();
        // The plot is repainted, but its values are not read again.
        pnBackGround->update();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // The last point is the current level, added with result 0, and so has no row to show.
    if (k == Count()) {
        lx::ui::information(u"Van deze beurt zijn nog geen resultaten bekend; het is het huidige niveau van de "
                            u"leerling."_s,
                            this);
        return;
    }
    // m_resultNos grows in step with m_values, so point k's row is at k - 1.
    emit resultChosen(m_resultNos[k - 1]);
}

} // namespace lx::admin
