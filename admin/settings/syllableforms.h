#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// The syllable exceptions, opened where the syllable splitter reads them (the product's table
// when it has one, else the central register's). Throws the engine's error, or a Dutch one when
// no table was found, so the window does not open.
std::unique_ptr<lx::db::TTable> OpenSyllableTable();

// "Nieuwe lettergreepverdeling": one exception from a selection in the word-list editor.
class TNewSyllableForm : public QDialog
{
    Q_OBJECT
public:
    explicit TNewSyllableForm(QWidget *parent = nullptr);
    ~TNewSyllableForm() override;

    // The editor presets both edits from its selection ("kin-de-ren": kinderen, kin-de-ren).
    void SetSelection(const QString &selection);

    QLineEdit *edWord = nullptr;
    QLineEdit *edSyllables = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    void accept() override;

private:
    std::unique_ptr<lx::db::TTable> tbSyllable;
};

// "Lettergrepen": every stored split, to add, change and delete.
class TBrSyllablesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrSyllablesForm(QWidget *parent = nullptr);
    ~TBrSyllablesForm() override;

    QTableView *grSyllables = nullptr;
    QLineEdit *edWord = nullptr;
    QLineEdit *edSyllables = nullptr;
    QLineEdit *edSearch = nullptr;
    QPushButton *btNew = nullptr;
    QPushButton *btDelete = nullptr;
    QPushButton *btClose = nullptr;

    lx::db::TTable &Table() { return *tbSyllable; }

    void reject() override; // Escape stores like "&Afsluiten"

private:
    // Posts a row being edited or added; false (the row stays in editing) when refused.
    bool StorePending();
    void ShowCurrent();
    void FieldEdited(const QString &field, const QString &text);
    void SearchChanged(const QString &text);
    void NewClick();
    void DeleteClick();
    void CloseClick();
    void RowChosen(int row);

    std::unique_ptr<lx::db::TTable> tbSyllable;
    lx::db::TTableModel *m_model = nullptr;
    bool m_changed = false;
    bool m_showing = false;
    // The row's texts as last shown: an edit begun on them is stored only over them.
    QString m_shownWord;
    QString m_shownSplit;
};

} // namespace lx::admin
