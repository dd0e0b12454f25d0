/*
 * Loads and saves the program's settings. Per-user values go between the global CFG and the user's
 * registry section, and program-wide switches are read into the flags below from lx.ini in the
 * main folder and from the central options file. ReadRegistry and WriteRegistry use the same keys,
 * and booleans are written as the texts "true" and "false", which readBool accepts on the way
 * back. ReadSettings and ReadRegistry do not depend on each other, and each leaves every field it
 * does not read as it was.
 */
#include "foundation/settings/settings.h"
#include "foundation/settings/xmeminifile.h"
#include "foundation/settings/centraloptions.h"

#include "platform/base/clock.h"
#include "platform/desktop/registry.h"
#include "platform/text/numbers.h"
#include "platform/ui/hourglass.h"

#include <QDir>

using namespace Qt::StringLiterals;

// The one shared instance; every function here reads or writes it directly.
TCFG CFG;

// Defaults until ReadSettings runs. Each is then replaced by its ini value, or by the same default
// when the key is missing.
bool DoSavePWords = true;
bool DoSaveWorkReports = true;
bool UseDoubleBuffer = true;
bool FlyingInfo = true;
bool DoHideDesktop = true;
bool CanAbortExercises = false;

// Column names, each followed by "|", so splitting on "|" gives an empty last part.
const QString HeaderEList = u"ExerciseNo|Name|Tag|Page|Selected|"_s;
const QString HeaderPList = u"ErrorCount|WordStr|Date|AnswerStr|CAangeboden|"_s;

namespace {

// The longest EdexLastDir kept on reading; a longer stored path is cut to its first 80 characters.
constexpr int PathLength = 80;

// A stored value that does not convert to int, such as "abc", gives def rather than 0.
int readInt(const QSettings &s, const QString &key, int def)
{
    bool ok = false;
    const int value = s.value(key, def).toInt(&ok);
    return ok ? value : def;
}

// Accepts a real bool, or the texts 1, 0, true and false in any case and with spaces around them.
// " TRUE " gives true, while "yes" or "2" gives def.
bool readBool(const QSettings &s, const QString &key, bool def)
{
    const QVariant value = s.value(key, def);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"1"_s || text == u"true"_s)
        return true;
    if (text == u"0"_s || text == u"false"_s)
        return false;
    return def;
}

// The text that WriteRegistry stores for every boolean, so the registry holds words that readBool
// reads back.
QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

namespace Misc {

void ReadRegistry(const QString &mainDir)
{
    // The returned handle is held for the whole function, so the section stays open while every
    // key is read.
    const auto reg = lx::desktop::openRegistrySection();
    const QSettings &s = *reg;
    CFG.OpenPupilMapNo = readInt(s, u"OpenPupilMap"_s, 0);
    CFG.ShowLastResults = readBool(s, u"ShowLastResults"_s, true);
    CFG.LimitResults = readInt(s, u"LimitResults"_s, -1);
    CFG.LastExerciseMap = readInt(s, u"LastExerciseMap"_s, 0);
    CFG.LastExercise = readInt(s, u"LastExercise"_s, 0);
    CFG.LastWordListMap = readInt(s, u"LastWordListMap"_s, 0);
    CFG.LastWordList = readInt(s, u"LastWordList"_s, 0);
    CFG.LastPupilMap = readInt(s, u"LastPupilMap"_s, 0);
    CFG.LastPupil = readInt(s, u"LastPupil"_s, 0);
    CFG.LastPupilWorked = readInt(s, u"LastPupilWorked"_s, 0);
    CFG.LastPupilMapWorked = readInt(s, u"LastPupilMapWorked"_s, 0);
    CFG.LastExercisePage = readInt(s, u"LastExercisePage"_s, 0);
    // Defaults to mainDir when the key is missing, and is cut to PathLength characters either way.
    CFG.EdexLastDir = s.value(u"EdexLastDir"_s, mainDir).toString().left(PathLength);
    CFG.LastPupilResults = readInt(s, u"LastPupilResults"_s, 0);
    CFG.SetPupilFilter = readBool(s, u"SetPupilFilter"_s, false);
    CFG.SetFilterOnCreate = readBool(s, u"SetFilterOnCreate"_s, false);
    // The stored SetPupilFilter is honoured only when SetFilterOnCreate is true; otherwise the
    // filter starts off.
    if (!CFG.SetFilterOnCreate)
        CFG.SetPupilFilter = false;
    CFG.PupilFilter = readInt(s, u"PupilFilter"_s, 0);
    CFG.UseAsPostOffice = readBool(s, u"UseAsPostOffice"_s, false);
    CFG.RepeatList = readBool(s, u"RepeatList"_s, false);
    CFG.Randomize = readBool(s, u"Randomize"_s, false);
    CFG.HideDesktop = readBool(s, u"HideDesktop"_s, true);
    CFG.MaxSizeTypeList = readInt(s, u"MaxSizeTypeList"_s, 20);
    CFG.UseAvailableSpeech = readBool(s, u"UseAvailableSpeech"_s, true);
    CFG.LastDrive = s.value(u"LastDrive"_s, QString()).toString();
}

void WriteRegistry()
{
    const auto reg = lx::desktop::openRegistrySection();
    QSettings &s = *reg;
    s.setValue(u"OpenPupilMap"_s, CFG.OpenPupilMapNo);
    // Stamps the day of this write. ReadRegistry does not read it back into CFG.
    s.setValue(u"LastWorked"_s, lx::shortDate(lx::Clock::today()));
    s.setValue(u"ShowLastResults"_s, boolText(CFG.ShowLastResults));
    s.setValue(u"LimitResults"_s, CFG.LimitResults);
    s.setValue(u"LastExerciseMap"_s, CFG.LastExerciseMap);
    s.setValue(u"LastExercise"_s, CFG.LastExercise);
    s.setValue(u"LastWordListMap"_s, CFG.LastWordListMap);
    s.setValue(u"LastWordList"_s, CFG.LastWordList);
    s.setValue(u"LastPupilMap"_s, CFG.LastPupilMap);
    s.setValue(u"LastPupil"_s, CFG.LastPupil);
    s.setValue(u"LastPupilWorked"_s, CFG.LastPupilWorked);
    s.setValue(u"LastPupilMapWorked"_s, CFG.LastPupilMapWorked);
    s.setValue(u"LastExercisePage"_s, CFG.LastExercisePage);
    s.setValue(u"EdexLastDir"_s, CFG.EdexLastDir);
    s.setValue(u"LastPupilResults"_s, CFG.LastPupilResults);
    s.setValue(u"SetPupilFilter"_s, boolText(CFG.SetPupilFilter));
    s.setValue(u"SetFilterOnCreate"_s, boolText(CFG.SetFilterOnCreate));
    s.setValue(u"PupilFilter"_s, CFG.PupilFilter);
    s.setValue(u"RepeatList"_s, boolText(CFG.RepeatList));
    s.setValue(u"Randomize"_s, boolText(CFG.Randomize));
    s.setValue(u"HideDesktop"_s, boolText(CFG.HideDesktop));
    s.setValue(u"MaxSizeTypeList"_s, CFG.MaxSizeTypeList);
    s.setValue(u"UseAvailableSpeech"_s, boolText(CFG.UseAvailableSpeech));
    s.setValue(u"UseAsPostOffice"_s, boolText(CFG.UseAsPostOffice));
    s.setValue(u"LastDrive"_s, CFG.LastDrive);
    // Flushes the writes to the registry before the handle goes out of scope.
    s.sync();
}

void ReadSettings(const QString &mainDir)
{
    // Shows the busy cursor for as long as both ini files are read.
    lx::ui::Hourglass hourglass;
    const TXMemIniFile lx(mainDir + u"/lx.ini"_s);
    // ReadBoolean counts only "true", in any case, as true, so a file holding "1" turns a flag
    // off.
    DoSavePWords = lx.ReadBoolean(u"reports"_s, u"savepwords"_s, true);
    DoSaveWorkReports = lx.ReadBoolean(u"reports"_s, u"saveworkreport"_s, true);
    UseDoubleBuffer = lx.ReadBoolean(u"options"_s, u"usedoublebuffer"_s, true);
    FlyingInfo = lx.ReadBoolean(u"options"_s, u"flyinginfo"_s, true);
    DoHideDesktop = lx.ReadBoolean(u"options"_s, u"dohidedesktop"_s, true);
    const TXMemIniFile options(CentralOptions::PathFromProduct(mainDir));
    // Only exactly "1" allows aborting. A missing key reads as "0", and any other text, "true"
    // included, leaves it off.
    CanAbortExercises = options.readString(CentralOptions::Section, CentralOptions::CanAbort, u"0"_s) == u"1"_s;
}

} // namespace Misc
