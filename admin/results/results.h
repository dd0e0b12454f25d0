#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// The result rows in the overview's column order with Dutch dates and times. For the grid a
// dictation's percentage is marked as a share of the whole typing list (" (tot.)") and a passed
// row is green; for printing the plain values.
class TResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TResultsModel(lx::db::TTableModel *source, bool forGrid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The source's value of a field in a row.
    QVariant FieldValue(int row, const QString &field) const;
    // The row's turn as the module marked it, a turn cut off by the session's end never.
    bool Passed(int row) const;

private:
    QPointer<lx::db::TTableModel> m_source;
    bool m_forGrid;
};

// Cells of the result grid: the text at the top left, clipped short of the right edge; green for
// a passed row, selected or not.
class TResultCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// "Werkoverzicht": every turn of one pupil in every exercise folder, the marked-up report of the
// chosen turn, printing the rows and deleting all of them.
class TResultsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TResultsForm(QWidget *parent = nullptr);
    ~TResultsForm() override;

    // Positions the form on the pupil and on his result `resultNo` (his first when 0 or not
    // his). False when the central register has no such pupil.
    bool SetPupil(int pupilNo, int resultNo = 0);
    // Opens the overview modally on one pupil and one turn, as a chart point or a link does.
    static void ShowForPupil(QWidget *parent, int pupilNo, int resultNo = 0);

    void PrintButtonClick();
    void DeleteButtonClick();
    int CurrentResultNo() const;
    int ResultCount() const;

    QLabel *Label3 = nullptr;
    QTableView *DBGrid3 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *BitBtn1 = nullptr;  // "Help"
    QPushButton *CloseButton = nullptr;

    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbResults;
    std::unique_ptr<lx::db::TTable> Exercises;

private:
    void OpenTables();
    void BuildForm();
    void ResultChanged();
    QString FirstName() const;

    lx::db::TTableModel *m_source = nullptr;
    TResultsModel *m_gridModel = nullptr;
    TResultsModel *m_printModel = nullptr;
};

} // namespace lx::admin
