#pragma once

#include "admin/results/chartscale.h"

#include <QDialog>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollBar;

namespace lx::admin {

// The plot of the line diagram: nineteen points at a time from the scroll position, joined by a
// line, with the value axis on the left.
class TLinePlot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int VisiblePoints = 19;
    static constexpr int PlotHeight = 324;
    static constexpr int PointSize = 10;
    static constexpr int AxisLabels = 8;

    explicit TLinePlot(QWidget *parent = nullptr);

    void SetValues(const QList<int> &values, const TChartScale &scale);
    void SetFirst(int first);
    const TChartScale &Scale() const { return m_scale; }
    // The rectangle of the i-th visible point (0-based); empty past the series.
    QRect PointRect(int i) const;
    // The texts of the value axis, bottom up.
    QStringList AxisTexts() const;

signals:
    // k: the 1-based place in the series of the point pressed.
    void pointPressed(int k, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<int> m_values;
    TChartScale m_scale;
    int m_first = 0;
};

// "Vooruitgang van ...": the item number of the exercise of every turn of a pupil in his current
// folder, ending with his current level. A click on a point stands for that turn's result; a
// right click opens his level settings.
class TLineDiagramForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLineDiagramForm(QWidget *parent = nullptr);

    void ClearValues();
    // Appends while fewer than 300 values are held; resultNo is the row the point stands for.
    void AddValue(int value, int resultNo = 0);
    int Count() const { return int(m_values.size()); }
    // The pupil whose series it shows, for his settings.
    void SetPupil(int pupilMapNo, int pupilNo);

    void PointMouseDown(int k, Qt::MouseButton button);

    QLabel *lbExplanation = nullptr;
    TLinePlot *pnBackGround = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *HelpButton = nullptr;

signals:
    // A turn's point was clicked: the results overview of that row is wanted.
    void resultChosen(int resultNo);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    QList<int> m_values;
    QList<int> m_resultNos;
    int m_pupilMapNo = 0;
    int m_pupilNo = 0;
};

} // namespace lx::admin
