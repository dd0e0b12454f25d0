#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTableView;
class QTableWidget;

namespace lx::admin {

class TGroupPupilGrids;

// A row of the difficult-words table.
struct TDifficultWord
{
    QString Word;
    int ErrorCount = 0;
    QString Answers;
};

// The rows of a pupil's personal word list as the teacher sees them: words of the last 28 days
// that he spelled wrong at least once, most frequent first. The stored text is not changed.
QList<TDifficultWord> DifficultWords(const QString &personalWords, const QDate &today);

// "Bladeren moeilijke woorden": a pupil's difficult words, which the teacher can clear.
class TBrPersonalListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrPersonalListForm(QWidget *parent = nullptr);
    ~TBrPersonalListForm() override;

    void FillGrid();
    void DeleteButtonClick();
    void CloseButtonClick();

    TGroupPupilGrids *Grids = nullptr;
    QTableView *DBGrid1 = nullptr;
    QTableView *DBGrid2 = nullptr;
    QTableWidget *sg = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void ClearRows(int rows);
    bool m_shown = false;
};

} // namespace lx::admin
