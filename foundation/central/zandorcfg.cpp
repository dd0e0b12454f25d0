/*
 * Reads and writes the manager's own settings and the pupil programs' options, all in the ini file
 * that PathInManager finds in the manager's folder. ReadOptions fills the global ZandorCFG, and
 * WriteOptions writes it back only after that read. WritePupilOptionChanges reads the pupil
 * options again at save time. It then weighs what was shown, what was entered and what the file
 * holds now.
 */
#include "foundation/central/zandorcfg.h"

#include "foundation/helpers/xdos.h"
#include "foundation/settings/centraloptions.h"
#include "foundation/settings/shownvalue.h"
#include "foundation/settings/teachergate.h"
#include "foundation/settings/xmeminifile.h"

using namespace Qt::StringLiterals;

TZANDORCFG ZandorCFG;

namespace Zandor {

using namespace CentralOptions;

void ReadOptions(TZANDORCFG &cfg, const QString &managerMainDir)
{
    const TXMemIniFile ini(PathInManager(managerMainDir));
    // A missing EdexPath becomes empty, while the two flags fall back to the values the record
    // already holds.
    cfg.EdexPath = ini.readString(Section, EdexPath, QString());
    cfg.ExtraGroupOptions = ini.ReadBoolean(Section, ExtraGroupOptions, cfg.ExtraGroupOptions);
    cfg.ExtraPupilOptions = ini.ReadBoolean(Section, ExtraPupilOptions, cfg.ExtraPupilOptions);
    cfg.Loaded = true;
}

void ReadOptions()
{
    ReadOptions(ZandorCFG, XDos::MainDir());
}

bool WriteOptions(const TZANDORCFG &cfg, const QString &managerMainDir, QString *error)
{
    if (!cfg.Loaded)
        return true;
    TXMemIniFile ini(PathInManager(managerMainDir));
    ini.writeString(Section, EdexPath, cfg.EdexPath);
    ini.WriteBoolean(Section, ExtraGroupOptions, cfg.ExtraGroupOptions);
    ini.WriteBoolean(Section, ExtraPupilOptions, cfg.ExtraPupilOptions);
    return ini.save(error);
}

bool WriteOptions(QString *error)
{
    return WriteOptions(ZandorCFG, XDos::MainDir(), error);
}

TPupilOptions ReadPupilOptions(const QString &managerMainDir)
{
    const TXMemIniFile ini(PathInManager(managerMainDir));
    TPupilOptions options;
    options.storedPassword = ini.readString(Section, Password, QString());
    options.canAbort = ini.readString(Section, CanAbort, QString()) == u"1"_s;
    return options;
}

bool WritePupilOptions(const TPupilOptions &options, const QString &managerMainDir, QString *error)
{
    TXMemIniFile ini(PathInManager(managerMainDir));
    ini.writeString(Section, Password, options.storedPassword);
    ini.writeString(Section, CanAbort, options.canAbort ? u"1"_s : u"0"_s);
    return ini.save(error); // holds the teacher password's hash: for the school's group alone
}

bool WritePupilOptionChanges(const TPupilOptions &shown, const TPupilOptions &entered, const QString &managerMainDir,
                             QStringList *changedElsewhere, QString *error)
{
    changedElsewhere->clear();
    // Read again at save time, so the conflict check and the untouched fields use what the file
    // holds now, not what was shown.
    const TPupilOptions now = ReadPupilOptions(managerMainDir);
    const lx::TShownValue<QString> password{shown.storedPassword, shown.storedPassword};
    const lx::TShownValue<bool> canAbort{shown.canAbort, shown.canAbort};
    // Starting from the current contents means an option she left alone is written back as another
    // user stored it.
    TPupilOptions written = now;
    if (password.ChangedHere(entered.storedPassword)) {
        if (password.ChangedElsewhere(now.storedPassword))
            *changedElsewhere << u"Wachtwoord"_s;
        written.storedPassword = entered.storedPassword;
    } else {
        written.storedPassword = TeacherGate::Upgrade(now.storedPassword); // never kept in the clear
    }
    if (canAbort.ChangedHere(entered.canAbort)) {
        if (canAbort.ChangedElsewhere(now.canAbort))
            *changedElsewhere << u"Voortijdig afbreken"_s;
        written.canAbort = entered.canAbort;
    }
    // On a conflict the result is still true with nothing written, so the caller must look at
    // *changedElsewhere, not only at the return value.
    if (!changedElsewhere->isEmpty())
        return true;
    if (written.storedPassword == now.storedPassword && written.canAbort == now.canAbort)
        return true; // nothing of hers to store: what another user stored stays as it is
    return WritePupilOptions(written, managerMainDir, error);
}

} // namespace Zandor
