#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace lx::admin {

class TGroupPupilGrids;

// "Maken huiswerkdiskette": the teacher picks a pupil with a level and writes his homework stick.
class THomeDiskByTeacherForm : public QDialog
{
    Q_OBJECT
public:
    explicit THomeDiskByTeacherForm(QWidget *parent = nullptr);
    ~THomeDiskByTeacherForm() override;

    void btMakeDiskClick();
    void btExitClick();

    TGroupPupilGrids *Grids = nullptr;
    QTableView *DBGrid1 = nullptr; // groups
    QTableView *DBGrid2 = nullptr; // pupils with a settings row
    QPushButton *btMakeDisk = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *btExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // The stick of the chosen pupil with this level (StickWriter::StickLevel).
    void MakeHomeworkDisk(const QString &drive, int exerciseNo);
};

} // namespace lx::admin
