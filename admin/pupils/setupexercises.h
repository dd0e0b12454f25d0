#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace lx::db {
class TTable;
}

namespace lx::admin {

// What a norm field may hold.
enum class TNormKind {
    Percentage, // a whole number from 0 to 100
    Count,      // a whole number of at least 1
    Seconds,    // a time in seconds above 0, decimals allowed
};

// One edit of the per-pupil exercise parameters: on exercise page `page` (1 to 14), the caption
// left of the edit, the PSettings field it edits, the unit right of it.
struct TNormField
{
    int page;
    QString caption;
    QString field;
    QString unit;
    TNormKind kind;
    int maxLength = 0; // 0: no limit of its own
};

// Every edited field, page by page in the order they are shown.
const QList<TNormField> &NormFields();
constexpr int ExercisePageCount = 14;

// The typed text as the field's value; nullopt with a Dutch message in *error when the text is no
// number or out of the field's limits.
std::optional<double> ParseNorm(const TNormField &field, const QString &text, QString *error);
// The field's value as the edit shows it (Dutch decimal comma for times).
QString NormText(const TNormField &field, double value);

// An edit bound to one field of the pupil's settings row. The first change puts the row in edit
// state; the value reaches the row when the edit is left. A text that is no allowed value is
// refused with a message and the row keeps its old value.
class TNormEdit;

// "Leerlinginstellingen van de oefeningen": one pupil's norms for each exercise page. The opener
// points it at its PSettings cursor; edits stay pending in that row until the opener posts it.
class TSetUpExercisesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetUpExercisesForm(QWidget *parent = nullptr);
    ~TSetUpExercisesForm() override;

    // The DataSet of the form's DataSource: the row every edit works on.
    void SetDataSet(lx::db::TTable *settings);
    // Shows the page of this exercise page number; a number outside 1 to 14 leaves it as it was.
    void ShowExercisePage(int exercisePageNo);
    QLineEdit *EditOf(const QString &field) const;
    // Stores the edit that has the focus; false (the form stays) when its text was refused.
    bool CommitEdits();
    void done(int result) override;

    QListWidget *DBCtrlGrid1 = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btHelp = nullptr;

    std::unique_ptr<lx::db::TTable> ExercisePages;

private:
    void BuildForm();
    QWidget *BuildPage(int page);
    void FillPages();

    QPointer<lx::db::TTable> m_settings;
    QList<TNormEdit *> m_edits;
};

} // namespace lx::admin
