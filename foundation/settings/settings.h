#pragma once

#include <QString>

#include <cstdint>

// The per-user settings of a program or module and the program-wide switches of its ini files.
// Each program (and each exercise module, which carries its own copy) has one of each.

struct TCFG
{
    int OpenPupilMapNo = 0;
    int LastPupilWorked = 0;
    int LastPupilMapWorked = 0;
    QString LastSession; // at most 20 characters
    int cSessions = 0;
    bool ShowLastResults = false;
    int LimitResults = 0;
    int LastExerciseMap = 0;
    int LastExercise = 0;
    int LastWordListMap = 0;
    int LastWordList = 0;
    int LastPupilMap = 0;
    int LastPupil = 0;
    int LastExercisePage = 0;
    QString ImportBitMapsLastDir; // at most 80 characters, like the three below
    QString BitMapEditor;
    QString EdexLastDir;
    QString CDRomVoicePath;
    int LastPupilResults = 0;
    std::uint16_t ijWidth = 0;
    QString VowelCharacter; // one character
    bool SetPupilFilter = false;
    int PupilFilter = 0;
    bool SetFilterOnCreate = false;
    bool RepeatList = false;
    bool Randomize = false;
    bool HideDesktop = false;
    bool UseAvailableSpeech = false;
    int MaxSizeTypeList = 0;
    bool UseAsPostOffice = false;
    QString LastDrive;
};

extern TCFG CFG;

// Flags of "lx.ini" and of the central register's "options.ini", set by ReadSettings.
extern bool DoSavePWords;
extern bool DoSaveWorkReports;
extern bool UseDoubleBuffer;
extern bool FlyingInfo;
extern bool DoHideDesktop;
extern bool CanAbortExercises;

// Schemas of the level list and of the personal word list.
extern const QString HeaderEList; // "ExerciseNo|Name|Tag|Page|Selected|"
extern const QString HeaderPList; // "ErrorCount|WordStr|Date|AnswerStr|CAangeboden|"

namespace Misc {

// Fills CFG from the registry section "Lexvane Nieuw" of the current user; "EdexLastDir"
// defaults to MainDir.
void ReadRegistry();
void ReadRegistry(const QString &mainDir);
// Writes every value of CFG back, with "LastWorked" = today as a short date.
void WriteRegistry();
// Reads "lx.ini" of the program folder and the central register's "options.ini".
void ReadSettings();
void ReadSettings(const QString &mainDir);

// The start-up of a program's settings: zeroes CFG and runs ReadSettings for MainDir. Every
// program and module calls it once before its first form (the unit start-up of the settings).
void InitSettings();

} // namespace Misc
