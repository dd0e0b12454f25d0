#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// The name of an item inserted into a folder and not yet finished.
extern const QString kNewExercise;

// "Kiezen oefeningenmap": a folder and an exercise of it. The chosen exercise is always a finished
// item: OK on a heading moves on to the first item below it.
class TPickExerciseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPickExerciseForm(QWidget *parent = nullptr);
    ~TPickExerciseForm() override;

    void SetExerciseMapNo(int exerciseMapNo);
    int ExerciseMapNo() const;
    // The name of the current folder row.
    QString ExerciseMapName() const;
    void SetExerciseNo(int exerciseNo);
    int ExerciseNo() const;

    QTableView *grMaps = nullptr;
    QTableView *grExercises = nullptr;
    QPlainTextEdit *memoWordList = nullptr;
    QLabel *imgPage = nullptr;

    void done(int result) override;

private:
    void ExerciseChanged();
    // Steps forward from the current row to the first item; false when only headings are left.
    bool MoveToItem();
    bool IsUnfinished() const;

    std::unique_ptr<lx::db::TTable> tbMaps;
    std::unique_ptr<lx::db::TTable> tbExercises;
    std::unique_ptr<lx::db::TTable> tbLists;
    std::unique_ptr<lx::db::TTable> tbPages;
    lx::db::TTableModel *m_mapModel = nullptr;
    lx::db::TTableModel *m_exerciseModel = nullptr;
};

} // namespace lx::admin
