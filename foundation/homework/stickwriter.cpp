#include "foundation/homework/stickwriter.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/stickbatch.h"
#include "foundation/homework/stickentries.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/unfinished.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace StickWriter {
namespace {

QString inFolder(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

[[noreturn]] void fail(const QString &message)
{
    throw PupilDat::EStickFileError(message);
}

// A stick's file system may keep file times in steps of two seconds: closer than that is the
// same date.
bool sameFileDate(const QString &a, const QString &b)
{
    return qAbs(QFileInfo(a).lastModified().msecsTo(QFileInfo(b).lastModified())) < 2000;
}

} // namespace

QString HomeProgramName()
{
#ifdef Q_OS_WIN
    return u"lxhome.exe"_s;
#else
    return u"lxhome"_s;
#endif
}

TStickLevel StickLevel(const lx::db::TTable &settings)
{
    const int folder = settings.FieldByName(u"ExerciseMapNo"_s).AsInteger();
    const int current = settings.FieldByName(u"ExerciseNo"_s).AsInteger();
    lx::db::TTable exercises(Aliases::Product, u"Exer"_s);
    exercises.SetReadOnly(true);
    exercises.SetIndexFieldNames(u"ExerciseMapNo;ExerciseNo"_s);
    exercises.Open();
    lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetReadOnly(true);
    lists.SetIndexFieldNames(u"WordListNo"_s);
    lists.Open();
    // Of the exercise current on the cursor.
    const auto canGoOnStick = [&] {
        return !lx::levels::IsUnfinishedExercise(exercises.FieldByName(u"Name"_s).AsString(),
                                                 exercises.FieldByName(u"ExercisePageNo"_s).AsInteger())
               && lists.FindKey({exercises.FieldByName(u"WordListNo"_s).AsInteger()})
               && StickFiles::HasWords(lists.FieldByName(u"Lines"_s).AsString());
    };
    int level = current;
    // An exercise taken out of the folder has no words to put on the stick either.
    if (!exercises.FindKey({folder, current}) || !canGoOnStick()) {
        QSet<int> passedOver;
        exercises.SetRange({folder}, {folder});
        for (exercises.First(); !exercises.Eof(); exercises.Next()) {
            if (exercises.FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem && !canGoOnStick())
                passedOver.insert(exercises.FieldByName(u"ExerciseNo"_s).AsInteger());
        }
        exercises.CancelRange();
        lx::levels::LevelList levels(settings.FieldByName(u"ExerciseList"_s).AsString());
        levels.SetUnfinished(passedOver);
        level = levels.FindNextLevel(current);
        if (level == -1 || !exercises.FindKey({folder, level}))
            return {-1, TStickRefusal::NoLevelLeft};
    }
    const int page = exercises.FieldByName(u"ExercisePageNo"_s).AsInteger();
    if (page == 1 || page == 3)
        return {level, TStickRefusal::SortingLevel};
    return {level, TStickRefusal::None};
}

QString SortingLevelMessage()
{
    return u"Met woordenlijst van deze oefening kan ik geen huiswerk usb-stick maken."_s;
}

TStickContent ContentFromSettings(const QString &name, int pupilMapNo, int pupilNo, const lx::db::TTable &settings,
                                  int exerciseNo, bool lookupByFolder)
{
    const auto field = [&settings](const QString &fieldName) { return settings.FieldByName(fieldName).AsInteger(); };
    const auto flag = [&settings](const QString &fieldName) { return settings.FieldByName(fieldName).AsBoolean(); };
    TStickContent content;
    PupilDat::TPupilRecord &r = content.Record;
    r.Name = name;
    r.PupilMapNo = pupilMapNo;
    r.PupilNo = pupilNo;
    r.ExerciseMapNo = field(u"ExerciseMapNo"_s);
    r.ExerciseNo = exerciseNo;
    r.Ex7ShowCompliments = flag(u"Ex7ShowCompliments"_s);
    r.Ex7SkipWordCount = field(u"Ex7SkipWordCount"_s);
    r.Ex7PercCorrect = field(u"Ex7PercCorrect"_s);
    r.Ex9SkipWordCount = field(u"Ex9SkipWordCount"_s);
    r.Ex9PercCorrect = field(u"Ex9PercCorrect"_s);
    r.Ex9MaxItems = field(u"Ex9MaxItems"_s);
    r.Ex12PercCorrect = field(u"Ex12PercCorrect"_s);
    r.Ex12ShowCompliments = flag(u"Ex12ShowCompliments"_s);
    r.Ex12SkipWordCount = field(u"Ex12SkipWordCount"_s);
    r.Ex14PercCorrect = field(u"Ex14PercCorrect"_s);
    r.Ex14SkipWordCount = field(u"Ex14SkipWordCount"_s);
    r.Ex14ShowCompliments = flag(u"Ex14ShowCompliments"_s);
    r.Ex8PercCorrect = field(u"Ex8PercCorrect"_s);
    r.Ex8FlashTime = settings.FieldByName(u"Ex8FlashTime"_s).AsFloat();
    r.Ex8SkipWordCount = field(u"Ex8SkipWordCount"_s);
    r.HomeKind = 7;

    lx::db::TTable exercises(Aliases::Product, u"Exer"_s);
    exercises.SetReadOnly(true);
    exercises.SetIndexFieldNames(lookupByFolder ? u"ExerciseMapNo;ExerciseNo"_s : u"ExerciseNo"_s);
    exercises.Open();
    const bool found = lookupByFolder ? exercises.FindKey({r.ExerciseMapNo, r.ExerciseNo})
                                      : exercises.FindKey({r.ExerciseNo});
    if (!found)
        return content;
    lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetReadOnly(true);
    lists.SetIndexFieldNames(u"WordListNo"_s);
    lists.Open();
    if (lists.FindKey({exercises.FieldByName(u"WordListNo"_s).AsInteger()}))
        content.WordListText = lists.FieldByName(u"Lines"_s).AsString();
    return content;
}

QString PrepareStickFolder(const QString &drive)
{
    const QString folder = PupilDat::StickFolder(drive);
    if (QFileInfo(folder).isSymLink())
        StickEntries::CheckStickFolder(folder);
    // On a station that the school's accounts share, the folder is the group's as its other folders.
    if (!lx::makeSchoolFolder(folder))
        fail(u"Ik kan de map \"%1\" niet maken op de usb-stick."_s.arg(QDir::toNativeSeparators(folder)));
    StickEntries::CheckStickFolder(folder);
    return folder;
}

QString GetHuiswerkIDStr(const QString &drive)
{
    return StickFiles::StickIdentity(PrepareStickFolder(drive));
}

TStickState InspectStick(const QString &stickFolder)
{
    TStickState state;
    state.Identity = StickFiles::StickIdentity(stickFolder);
    if (QFileInfo::exists(inFolder(stickFolder, u"pupil.dat"_s))) {
        try {
            state.Record = PupilDat::ReadPupilDat(stickFolder);
            state.HasRecord = true;
        } catch (const PupilDat::EStickFileError &) {
            // A damaged record belongs to nobody: the stick is written anew.
        }
    }
    QStringList results;
    // A log too large to read is still the pupil's work: the teacher is asked before it goes.
    state.HasResults = StickFiles::ReadResults(stickFolder, results)
                           ? !results.isEmpty()
                           : StickEntries::Entry(stickFolder, u"results.txt"_s) == StickEntries::TEntry::PlainFile;
    return state;
}

QString OverwriteQuestion(const TStickState &state, const PupilDat::TPupilRecord &record, TAsking asking)
{
    // No pupil has number 0: such a record (an early demo stick) belongs to nobody.
    const bool otherPupil = state.HasRecord && state.Record.PupilNo != 0 && state.Record.PupilNo != record.PupilNo;
    const QString owner = state.HasRecord ? state.Record.Name : QString();
    const QString wilt = asking == TAsking::Pupil ? u"Wil je"_s : u"Wilt u"_s;
    if (otherPupil && state.HasResults)
        return u"Deze usb-stick is van %1 en er staan nog resultaten van het huiswerk op. Als ik het huiswerk "
               u"van %2 erop zet, zijn die resultaten weg. %3 doorgaan?"_s.arg(owner, record.Name, wilt);
    if (otherPupil)
        return u"Deze usb-stick is van %1. %3 er het huiswerk van %2 op zetten?"_s.arg(owner, record.Name, wilt);
    if (state.HasResults)
        return u"Op de usb-stick staan nog resultaten van het huiswerk. Als ik de usb-stick opnieuw maak, zijn "
               u"die resultaten weg. %1 doorgaan?"_s.arg(wilt);
    return {};
}

namespace {

QByteArray wordListBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += lx::cp1252::encode(line) + "\r\n";
    return bytes;
}

// What the stick held before it is written: the word list its record reads, and from which file.
struct TOldStick
{
    bool HasHomework = false;
    QString ListName; // "0.txt" or the list a cut-off make kept
    QStringList List;
    bool HasResults = false;
};

TOldStick oldStick(const QString &stickFolder)
{
    TOldStick old;
    old.HasResults = StickEntries::Entry(stickFolder, u"results.txt"_s) == StickEntries::TEntry::PlainFile;
    PupilDat::TPupilRecord record;
    try {
        record = PupilDat::ReadPupilDat(stickFolder);
    } catch (const PupilDat::EStickFileError &) {
        return old;
    }
    QStringList list;
    if (StickFiles::ReadWordList(stickFolder, list) && StickFiles::BelongsTo(list, record))
        old.ListName = u"0.txt"_s;
    else if (StickFiles::ReadWordListOf(stickFolder, record, list) == StickFiles::TWordListRead::Found)
        old.ListName = StickFiles::KeptWordListName;
    old.HasHomework = !old.ListName.isEmpty();
    old.List = list;
    return old;
}

// What a writing that stopped leaves on the stick, for its message.
QString leftOnStick(const TOldStick &old, const TStickBatch &batch)
{
    // The old results go before the new record: the new homework never stands beside them.
    if (batch.LastInPlace())
        return u"Het nieuwe huiswerk staat erop."_s;
    const bool resultsLeft = old.HasResults && !batch.Done(u"results.txt"_s);
    const bool resultsGone = old.HasResults && !resultsLeft;
    if (old.HasHomework) {
        if (resultsGone)
            return u"Het oude huiswerk staat er nog op, maar de resultaten ervan zijn weg."_s;
        return resultsLeft ? u"Het oude huiswerk staat er nog op, met de resultaten ervan."_s
                           : u"Het oude huiswerk staat er nog op."_s;
    }
    if (resultsGone)
        return u"Er staat nog geen nieuw huiswerk op; de resultaten die erop stonden, zijn weg."_s;
    return resultsLeft ? u"Er staat nog geen nieuw huiswerk op; de resultaten die erop stonden, staan er nog op."_s
                       : u"Er staat nog geen huiswerk op."_s;
}

} // namespace

// Nothing on the stick changes until every file is written beside its name or made sure of in
// place: a refusal leaves the stick as it was, results log and all.
void WriteStick(const QString &stickFolder, const QString &mainDir, const TStickContent &content,
                const TProgressSteps &steps, TProgress &progress, TSyllables &syllables)
{
    PupilDat::TPupilRecord record = content.Record;
    record.Checksum = 0;
    record.WordListCrc.reset();
    StickEntries::CheckStickFolder(stickFolder);
    // A writing cut off before, here or at home, left its hidden files: they would fill the stick.
    StickFiles::RemoveLeftovers(stickFolder);
    const TOldStick old = oldStick(stickFolder);
    TStickBatch batch(
        stickFolder, [&progress](const QString &name) { progress.FileDone(name); },
        [&old](const TStickBatch &b) { return leftOnStick(old, b); });
    const auto copy = [&](const QString &name) {
        const QString source = inFolder(mainDir, name);
        if (QFileInfo(source).isFile())
            batch.Copy(source, name);
    };
    progress.SetProgress(0);
    progress.SetActivity(u"Ik schrijf de leerlinggegevens"_s);

    progress.SetActivity(u"Ik verwijder de oude woordenlijsten"_s);
    // The old results are the old record's: they go before the new record comes, so that a stick
    // pulled out in between never shows them as the new pupil's.
    batch.RemoveBeforeLast(u"results.txt"_s);
    // The old word list goes only with a new one in its place. A record without a list still keeps
    // the check of its empty one: the old list, until it is gone, is never read as its list.
    if (!content.WordListText) {
        batch.Remove(u"0.txt"_s);
        record.WordListCrc = StickFiles::WordListCrc({});
    }
    progress.SetProgress(25);

    if (content.WordListText) {
        progress.SetActivity(u"Ik schrijf de woordenlijst"_s);
        const QStringList lines = StickFiles::WordListLines(*content.WordListText, syllables);
        // Until the new record is on the stick, the old one reads its own list beside the new.
        // Where the folder takes no new file, "0.txt" can only be written in place.
        if (old.ListName == u"0.txt"_s && old.List != lines && lx::mayReplace(inFolder(stickFolder, u"0.txt"_s)))
            batch.Write(StickFiles::KeptWordListName, wordListBytes(old.List));
        batch.Write(u"0.txt"_s, wordListBytes(lines));
        record.Checksum = XDos::WordListChecksum(lines);
        record.WordListCrc = StickFiles::WordListCrc(lines);
        progress.SetProgress(60);
        const QString program = HomeProgramName();
        const QString onStick = inFolder(stickFolder, program);
        if (StickEntries::Entry(stickFolder, program) != StickEntries::TEntry::PlainFile
            || !sameFileDate(onStick, inFolder(mainDir, program))) {
            progress.SetActivity(u"Ik kopieer het oefenprogramma"_s);
            copy(program);
        }
        progress.SetProgress(steps.AfterProgram);
    }
    batch.Remove(StickFiles::KeptWordListName);

    // The stick is the new one once its record is: it goes after every other file.
    batch.WriteLast(u"pupil.dat"_s, PupilDat::ToBytes(record));
    progress.SetProgress(steps.AfterRecord);

    progress.SetActivity(u"Ik schrijf de informatie"_s);
    for (const QString &name : {u"info.ini"_s, u"lx.ini"_s, u"consonan.fon"_s, u"vowels.fon"_s})
        copy(name);
    progress.SetProgress(90);

    progress.SetActivity(u"Ik schrijf het helpbestand"_s);
    if (StickEntries::Entry(stickFolder, u"lxhome.hlp"_s) != StickEntries::TEntry::PlainFile)
        copy(u"lxhome.hlp"_s);
    batch.Commit();
    progress.SetProgress(100);
}

} // namespace StickWriter
