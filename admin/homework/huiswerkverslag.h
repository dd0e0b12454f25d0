#pragma once

#include "foundation/homework/pupildat.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace lx::admin {

// "Verslag huiswerk usb-stick": whose stick it is, when its pupil record was last written, how
// far the pupil got through the five home kinds and their norms. It reads the stick in the
// settings record's LastDrive and never writes to it.
class THuiswerkVerslagForm : public QDialog
{
    Q_OBJECT
public:
    explicit THuiswerkVerslagForm(QWidget *parent = nullptr);

    void btResultatenClick();
    void BitBtn1Click();

    QLabel *lbNaam = nullptr;
    QLabel *lbDatum = nullptr;
    QLabel *lbVooruitgang = nullptr;
    QLabel *lbNorm7 = nullptr;
    QLabel *lbNorm9 = nullptr;
    QLabel *lbNorm12 = nullptr;
    QLabel *lbNorm14 = nullptr;
    QLabel *lbNorm15 = nullptr;
    QPushButton *btResultaten = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The form's own copy of the stick's pupil record.
    PupilDat::TPupilRecord Record;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    QString StickFolder() const;
};

// "Resultaten huiswerk usb-stick": the lines of the stick's results log, drawn with the marks of
// the home program's own results page.
class THuiswerkTekstVerslagForm : public QDialog
{
    Q_OBJECT
public:
    explicit THuiswerkTekstVerslagForm(QWidget *parent = nullptr);

    QListWidget *lbResults = nullptr;
    QPushButton *btOK = nullptr;
};

// The name followed by how far the pupil got: the kind still to do tells it, unless the last kind
// is done.
QString ProgressText(const PupilDat::TPupilRecord &record);

// The start page's "bekijk de resultaten": the teacher picks the stick's drive, and the report
// opens when the stick holds this product's pupil record. Nothing is written to the stick.
void ViewHomeworkStickResults(QWidget *parent);

} // namespace lx::admin
