#pragma once

#include "admin/results/chartscale.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QScrollBar;
class QTableView;

namespace lx::ui {
class THTMLabel;
}

namespace lx::admin {

class TGroupPupilGrids;

// One pupil of a group as the bar chart shows him.
struct TPupilBar
{
    int PupilNo = 0;
    QString Text;        // name, and level or why there is none
    int Page = 0;        // item number of his current exercise; 0 when it is not found
    bool Found = false;  // his current exercise exists
    bool HasSettings = false;
};

// The bars of a group, its pupils by first name: with or without a settings row, each with the
// item number, folder and name of his current exercise.
QList<TPupilBar> GroupBars(int pupilMapNo);
// The largest item number among the bars whose exercise exists.
int MaxPage(const QList<TPupilBar> &bars);

// A pupil's series for the line diagram: the item number of every turn in his current folder,
// with the result it stands for, then his current level (result 0).
struct TSeriesPoint
{
    int Value = 0;
    int ResultNo = 0;
};
struct TPupilSeries
{
    QList<TSeriesPoint> Points;
    bool HasTurns = false;    // he has results in the folder
    int MissingExercises = 0; // turns whose exercise is gone (left out)
};
constexpr int MaxSeriesValues = 300;
TPupilSeries PupilSeries(int pupilNo, int exerciseMapNo, int currentExerciseNo);

// The chart area of the bar chart: eleven bars at a time from the scroll position, the axis and
// its grid lines below, drawn by the shared scale rule.
class TBarChartView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int VisibleBars = 11;
    static constexpr int BarHeight = 22;
    static constexpr int BarPitch = 24;

    explicit TBarChartView(QWidget *parent = nullptr);

    void SetBars(const QList<TPupilBar> &bars, const TChartScale &scale);
    void SetFirst(int first);
    const TChartScale &Scale() const { return m_scale; }
    // The bar of the n-th visible row (0-based) and the rectangle a click hits; nullptr past the pupils.
    const TPupilBar *VisibleBar(int n) const;
    int BarWidth(int n) const;
    QRect BarRect(int n) const;

signals:
    void barPressed(int pupilNo, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<TPupilBar> m_bars;
    TChartScale m_scale;
    int m_first = 0;
};

// "Overzicht van de leerlingengroep": a horizontal bar per pupil of the chosen group, as long as
// the item number of his current exercise. A click on a bar opens his line diagram, a right click
// his level settings.
class ThHistogramForm : public QDialog
{
    Q_OBJECT
public:
    explicit ThHistogramForm(QWidget *parent = nullptr);
    ~ThHistogramForm() override;

    void BarMouseDown(int pupilNo, Qt::MouseButton button);
    void OKButtonClick();
    // The group's chart again: bars, axis and scroll range.
    void ShowGroup();

    lx::ui::THTMLabel *HTMLabel1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    TBarChartView *Panel3 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *HelpButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGroupPupilGrids *m_grids = nullptr;
    QList<TPupilBar> m_bars;
    bool m_shown = false;
};

} // namespace lx::admin
