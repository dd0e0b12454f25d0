#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lx::admin {

struct TComposeOutcome
{
    int Compared = 0;
    int Found = 0;
    QStringList SortedWords; // found words cut before their first "_", once each
};

// Appends every word of the text file that fits the spelling pattern (with exclusive: every
// word that does not), each followed by a blank, to the end of the last line; a text without
// lines gets one empty line first. Throws a Dutch error when the file cannot be read.
TComposeOutcome ComposeByPattern(const QString &path, const QString &pattern, bool exclusive, QStringList &lines);

// "Samenstellen woordenlijst": words of a chosen spelling pattern from a text file, added to
// the word list being edited.
class TMakeListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMakeListForm(QWidget *parent = nullptr);

    // The editor's text; the window appends to it.
    void SetLines(const QStringList &lines) { m_lines = lines; }
    const QStringList &Lines() const { return m_lines; }

    // The folder the file name is taken in (the program folder at first).
    void SetFolder(const QString &folder);
    const QString &Folder() const { return m_folder; }

    QLineEdit *edFileName = nullptr;
    QListWidget *lbFiles = nullptr;
    QLabel *lbFolder = nullptr;
    QListWidget *lbFolders = nullptr;
    QComboBox *cbDrives = nullptr;
    QComboBox *cbFileTypes = nullptr;
    QLineEdit *edPattern = nullptr;
    QCheckBox *cbExclusive = nullptr;
    QPushButton *btImport = nullptr;
    QPushButton *btHelp = nullptr;
    QPushButton *btClose = nullptr;

private:
    QString ChosenFile() const;
    void EnableStart();
    void FillFiles();
    void ImportClick();

    QStringList m_lines;
    QString m_folder;
};

} // namespace lx::admin
