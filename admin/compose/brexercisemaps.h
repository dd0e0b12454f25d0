#pragma once

#include "admin/widgets/contentgrid.h"

#include <QDate>
#include <QStringList>

class QPlainTextEdit;

namespace lx::admin {

// "Oefeningenmappen": the teacher's exercise folders, each opened in its exercises window, and
// their export to and import from ".lxz" files.
class TBrExerciseMapsForm : public TContentForm
{
    Q_OBJECT
public:
    explicit TBrExerciseMapsForm(QWidget *parent = nullptr);
    ~TBrExerciseMapsForm() override;

    void EditFolder();
    void ExportFolder();
    void ImportFolder();
    void PrintFolder();

    QPushButton *btEdit = nullptr;
    QPushButton *btImport = nullptr;
    QPushButton *btExport = nullptr;
    QPushButton *btPrint = nullptr;
    QPlainTextEdit *memoDescription = nullptr;

    void done(int result) override;

protected:
    void DeleteRow() override;

private:
    void RowChanged();
    void DescriptionEdited();
    int CurrentMapNo() const;
    QString CurrentName() const;

    bool m_showingMemo = false;
    QString m_shownMemo; // the description as last shown from the row
};

// The lines of a folder's printed overview, on a date.
QStringList ExerciseOverviewLines(int exerciseMapNo, const QString &mapName, const QDate &date);

// Rows of a table whose field holds the value (pupils on a folder, exercises on a list).
int CountUsers(const QString &tableName, const QString &field, int value);

} // namespace lx::admin
