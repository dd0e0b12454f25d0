#pragma once

#include "utilities/manager/edexfiles.h"

#include <QDialog>

class QListWidget;

namespace Zandor {

// "Importeren edexbestand": the teacher opens a folder's EDEX files, picks one group and sees
// its pupils; OK hands that group to the import.
class TEdexImportForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEdexImportForm(const QString &startFolder, QWidget *parent = nullptr);

    void btSearchClick();
    void PupilMapsLBClick();
    void BitBtn1Click();

    // Reads the EDEX files of a folder into the lists (what btSearchClick does after its dialog).
    void LoadFolder(const QString &folder);

    int GroupCount() const;
    QString SelectedGroupName() const;
    const QStringList &SelectedPupilLines() const { return m_selectedPupilLines; }
    const QString &Folder() const { return m_folder; }

private:
    void FillGroupList();
    void FillPupilList(const QString &code);

    QString m_startFolder;
    QString m_folder;
    Edex::TEdexFiles m_files;
    QStringList m_selectedPupilLines;
    QListWidget *PupilMapsLB = nullptr;
    QListWidget *PupilsLB = nullptr;
};

} // namespace Zandor
