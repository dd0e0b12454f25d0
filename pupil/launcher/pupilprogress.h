#pragma once

#include "pupil/launcher/progressadvice.h"

#include <QDialog>
#include <QList>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class QTextDocument;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TTable;
}
namespace lx::printing {
class TMakeRTF;
}

namespace lx::pupil {

class TErrorForm;

// "Hoe ver ben je al?": the levels of the pupil's last turns and the level he does next as a small
// line chart, advice addressed to him, and his difficult words. A click on a point shows the
// wrong answers of that turn.
class TPupilProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPupilProgressForm(QWidget *parent = nullptr);
    ~TPupilProgressForm() override;

    void SetPupilNo(int pupilNo);
    // The marker with this position number (1 to 10) was clicked.
    void PanelClick(int tag);

    // The chart values in turn order; the last is the next level when HasNextLevel.
    const QList<int> &Values() const { return m_values; }
    bool HasNextLevel() const { return m_hasNextLevel; }
    TChartScale Scale() const;

    lx::cells::TWordBankCell *cellTitle = nullptr;
    QLabel *Label1 = nullptr;           // "Hoe gaat het?"
    QLabel *lbTitleGraph = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QWidget *PaintBox1 = nullptr;
    QFrame *Bevel11 = nullptr;
    QList<QFrame *> GridLines;          // Tag 1 to 10
    QList<QLabel *> ScaleLabels;        // Tag 1 to 10
    QList<QFrame *> Markers;            // Panel3 to Panel12, Tag 1 to 10
    QPushButton *btOK = nullptr;
    TErrorForm *ErrorForm = nullptr;    // made at the first click on a point

    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbResults;
    std::unique_ptr<lx::db::TTable> tbExercises;

private:
    friend class TProgressPaintBox;
    void BuildControls();
    void BuildChart();
    void OpenTables();
    void DrawAxis();
    // Places the markers of the values and returns their centres in paint-box coordinates.
    QList<QPoint> PlacePoints();
    void ShowAdvice(const TProgressFacts &facts);

    lx::printing::TMakeRTF *m_rtf = nullptr;
    QTextDocument *m_shownDocument = nullptr;
    QList<int> m_values;
    QList<int> m_resultNos;
    bool m_hasNextLevel = false;
    int m_pupilNo = 0;
};

} // namespace lx::pupil
