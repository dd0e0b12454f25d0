/*
 * Builds the demo school into an installation from content in the Qt resource under :/demo/. The
 * file steps run on every call: letter lists, pictures, the edex export, texts, the school name
 * and the export. After them comes a check of the central pmaps table. If it already has rows,
 * only the repeatable steps run and the call returns. Otherwise tables are filled in an order
 * where each step uses numbers the one before drew: groups before pupils, word lists before the
 * exercise folder, and the folder before its level template and the pupils' settings. Every record
 * number comes from Misc::DrawNextNo on the alias of the table it goes into.
 */
#include "tools/lxinstall/demoschool.h"
#include "tools/lxinstall/democare.h"
#include "tools/lxinstall/demoexport.h"
#include "tools/lxinstall/demoflash.h"
#include "tools/lxinstall/demoreports.h"

#include "exercises/support/pictures.h"
#include "exercises/support/rewardpictures.h"
#include "exercises/support/scenepictures.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/replacingfile.h"
#include "tools/lxinstall/demolog.h"
#include "tools/lxinstall/demorenames.h"
#include "tools/lxinstall/demosheets.h"
#include "tools/lxinstall/demosplits.h"
#include "tools/lxinstall/demostick.h"
#include "tools/lxinstall/demotexts.h"
#include "tools/lxinstall/demotypelists.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;
using lx::db::TTable;

// Q_INIT_RESOURCE may not be used inside a namespace, so the resource is registered from this
// file-scope wrapper, which InstallDemoSchool calls before reading any :/demo/ file.
static void initDemoResources()
{
    Q_INIT_RESOURCE(demoschool);
}

namespace lx::install {

namespace {

// A session of its own, so the installer's counters and tables are those of the new tree.
struct DemoSession
{
    // The constructor runs SetUpDatabases for productDir before any table of this session is
    // opened. Every helper below takes this session rather than opening tables on one of its own.
    lx::db::TSession session{u"lxinstall-demo"_s};
    DemoSession(const InstallContext &context)
    {
        SetUpDatabases(context.productDir, session, Aliases::Central);
    }
};

// Reads a resource as UTF-8. A missing resource throws runtime_error, which stops the whole step
// instead of writing an empty file or table.
QString contentText(const QString &name)
{
    QFile file(u":/demo/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Demo-inhoud ontbreekt: " + name.toStdString()));
    return QString::fromUtf8(file.readAll());
}

// Trims every line and drops the blank ones, so CRLF endings and empty trailing lines vanish:
// "a\r\n\r\nb\n" gives {"a", "b"}.
QStringList contentLines(const QString &name)
{
    QStringList lines;
    for (const QString &line : contentText(name).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// The table comes back open and owned by the caller, which closes it when done.
std::unique_ptr<TTable> openTable(lx::db::TSession &session, const QString &alias, const QString &name)
{
    auto table = std::make_unique<TTable>(alias, name);
    table->SetSession(session);
    table->Open();
    return table;
}

// A file that is missing or has size 0 is written from letters/<name>. One with any content is
// kept, so a school's edited letter list survives a rerun.
void writeLetterLists(const InstallContext &context)
{
    for (const QString &name : {u"vowels.fon"_s, u"consonan.fon"_s, u"userdef.fon"_s}) {
        const QString target = context.productDir + u'/' + name;
        if (QFileInfo(target).size() > 0)
            continue;
        QString error;
        if (!lx::cp1252::writeLines(target, contentLines(u"letters/"_s + name), &error))
            throw std::runtime_error(error.toStdString());
        context.report->append(u"Letterlijst %1 geschreven."_s.arg(name));
    }
}

// Pictures the suite delivered before and has redrawn since, by DemoPictureChecksum: the boards
// whose lines moved, the papers ruled through the words and the mouse holes, twice.
const QHash<QString, QList<QByteArray>> &earlierPictures()
{
    // The board with rules every 34 pixels, through the words, as the suite first drew it.
    static const QByteArray ruled = "c1f019f1ac049e719aee16deceb8c9dfbc8ea75c516b1f7a18ce67ad6ef9fdbb"_ba;
    // Built once on first use. Names that are not listed get an empty list from value(), which
    // IsEarlierDemoPicture reads as "never replace".
    static const QHash<QString, QList<QByteArray>> earlier = {
        // the plain board, whose paper the sentences overran
        {u"praxmod 3.bmp"_s, {"0bd3e790dc020315308f06908e0fc6abbd810f66b466144bd4f0890f46824b6a"_ba, ruled}},
        {u"praxmod 5.bmp"_s, {ruled}},
        {u"praxmod 6.bmp"_s, {ruled}},
        // ruled for eight lines a column, of which two stood off the paper
        {u"praxmod 7.bmp"_s, {"20dbfd6a8a1df7b50ed0479698304e999ef1e45d8ed8e657458393cb291bcd7f"_ba, ruled}},
        {u"praxmod 8.bmp"_s, {ruled}},
        {u"praxmod 11.bmp"_s, {ruled}},
        // mouse holes lower than the headings written on them; then the third over the second
        {u"praxmod 13.bmp"_s, {"73985a70b08194e1187118a59d4c6581ac14f53b3c6f562936bc97e906d5eb91"_ba,
                               "52332f02d89f5de5ffda88fe636ce6ad17fe0a8485bd2d940f41b47eb04884ef"_ba}},
    };
    return earlier;
}

} // namespace

// A picture is written when its file is missing, or when the file's pixel checksum matches an
// earlier suite version. Only that second case gets a "vernieuwd" report line. The closing report
// line is added even when nothing was written.
void WriteDemoPictures(const InstallContext &context)
{
    const QString images = context.productDir + u"/images"_s;
    QDir().mkpath(images);
    const QList<std::pair<QString, QImage>> pictures = {
        {u"praxmod 5.bmp"_s, lx::pictures::Background(lx::pictures::ModuleBoard(5))},
        {u"meisje.bmp"_s, lx::pictures::Girl(false)},
        {u"meisje links.bmp"_s, lx::pictures::Girl(true)},
        {u"praxmod 1.bmp"_s, lx::pictures::SortingScene()},
        {u"praxmod 4.bmp"_s, lx::pictures::ClickingScene()},
        {u"praxmod 7.bmp"_s, lx::pictures::Background(lx::pictures::ModuleBoard(7))},
        {u"praxmod 8.bmp"_s, lx::pictures::Background()},
        {u"praxmod 3.bmp"_s, lx::pictures::Background(lx::pictures::ModuleBoard(3))},
        {u"praxmod 6.bmp"_s, lx::pictures::Background()},
        {u"praxmod 10.bmp"_s, lx::pictures::ListeningScene()},
        {u"praxmod 11.bmp"_s, lx::pictures::BoardScene()},
        {u"praxmod 13.bmp"_s, lx::pictures::MouseScene()},
        {u"wisser.bmp"_s, lx::pictures::Eraser()},
    };
    for (const auto &[name, image] : pictures) {
        const QString path = images + u'/' + name;
        const bool present = QFile::exists(path);
        if (present && !IsEarlierDemoPicture(name, path))
            continue;  // the current picture, or one the school made its own
        const QByteArray bytes = DemoPictureBytes(image);
        QString error;
        // A failed write throws, so the pictures after it in the list are not written on this run.
        if (!lx::replaceFile(path, bytes, lx::FileRights::OwnerAndGroup, &error))
            throw std::runtime_error(error.toStdString());
        if (present)
            context.report->append(u"Afbeelding vernieuwd: images/"_s + name);
    }
    context.report->append(u"Afbeeldingen in images/ geschreven."_s);
}

namespace {

// The link between groups.txt and pupils.txt: the name is matched against a pupil's first field to
// find pupilMapNo.
struct Group
{
    int pupilMapNo = 0;
    QString name;
};

QList<Group> addGroupsAndPupils(lx::db::TSession &session, QList<int> &pupilNos)
{
    QList<Group> groups;
    auto pmaps = openTable(session, Aliases::Central, u"pmaps"_s);
    for (const QString &line : contentLines(u"school/groups.txt"_s)) {
        const QStringList fields = line.split(u'|');
        Group group;
        group.name = fields.value(0);
        group.pupilMapNo = Misc::DrawNextNo(Aliases::Central, session);
        pmaps->Append();
        pmaps->FieldByName(u"PupilMapNo"_s).SetAsInteger(group.pupilMapNo);
        pmaps->FieldByName(u"OrderNo"_s).SetAsInteger(Misc::DrawNextNo(Aliases::Central, session));
        pmaps->FieldByName(u"Name"_s).SetAsString(group.name);
        pmaps->FieldByName(u"EMailAddress"_s).SetAsString(fields.value(1));
        pmaps->Post();
        groups.append(group);
    }
    pmaps->Close();

    auto pupils = openTable(session, Aliases::Central, u"pupils"_s);
    for (const QString &line : contentLines(u"school/pupils.txt"_s)) {
        const QStringList fields = line.split(u'|');
        int pupilMapNo = 0;
        // No break: with two groups of the same name the last one wins. A group name that matches
        // none leaves pupilMapNo at 0.
        for (const Group &group : groups) {
            if (group.name == fields.value(0))
                pupilMapNo = group.pupilMapNo;
        }
        const int pupilNo = Misc::DrawNextNo(Aliases::Central, session);
        pupils->Append();
        pupils->FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
        pupils->FieldByName(u"PupilMapNo"_s).SetAsInteger(pupilMapNo);
        pupils->FieldByName(u"FirstName"_s).SetAsString(fields.value(1));
        pupils->FieldByName(u"InBetween"_s).SetAsString(fields.value(2));
        pupils->FieldByName(u"LastName"_s).SetAsString(fields.value(3));
        pupils->Post();
        pupilNos.append(pupilNo);
    }
    // Pupils the teacher has not yet given a level: the teacher program's first task.
    for (const QString &line : contentLines(u"school/newpupils.txt"_s)) {
        const QStringList fields = line.split(u'|');
        pupils->Append();
        pupils->FieldByName(u"PupilNo"_s).SetAsInteger(Misc::DrawNextNo(Aliases::Central, session));
        // Here an unmatched group name sets no PupilMapNo at all, leaving the field as Append left
        // it.
        for (const Group &group : groups) {
            if (group.name == fields.value(0))
                pupils->FieldByName(u"PupilMapNo"_s).SetAsInteger(group.pupilMapNo);
        }
        pupils->FieldByName(u"FirstName"_s).SetAsString(fields.value(1));
        pupils->FieldByName(u"InBetween"_s).SetAsString(fields.value(2));
        pupils->FieldByName(u"LastName"_s).SetAsString(fields.value(3));
        pupils->Post();
    }
    pupils->Close();
    return groups;
}

// file is the key by which folder.txt names a list. lines holds the list's body, joined with CRLF.
struct WordList
{
    QString file;
    QString name;
    QString lines;
    int wordListNo = 0;
};

// Makes one LMAPS folder and one LISTS row per file, in the order of files. Each file's first line
// is the name with its first character dropped, and trailing blank lines are removed. For example,
// "#ei en ij\nijs\nei\n\n" gives the name "ei en ij" and the lines "ijs\r\nei".
QList<WordList> addWordLists(lx::db::TSession &session)
{
    const QStringList files = {u"ei-ij.txt"_s, u"au-ou.txt"_s, u"d-t.txt"_s,
                               u"open.txt"_s, u"gesloten.txt"_s, u"herhaling.txt"_s,
                               u"lettergrepen.txt"_s, u"sorteren.txt"_s, u"puzzel.txt"_s,
                               u"dictee.txt"_s, u"flitsen.txt"_s, u"zinnen.txt"_s, u"kijken.txt"_s, u"muizen.txt"_s};
    auto lmaps = openTable(session, Aliases::Product, u"LMAPS"_s);
    const int mapNo = Misc::DrawNextNo(Aliases::Product, session);
    lmaps->Append();
    lmaps->FieldByName(u"OrderNo"_s).SetAsInteger(Misc::DrawNextNo(Aliases::Product, session));
    lmaps->FieldByName(u"WordListMapNo"_s).SetAsInteger(mapNo);
    lmaps->FieldByName(u"Name"_s).SetAsString(u"Demo: spelling groep 4 tot 6"_s);
    lmaps->Post();
    lmaps->Close();

    QList<WordList> lists;
    auto table = openTable(session, Aliases::Product, u"LISTS"_s);
    for (const QString &file : files) {
        QStringList lines = contentText(u"wordlists/"_s + file).split(u'\n');
        WordList list;
        list.file = file;
        list.name = lines.takeFirst().remove(0, 1).trimmed();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        list.lines = lines.join(u"\r\n"_s);
        const int orderNo = Misc::DrawNextNo(Aliases::Product, session);
        list.wordListNo = Misc::DrawNextNo(Aliases::Product, session);
        table->Append();
        table->FieldByName(u"OrderNo"_s).SetAsInteger(orderNo);
        table->FieldByName(u"WordListNo"_s).SetAsInteger(list.wordListNo);
        table->FieldByName(u"WordListMapNo"_s).SetAsInteger(mapNo);
        table->FieldByName(u"Tag"_s).SetAsInteger(0);
        table->FieldByName(u"Name"_s).SetAsString(list.name);
        table->FieldByName(u"Lines"_s).SetAsString(list.lines);
        table->Post();
        lists.append(list);
    }
    table->Close();
    return lists;
}

// firstExerciseNo is the number of the first exercise row (tag 0), or 0 if folder.txt has none.
// levelLines is in the order of folder.txt.
struct Folder
{
    int exerciseMapNo = 0;
    int firstExerciseNo = 0;
    QStringList levelLines;  // the template: one line per exercise or heading
};

// folder.txt starts with "#name". On each later line the first character is a marker: '=' makes a
// tag-2 row, '-' a tag-1 row, and any other character an exercise. An exercise's text after the
// marker is "name|exercise page|word-list file|1 for voice". A file name matching no list gives
// WordListNo 0.
Folder addExerciseFolder(lx::db::TSession &session, const QList<WordList> &lists)
{
    QStringList lines = contentLines(u"exercises/folder.txt"_s);
    Folder folder;
    auto emaps = openTable(session, Aliases::Product, u"EMAPS"_s);
    const int orderNo = Misc::DrawNextNo(Aliases::Product, session);
    folder.exerciseMapNo = Misc::DrawNextNo(Aliases::Product, session);
    emaps->Append();
    emaps->FieldByName(u"OrderNo"_s).SetAsInteger(orderNo);
    emaps->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder.exerciseMapNo);
    emaps->FieldByName(u"Name"_s).SetAsString(lines.takeFirst().remove(0, 1).trimmed());
    emaps->Post();
    emaps->Close();

    auto exer = openTable(session, Aliases::Product, u"Exer"_s);
    int page = 1;
    for (const QString &line : lines) {
        int tag = 0;
        QString name = line.mid(1).trimmed();
        int exercisePageNo = 0;
        int wordListNo = 0;
        int wordListMapNo = 0;
        bool useVoice = false;
        if (line.startsWith(u'='))
            tag = 2;
        else if (line.startsWith(u'-'))
            tag = 1;
        else {
            const QStringList fields = name.split(u'|');
            name = fields.value(0).trimmed();
            exercisePageNo = fields.value(1).toInt();
            for (const WordList &list : lists) {
                if (list.file == fields.value(2).trimmed())
                    wordListNo = list.wordListNo;
            }
            useVoice = fields.value(3).trimmed() == u"1"_s;
        }
        const int exOrderNo = Misc::DrawNextNo(Aliases::Product, session);
        const int exerciseNo = Misc::DrawNextNo(Aliases::Product, session);
        exer->Append();
        exer->FieldByName(u"OrderNo"_s).SetAsInteger(exOrderNo);
        exer->FieldByName(u"ExerciseNo"_s).SetAsInteger(exerciseNo);
        exer->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder.exerciseMapNo);
        exer->FieldByName(u"Name"_s).SetAsString(name);
        exer->FieldByName(u"Tag"_s).SetAsInteger(tag);
        if (tag == 0) {
            exer->FieldByName(u"Page"_s).SetAsInteger(page);
            exer->FieldByName(u"ExercisePageNo"_s).SetAsInteger(exercisePageNo);
            exer->FieldByName(u"WordListMapNo"_s).SetAsInteger(wordListMapNo);
            exer->FieldByName(u"WordListNo"_s).SetAsInteger(wordListNo);
            exer->FieldByName(u"UseVoice"_s).SetAsBoolean(useVoice);
            if (folder.firstExerciseNo == 0)
                folder.firstExerciseNo = exerciseNo;
        }
        exer->Post();
        // For example, exercise 57 "Ei of ij" on page 3 gives "57|Ei of ij|0|3|0|", and heading 58
        // "Deel 1" gives "58|Deel 1|2||0|". Page counts only exercises, so headings do not advance
        // it.
        folder.levelLines.append(u"%1|%2|%3|%4|0|"_s.arg(exerciseNo).arg(name).arg(tag)
                                     .arg(tag == 0 ? QString::number(page) : QString()));
        if (tag == 0)
            ++page;
    }
    exer->Close();
    return folder;
}

// The template goes to lst/<exerciseMapNo>.sj in Windows-1252, one levelLines entry per line. A
// write failure throws.
void writeLevelTemplate(const InstallContext &context, const Folder &folder)
{
    const QString lst = context.productDir + u"/lst"_s;
    QDir().mkpath(lst);
    QString error;
    if (!lx::cp1252::writeLines(lst + u"/%1.sj"_s.arg(folder.exerciseMapNo), folder.levelLines, &error))
        throw std::runtime_error(error.toStdString());
}

// chopped(2) drops the final "0|" and appends "1|". So "57|Ei of ij|0|3|0|" becomes "57|Ei of
// ij|0|3|1|", and every line, headings included, is marked selected. Each pupil in pupilNos gets
// one PSettings row that starts at firstExerciseNo.
void addPupilSettings(lx::db::TSession &session, const QList<int> &pupilNos, const Folder &folder)
{
    QStringList selected;
    for (const QString &line : folder.levelLines)
        selected.append(line.chopped(2) + u"1|"_s);
    auto settings = openTable(session, Aliases::Product, u"PSettings"_s);
    for (const int pupilNo : pupilNos) {
        settings->Append();
        settings->FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
        settings->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder.exerciseMapNo);
        settings->FieldByName(u"ExerciseNo"_s).SetAsInteger(folder.firstExerciseNo);
        settings->FieldByName(u"ExerciseList"_s).SetAsString(selected.join(u"\r\n"_s) + u"\r\n"_s);
        settings->FieldByName(u"MakeReport"_s).SetAsBoolean(true);
        settings->FieldByName(u"Tag"_s).SetAsInteger(0);
        settings->FieldByName(u"Ex5PercCorrect"_s).SetAsInteger(70);
        settings->FieldByName(u"Ex5RowCount"_s).SetAsInteger(2);
        settings->FieldByName(u"Ex5SkipWordCount"_s).SetAsInteger(2);
        settings->Post();
    }
    settings->Close();
}

// remarks.txt lines are "key|text". section(u'|', 1) keeps everything after the first bar, further
// bars included.
void addLanguageData(lx::db::TSession &session)
{
    QHash<int, QString> texts;
    for (const QString &line : contentLines(u"language/remarks.txt"_s))
        texts.insert(line.section(u'|', 0, 0).toInt(), line.section(u'|', 1));
    auto remarks = openTable(session, Aliases::Product, u"REMARKS"_s);
    // Filled only when empty, with 48 keys: 1 to 5 and 1000 to 1042. A key that remarks.txt lacks
    // gets an empty string.
    if (remarks->IsEmpty()) {
        QList<int> keys = {1, 2, 3, 4, 5};
        for (int key = 1000; key <= 1042; ++key)
            keys.append(key);
        for (const int key : keys) {
            remarks->Append();
            remarks->FieldByName(u"Remark"_s).SetAsInteger(key);
            remarks->FieldByName(u"RemarkStr"_s).SetAsString(texts.value(key));
            remarks->Post();
        }
    }
    remarks->Close();

    auto spelling = openTable(session, Aliases::Product, u"SPELLING"_s);
    // Also filled only when empty, so a school's own spelling rows are never added to or doubled.
    if (spelling->IsEmpty()) {
        for (const QString &line : contentLines(u"language/spelling.txt"_s)) {
            spelling->Append();
            spelling->FieldByName(u"UserStr"_s).SetAsString(line.section(u'|', 0, 0));
            spelling->FieldByName(u"Remark"_s).SetAsInteger(line.section(u'|', 1).toInt());
            spelling->Post();
        }
    }
    spelling->Close();

}

// When espeak-ng is not on the PATH, a report line is added and nothing is recorded.
void addRecordings(lx::db::TSession &session, const QList<WordList> &lists, QStringList &report)
{
    if (QStandardPaths::findExecutable(u"espeak-ng"_s).isEmpty()) {
        report.append(u"espeak-ng is niet geïnstalleerd: de woorden zijn niet ingesproken."_s);
        return;
    }
    QSet<QString> words;
    for (const WordList &list : lists) {
        // Lines are split on any whitespace, so a line of three words gives three recordings.
        // Underscores become spaces: "de_kat" is spoken as "de kat". The QSet removes duplicates
        // across all lists.
        for (const QString &word : list.lines.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
            if (!word.contains(u'['))  // a section heading or a sentence with its gap is read, not heard
                words.insert(QString(word).replace(u'_', u' '));
        }
    }
    QTemporaryDir temp;
    auto voice = openTable(session, Aliases::Speech, u"VOICE"_s);
    int recorded = 0;
    // A word already in VOICE is skipped, so a second run adds no duplicates. Every word reuses
    // the same WAV path in the temporary directory, which is removed when temp goes out of scope.
    // A word that fails to record is skipped and not counted.
    for (const QString &word : words) {
        if (voice->Locate(u"TextStr"_s, word))
            continue;
        const QString wav = temp.filePath(u"woord.wav"_s);
        if (!RecordWord(word, wav))
            continue;
        QFile file(wav);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        voice->Append();
        voice->FieldByName(u"TextStr"_s).SetAsString(word);
        voice->FieldByName(u"Sound"_s).SetAsBytes(file.readAll());
        voice->Post();
        ++recorded;
    }
    voice->Close();
    report.append(u"%1 woorden ingesproken met espeak-ng."_s.arg(recorded));
}

// A school administration's export of two more groups, for the pupil import of the central
// register manager: ROOT/cdbzandor/edex/ in Windows-1252, as such packages write it.
void writeEdexFiles(const InstallContext &context)
{
    // The two files go to edex/ under centralDir, not under productDir.
    const QString folder = context.centralDir + u"/edex"_s;
    QDir().mkpath(folder);
    // An existing file is never rewritten; only its rights are narrowed. A new one is written with
    // owner-and-group rights.
    for (const QString &name : {u"edexgr.txt"_s, u"edexll.txt"_s}) {
        const QString target = folder + u'/' + name;
        // Names, birth dates and addresses of pupils: the school's group reads them, nobody else.
        if (QFile::exists(target)) {
            lx::withholdFromOthers(target);
            continue;
        }
        QStringList lines = contentText(u"school/edex/"_s + name).split(u'\n');
        // Only trailing empty lines are dropped. The content is not trimmed, so inner blank lines
        // stay as the resource has them.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QString error;
        if (!lx::cp1252::writeLines(target, lines, lx::FileRights::OwnerAndGroup, &error))
            throw std::runtime_error(error.toStdString());
    }
    context.report->append(u"Edex-bestanden om te importeren in %1."_s.arg(QDir::toNativeSeparators(folder)));
}

// Any row in pmaps counts, including groups the school made itself, not only the demo's own.
bool demoPresent(lx::db::TSession &session)
{
    auto pmaps = openTable(session, Aliases::Central, u"pmaps"_s);
    const bool present = !pmaps->IsEmpty();
    pmaps->Close();
    return present;
}

} // namespace

// Dutch voice at speed 140 (words per minute for espeak), written to wavPath with -w. The process
// gets 30 seconds. A file of 44 bytes or less is rejected, because a plain PCM WAV header alone is
// 44 bytes and such a file holds no sound.
bool RecordWord(const QString &word, const QString &wavPath)
{
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, {u"-v"_s, u"nl"_s, u"-s"_s, u"140"_s, u"-w"_s, wavPath, word});
    return espeak.waitForFinished(30000) && espeak.exitStatus() == QProcess::NormalExit
           && espeak.exitCode() == 0 && QFileInfo(wavPath).size() > 44;
}

// The file steps run before the presence check, so a rerun still renews pictures and fills in
// missing files. On the existing-school path, AddDemoSplits and RenameDemoExercises get false for
// newSchool.
void InstallDemoSchool(const InstallContext &context)
{
    initDemoResources();
    DemoSession demo(context);
    writeLetterLists(context);
    WriteDemoPictures(context);
    writeEdexFiles(context);
    WriteDemoTexts(context);
    WriteDemoSchoolName(context);
    WriteDemoExport(context);
    if (demoPresent(demo.session)) {
        context.report->append(u"Er staan al groepen in de installatie: de demoschool wordt niet nog eens toegevoegd."_s);
        WithholdDemoCareFiles(context);
        AddDemoSplits(demo.session, context.productDir, false, *context.report);
        RenameDemoExercises(demo.session, context.productDir, false, *context.report);
        WriteDemoStick(context, demo.session);
        return;
    }
    QList<int> pupilNos;
    // These steps depend on one another in this order: pupilNos from here feeds the settings, log
    // and care steps, and lists lets the folder resolve file names to WordListNo.
    const QList<Group> groups = addGroupsAndPupils(demo.session, pupilNos);
    const QList<WordList> lists = addWordLists(demo.session);
    const Folder folder = addExerciseFolder(demo.session, lists);
    writeLevelTemplate(context, folder);
    addPupilSettings(demo.session, pupilNos, folder);
    AddDemoReportData(demo.session, lx::Clock::today());
    AddDemoTypeLists(demo.session);
    AddDemoLogRows(demo.session, pupilNos);
    AddDemoCareData(context, demo.session, pupilNos);
    addLanguageData(demo.session);
    AddDemoSplits(demo.session, context.productDir, true, *context.report);
    RenameDemoExercises(demo.session, context.productDir, true, *context.report);
    addRecordings(demo.session, lists, *context.report);
    AddFlashRecordings(demo.session, context.productDir, DemoSplitTable(), *context.report);
    WriteDemoStick(context, demo.session);
    context.report->append(u"Demoschool toegevoegd: %1 groepen, %2 leerlingen, %3 woordenlijsten."_s
                               .arg(groups.size()).arg(pupilNos.size()).arg(lists.size()));
    demo.session.SetActive(false);
}

// Registers InstallDemoSchool under the "--demo" option with its Dutch help text.
void AddDemoStep()
{
    AddStep(u"--demo"_s, u"voegt een demoschool toe (groepen, leerlingen, oefeningen, woorden)"_s,
            InstallDemoSchool);
}

// Converting to RGB888 first makes the BMP 24 bits per pixel whatever format the source QImage
// had.
QByteArray DemoPictureBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

// Hashes "WxH" and then only width*3 bytes of each scan line, leaving out the padding QImage adds
// to align lines to 32 bits. A 5-pixel-wide line, for example, contributes 15 of its 16 bytes. The
// same pixels therefore give the same hash whatever BMP header the file carries.
QByteArray DemoPictureChecksum(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3));
    return hash.result().toHex();
}

// Names without listed earlier versions return false without reading the file. A file that does
// not load as an image also returns false, so it is left alone.
bool IsEarlierDemoPicture(const QString &name, const QString &path)
{
    const QList<QByteArray> earlier = earlierPictures().value(name);
    if (earlier.isEmpty())
        return false;
    const QImage image(path);
    return !image.isNull() && earlier.contains(DemoPictureChecksum(image));
}

} // namespace lx::install
