#pragma once

#include "foundation/settings/shownvalue.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace lx::admin {

// "Letters": the three letter lists (vowel, consonant and own groups), one group per line.
// A list keeps every line it was read with: the grid has 36 rows, more when the file has more.
class TBrFonemsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrFonemsForm(QWidget *parent = nullptr);

    static constexpr int GridRows = 36;

    QTabWidget *pcLists = nullptr;
    QTableWidget *sgVowels = nullptr;
    QTableWidget *sgConsonants = nullptr;
    QTableWidget *sgUser = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btHelp = nullptr;
    QPushButton *btCancel = nullptr;

    // The non-empty cells of a grid, top to bottom.
    static QStringList GridLines(const QTableWidget &grid);

private:
    QTableWidget *AddList(const QString &name, const QString &caption);
    void ShowStored(int list);
    QStringList ChangedElsewhere();
    void OkClick();

    // Per list: the file's lines and the grid's groups as last shown, so that OK writes only the
    // lists she changed, and never over another teacher's change made since.
    TShownValue<QStringList> m_shown[3];
};

} // namespace lx::admin
