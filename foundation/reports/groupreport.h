#pragma once

#include "foundation/reports/resultrules.h"

#include <QDate>
#include <QList>
#include <QString>

namespace lx::printing {
class TMakeRTF;
}

// The group's text report, written from what was read of the tables; no table or form here.
namespace Reports {

struct TPupilReport
{
    QString firstName;
    QString fullName;
    bool hasSettings = false;
    bool locked = false;        // the central manager is editing his row
    QString folderName;         // his current exercise folder
    int dictationNorm = 0;      // Ex8PercCorrect
    QList<TTurnFacts> turns;    // his results in his current folder
    QString personalWords;
};

struct TGroupReport
{
    QString groupName;
    QList<TPupilReport> pupils;
};

// In HTML mode the difficult words become a table of marker characters that the mail turns
// into HTML; otherwise they are two tab-separated columns.
void WriteGroupReport(lx::printing::TMakeRTF &rtf, const TGroupReport &group, const QDate &today, bool htmlMode);
void AddDifficultWords(lx::printing::TMakeRTF &rtf, const QString &firstName, const QString &personalWords,
                       const QDate &today, bool htmlMode);

// "geen niveaus voldoende gemaakt", "1 niveau voldoende gemaakt", "3 niveaus voldoende gemaakt".
QString PassedLevelsText(int passed);

} // namespace Reports
