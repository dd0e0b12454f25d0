#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace lx::db {
class TTable;
}

namespace lx::admin {

class TFindDialog;
class TReplaceDialog;

// The word-list editor: the text (Lines) of one word list, with files, find and replace,
// printing, syllable splitting, marking, syllable exceptions, composing by pattern and
// statistics. OK keeps the text for the caller to store; "&Annuleren" drops it.
class TDBEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDBEditorForm(QWidget *parent = nullptr);
    ~TDBEditorForm() override;

    // The memo's text as lines ("" gives no lines) and as the word list's Lines field
    // (lines joined by CR LF).
    void SetLines(const QStringList &lines);
    QStringList Lines() const;
    void SetFieldText(const QString &text);
    QString FieldText() const;
    // The list as it is stored now, put in as one step that Ctrl+Z undoes: after a refused
    // store the teacher sees what is stored and can still take her own text back.
    void ShowStoredText(const QString &fieldText);

    // The file "Op&slaan" writes to; empty until a file is opened or saved.
    const QString &FileName() const { return m_fileName; }

    QMenuBar *MainMenu = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    QMenu *PopupMenu = nullptr;

    QAction *actNew = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actPrint = nullptr;
    QAction *actCut = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actDelete = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actFind = nullptr;
    QAction *actFindNext = nullptr;
    QAction *actReplace = nullptr;
    QAction *actSplit = nullptr;
    QAction *actNewSplit = nullptr;
    QAction *actRemoveSplit = nullptr;
    QAction *actCompose = nullptr;
    QAction *actStatistics = nullptr;
    QAction *actMark = nullptr;
    QAction *actPopupNewSyllable = nullptr;

    TFindDialog *FindDialog = nullptr;
    TReplaceDialog *ReplaceDialog = nullptr;

    void NewFile();
    void OpenFile();
    void SaveFile();
    void SaveFileAs();
    void PrintText();
    // Searches with the dialog's text and options, selects what it finds; false (after the
    // not-found message) when nothing is found.
    bool FindNext(const TFindDialog &dialog);
    void ReplaceText(bool all);
    void SplitIntoSyllables();
    void RemoveSplitting();
    void NewSyllable();
    void Mark();
    void Compose();
    void ShowStatistics();

private:
    void BuildMenus();
    void UpdateActions();
    void WriteFile(const QString &path);
    QString StartFolder() const;

    QString m_fileName;
};

// Opens the editor on the current row of the word lists (LISTS): the row goes into editing,
// the caption is the list's name, OK stores the text and "&Annuleren" leaves the row as it was.
// A store refused because another user changed, took or deleted the list meanwhile brings the
// editor back with the list as it is stored now (or closes it when the list is gone); the text
// is stored only over the list as the editor last showed it, under the row's lock.
// Returns whether the row was stored.
bool EditWordListRow(lx::db::TTable &lists, QWidget *parent = nullptr);
// The same for the word list with this number; false also when there is no such list.
bool EditWordList(int wordListNo, QWidget *parent = nullptr);

} // namespace lx::admin
