#pragma once

#include "admin/widgets/folderpicker.h"

class QPlainTextEdit;

namespace lx::admin {

// The name of an item inserted into a folder and not yet finished.
extern const QString kNewExercise;

// "Kiezen oefeningenmap": a folder and an exercise of it. The chosen exercise is always a finished
// item: OK on a heading moves on to the first item below it.
class TPickExerciseForm : public TFolderPickerForm
{
    Q_OBJECT
public:
    explicit TPickExerciseForm(QWidget *parent = nullptr);
    ~TPickExerciseForm() override;

    void SetExerciseMapNo(int exerciseMapNo) { LocateMap(exerciseMapNo); }
    int ExerciseMapNo() const { return MapNo(); }
    // The name of the current folder row.
    QString ExerciseMapName() const;
    void SetExerciseNo(int exerciseNo) { LocateItem(exerciseNo); }
    int ExerciseNo() const { return ItemNo(); }

    QTableView *grExercises = nullptr;
    QPlainTextEdit *memoWordList = nullptr;
    QLabel *imgPage = nullptr;

private:
    void ItemChanged() override;
    bool CanTake() override;

    std::unique_ptr<lx::db::TTable> tbLists;
    std::unique_ptr<lx::db::TTable> tbPages;
};

} // namespace lx::admin
