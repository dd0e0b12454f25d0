#pragma once

#include <QString>
#include <QStringList>

// The central register manager's own settings, kept in "options.ini" of its folder.
struct TZANDORCFG
{
    QString EdexPath;        // folder of the last EDEX import, lower case, with a trailing "/"
    bool ExtraGroupOptions = false; // the group details panel is open
    bool ExtraPupilOptions = false; // the pupil details panel is open
    // Set by ReadOptions. A manager whose start failed before reading its options writes
    // nothing back, so a failed start never wipes the file.
    bool Loaded = false;
};

extern TZANDORCFG ZandorCFG;

namespace Zandor {

// Reads [options] "edexpath", "extragroupoptions" and "extrapupiloptions" of
// MainDir/options.ini into the record; a missing file or key keeps the defaults.
void ReadOptions(TZANDORCFG &cfg, const QString &managerMainDir);
void ReadOptions();
// Writes the three keys back and saves the file at once; nothing when the record was never
// read. Returns false with a Dutch message in *error when the file cannot be written.
bool WriteOptions(const TZANDORCFG &cfg, const QString &managerMainDir, QString *error = nullptr);
bool WriteOptions(QString *error = nullptr);

// The two options of the pupil programs, as the manager's page "Meer" shows them.
struct TPupilOptions
{
    QString storedPassword; // as stored: a hash, a password in the clear (older versions) or empty
    bool canAbort = false;  // "canabort" is exactly "1"
};
TPupilOptions ReadPupilOptions(const QString &managerMainDir);
// Writes "p" and "canabort" ("1" or "0") at once.
bool WritePupilOptions(const TPupilOptions &options, const QString &managerMainDir, QString *error = nullptr);
// For a manager that showed `shown` (as then stored) and now holds `entered`: writes the options
// she changed, and hashes a password in the clear that nobody changed. When another user has
// changed one of her options since it was shown, nothing is written and *changedElsewhere names
// them. False with a Dutch message in *error when the file cannot be written.
bool WritePupilOptionChanges(const TPupilOptions &shown, const TPupilOptions &entered, const QString &managerMainDir,
                             QStringList *changedElsewhere, QString *error = nullptr);

} // namespace Zandor
