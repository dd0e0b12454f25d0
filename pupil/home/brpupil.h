#pragma once

#include "foundation/homework/pupildat.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace lx::home {

// "Leerlinginstellingen": the pupil's name and norms from the stick, and the time a word of
// "Typ de woorden na" is shown, which the pupil may change.
class TBrPupilForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrPupilForm(QWidget *parent = nullptr);

    void Fill(const PupilDat::TPupilRecord &record);
    // Seconds: the track bar's tenths.
    double FlashTime() const;
    void tbPelmoDuurChange();
    static QString FlashTimeText(int tenths);

    QLabel *lbName = nullptr;
    QLabel *lbNorm7 = nullptr;
    QLabel *lbNorm9 = nullptr;
    QLabel *lbNorm12 = nullptr;
    QLabel *lbNorm14 = nullptr;
    QLabel *lbNorm15 = nullptr;
    QSlider *tbPelmoDuur = nullptr;
    QLabel *lbPelmoDuur = nullptr;
    QPushButton *OKButton = nullptr;
};

} // namespace lx::home
