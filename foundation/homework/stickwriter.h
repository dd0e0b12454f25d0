#pragma once

#include "foundation/homework/pupildat.h"

#include <QString>

#include <optional>

class TSyllables;

namespace lx::db {
class TTable;
}

// Writing a pupil's homework stick: the steps both stick writers share, without widgets. The
// writers build the pupil record from their tables, look at what the stick holds, ask their
// user where needed and then run WriteStick under a progress window.
namespace StickWriter {

// Where the writer is in its work; the progress window shows it.
class TProgress
{
public:
    virtual ~TProgress() = default;
    virtual void SetActivity(const QString &text) = 0;
    virtual void SetProgress(int value) = 0;
    // After each file written beside its name, put in its place or removed: the window repaints,
    // as one large copy takes a while.
    virtual void FileDone(const QString &name) = 0;
};

// The progress values after the program copy and after the pupil record: the teacher program's
// writer shows 80 and 85, the launcher's 70 and 80.
struct TProgressSteps
{
    int AfterProgram = 80;
    int AfterRecord = 85;
};

struct TStickContent
{
    PupilDat::TPupilRecord Record;      // everything but the checksum, which the writer fills
    std::optional<QString> WordListText; // the word list's text; none when the list is gone
};

// Why no stick can be written for a pupil's level; both writers refuse before the drive is
// chosen, so the stick keeps what it holds.
enum class TStickRefusal {
    None,
    NoLevelLeft,  // neither his level nor a later one of his list can go on a stick
    SortingLevel, // screen 1 or 3: the home program cannot practise its list
};

struct TStickLevel
{
    int ExerciseNo = -1;
    TStickRefusal Refusal = TStickRefusal::None;
};

// The level a stick carries for a pupil's settings row (the current row of a PSettings cursor).
// An exercise that is unfinished (lx::levels::IsUnfinishedExercise) or whose word list is
// missing or gives no word (StickFiles::HasWords) cannot go on a stick: it is passed over to the
// next level of his list that can, as the launcher passes over an unfinished one. A current
// exercise the folder lacks is given back as it is. Reads Exer and LISTS.
TStickLevel StickLevel(const lx::db::TTable &settings);

// The refusal of a sorting level, in both writers.
QString SortingLevelMessage();

// The stick of a pupil from his settings row: the record with the given name, the settings' norms
// and the level exerciseNo (StickLevel), and that exercise's word list, looked up by folder and
// number, or by number alone as the teacher program does. Reads Exer and LISTS of the product
// database.
TStickContent ContentFromSettings(const QString &name, int pupilMapNo, int pupilNo, const lx::db::TTable &settings,
                                  int exerciseNo, bool lookupByFolder);

// What a stick holds before it is written.
struct TStickState
{
    QString Identity;           // [info] "name" of its "info.ini": "lexvane", "" or another product
    bool HasRecord = false;     // a readable "pupil.dat"
    PupilDat::TPupilRecord Record;
    bool HasResults = false;    // a "results.txt" with at least one line
};

// The stick folder of the drive, created when missing; throws EStickFileError when it cannot be.
QString PrepareStickFolder(const QString &drive);
// Section "info", key "name" of the stick's "info.ini", after creating the stick folder.
QString GetHuiswerkIDStr(const QString &drive);
TStickState InspectStick(const QString &stickFolder);

// Whom the question speaks to: the teacher ("u") or, in the launcher, the pupil ("je").
enum class TAsking { Teacher, Pupil };

// The question to put before the stick is written, or "" when writing destroys nothing of
// another pupil and no homework log: a stick that belongs to another pupil, or that holds
// results the teacher may not have read yet.
QString OverwriteQuestion(const TStickState &state, const PupilDat::TPupilRecord &record,
                          TAsking asking = TAsking::Teacher);

// Writes the stick folder: removes the old results log, writes "0.txt" over the old word list
// (or, when the content has no word list, removes the old one) and "pupil.dat", copies the home
// program when the stick's copy is missing or older or newer than the product folder's, the
// settings and sound files, and the help file when it is missing. Files that the product folder
// lacks are left out. Every file is for its owner and the school's group. First it removes the
// hidden files a cut-off writing left. Nothing on the stick changes until all of it can be written
// (TStickBatch): a stick that is full, or a file this account may not change, throws
// EStickFileError naming the file and the cause, and the stick keeps what it held, its results log
// too. "pupil.dat" goes last and the old files go after it, with the old word list kept beside the
// new one until then; the old results log goes just before it: a stick pulled out at any moment is
// read by lxhome and the teacher as the old stick or as the new one, with results only of the pupil
// whose record is on it, and the message says which, and whether the old results are still on it.
void WriteStick(const QString &stickFolder, const QString &mainDir, const TStickContent &content,
                const TProgressSteps &steps, TProgress &progress, TSyllables &syllables);

// The home program's file name in the product folder and on the stick.
QString HomeProgramName();

} // namespace StickWriter
