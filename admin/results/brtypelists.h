#pragma once

#include <QDialog>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// The word column of a typing list: a mastered word behind a check mark.
class TTypeWordDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TTypeWordDelegate(std::function<bool(int row)> mastered, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<bool(int)> m_mastered;
};

// "Bladeren typlijsten": the typing lists of the dictation exercise by group and pupil, how much
// of a list is mastered, printing a pupil's list and deleting it.
class TBrTypeListsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrTypeListsForm(QWidget *parent = nullptr);
    ~TBrTypeListsForm() override;

    bool LocateGroup(int pupilMapNo);
    bool LocatePupil(int pupilNo);
    int PupilNo() const;
    QString FullName() const;
    // The pupil's norm for a mastered word (his Ex8TypeCorrectNorm).
    int TypeCorrectNorm() const;
    bool RowMastered(int row) const;

    void PrintClick();
    void DeleteClick();
    void CloseClick();

    QTableView *DBGrid1 = nullptr;  // groups
    QTableView *DBGrid2 = nullptr;  // pupils
    QTableView *DBGrid3 = nullptr;  // typing list
    QLabel *lbSummary = nullptr;
    QPushButton *btPrint = nullptr;
    QPushButton *btDelete = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *btHelp = nullptr;

    std::unique_ptr<lx::db::TTable> tbPupilMaps;
    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbTypeList;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OpenTables();
    void BuildForm();
    void PupilChanged();

    lx::db::TTableModel *m_mapModel = nullptr;
    lx::db::TTableModel *m_pupilModel = nullptr;
    lx::db::TTableModel *m_listModel = nullptr;
    bool m_shown = false;
};

} // namespace lx::admin
