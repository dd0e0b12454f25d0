#pragma once

#include "foundation/settings/shownvalue.h"

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace lx::admin {

// "stations.txt" in MainDir: extra drives for the homework stick, one a line.
QString StationsFilePath();
// The lines of a memo text as the file stores them: none for an empty memo, and a final line
// break adds no empty line.
QStringList MemoLines(const QString &text);
// What the form asks for: a drive letter on Windows, a mounted folder elsewhere.
QString StationsHelpText();

// "Huiswerk stations": the stations the stick choosers offer beside the drives they find.
class TedStationsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TedStationsForm(QWidget *parent = nullptr);

    void OpenButtonClick();

    QPlainTextEdit *mmStations = nullptr;
    QPushButton *OpenButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    void ShowStored();

    // The file's lines and the memo's as last shown: OK writes only a text she changed, and never
    // over another teacher's change made since.
    TShownValue<QStringList> m_shown;
};

} // namespace lx::admin
