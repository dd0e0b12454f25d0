#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace lx::ui {
class THTMLabel;
}

namespace Zandor {

class TMainCDBZANDOR;

// "Importeren leerlingen": the choice between the EDEX import of one group and the take-over
// of an old version's groups and pupils. Both write into the manager's register and show the
// new rows in its window.
class TSelectImportForm : public QDialog
{
    Q_OBJECT
public:
    TSelectImportForm(TMainCDBZANDOR &manager, QWidget *parent = nullptr);

    void htmResultsAnchorClick(const QString &anchor);
    void ImportEdexGroup();
    void TakeOverOldVersion();

private:
    void ShowImported(int pupilMapNo);

    TMainCDBZANDOR &m_manager;
    lx::ui::THTMLabel *htmResults = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
    QProgressBar *pb = nullptr;
    int SavedHeight = 0;
};

} // namespace Zandor
