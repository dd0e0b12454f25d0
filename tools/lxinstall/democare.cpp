/*
 * Fills the demo school's care overview with small sibling-product data kept next to this product:
 * the parent of the product directory is the root for every sibling. For Tormina and Pelmo it
 * first points the sibling's database at its data directory and creates its tables. Only when
 * CreateSiblingTables returns a non-empty list does it go on to write a teacher program and add a
 * folder, exercises, settings and turns for up to the first two pupils. Varnix gets a teacher
 * program and two texts for the first pupil. WithholdDemoCareFiles later walks the same tree to
 * restrict each pupil file to the owner.
 */
#include "tools/lxinstall/democare.h"

#include "foundation/schema/siblingschema.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/replacingfile.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace lx::install {
namespace {

using Values = std::initializer_list<std::pair<QString, QVariant>>;

// Opens the table on the session, appends a single record, sets only the listed fields by name and
// posts it. Each call opens its own TTable, so every call adds exactly one row.
void add(lx::db::TSession &session, const QString &alias, const QString &table, Values values)
{
    lx::db::TTable t(alias, table);
    t.SetSession(session);
    t.Open();
    t.Append();
    for (const auto &[name, value] : values)
        t.FieldByName(name).SetValue(value);
    t.Post();
}

// The sibling's teacher program: in the demo it only says what it stands for.
void writeStandIn(const QString &path, const QString &product)
{
    // Creates the parent directory first, because the sibling's directory tree may not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // An existing file is left as it is, so an earlier script or a real program at this path is
    // never overwritten. A file that cannot be opened is skipped silently.
    if (file.exists() || !file.open(QIODevice::WriteOnly))
        return;
    // A shell script whose only action is to print a message to stderr, with the product name
    // filled in at both %1 places.
    file.write(u"#!/bin/sh\necho \"Demo: %1 is een ander product; hier zou het programma van %1 starten.\" >&2\n"_s
                   .arg(product)
                   .toUtf8());
    file.close();
    // The execute bits are added after close on top of the current permissions, so the script can
    // be run by owner, group and others.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QString dashed(const QDate &d)
{
    // Day-month-year with no zero padding: day 5 of month 3 gives "5-3-" followed by the year.
    return u"%1-%2-%3"_s.arg(d.day()).arg(d.month()).arg(d.year());
}

void addTormina(const QString &root, lx::db::TSession &session, const QList<int> &pupils)
{
    lx::db::TDatabase &db = session.Database(u"Tormina"_s);
    // The directory must be set before the tables are created, so that they land in tmnet3/data
    // under the root.
    db.SetDirectory(root + u"/tmnet3/data"_s);
    if (lx::schema::CreateSiblingTables(db, lx::schema::Sibling::Tormina).isEmpty())
        return;
    writeStandIn(root + u"/tmnet3/tmadmin"_s, u"Tormina"_s);
    // One exercise folder, number 1, which every exercise, setting and result below refers to.
    add(session, u"Tormina"_s, u"emaps"_s, {{u"ExerciseMapNo"_s, 1}, {u"Name"_s, u"Tormina groep 3-8"_s}});
    const QStringList names{u"Getallen tot 20"_s, u"Optellen tot 10"_s, u"Aftrekken tot 10"_s, u"Tafel van 2"_s};
    // Exercise 1 is added with Tag 2 and OrderNo 1. The four named exercises follow as ExerciseNo
    // and OrderNo 2 to 5 on pages 1 to 4. Only the first of them gets Tag 1, and "Tafel van 2" (i
    // 3) gets ExercisePageNo 5 while the others get 7.
    add(session, u"Tormina"_s, u"exer"_s,
        {{u"ExerciseNo"_s, 1}, {u"Name"_s, u"Rekenen groep 4"_s}, {u"ExerciseMapNo"_s, 1}, {u"OrderNo"_s, 1}, {u"Tag"_s, 2}});
    for (int i = 0; i < names.size(); ++i)
        add(session, u"Tormina"_s, u"exer"_s,
            {{u"ExerciseNo"_s, 2 + i}, {u"Name"_s, names.at(i)}, {u"ExerciseMapNo"_s, 1}, {u"OrderNo"_s, 2 + i},
             {u"Page"_s, 1 + i}, {u"Tag"_s, i == 0 ? 1 : 0}, {u"ExercisePageNo"_s, i == 3 ? 5 : 7}});
    const QDate today = QDate::currentDate();
    // At most the first two pupils get data. With an empty list there are no settings and no
    // results.
    for (int p = 0; p < std::min<qsizetype>(2, pupils.size()); ++p) {
        // Each pupil's current exercise is 3 ("Optellen tot 10"). PersonalSums holds three
        // CRLF-ended lines, and each one carries the date of three days ago.
        add(session, u"Tormina"_s, u"psettings"_s,
            {{u"PupilNo"_s, pupils.at(p)}, {u"ExerciseMapNo"_s, 1}, {u"ExerciseNo"_s, 3}, {u"Status"_s, u"Oefenen"_s},
             {u"Ex39PercCorrect"_s, 90}, {u"Ex39SumCorrectNorm"_s, 2},
             {u"PersonalSums"_s, u"3|7+5|%1|12|4|\r\n2|8+6|%1|14|3|\r\n4|9+4|%1|13|5|\r\n"_s.arg(dashed(today.addDays(-3)))}});
        // Nine turns for each pupil. The name alternates between names[1] on even turns and
        // names[2] on odd turns, and the dates run from 9 days ago to yesterday. Pupil 0 passes
        // every turn; pupil 1 passes only turns 0, 3 and 6 and has BT 8 instead of 1.
        for (int turn = 0; turn < 9; ++turn)
            add(session, u"Tormina"_s, u"results"_s,
                {{u"PupilNo"_s, pupils.at(p)}, {u"ExerciseMapNo"_s, 1}, {u"ExerciseName"_s, names.at(1 + turn % 2)},
                 {u"ExercisePageNo"_s, 7}, {u"ItemCount"_s, 20}, {u"BT"_s, p == 1 ? 8 : 1},
                 {u"ResultsOK"_s, p == 0 || turn % 3 == 0}, {u"Status"_s, u"Oefenen"_s},
                 {u"Date"_s, today.addDays(turn - 9)}});
    }
    QDir().mkpath(root + u"/tmnet3/lst"_s);
    QStringList level;
    // Builds every pair a+b with a sum of at most 10, which gives 66 lines. For example, a=2 and
    // b=3 give "2+3|2|5|0|3|", where the second field is the sum mod 3.
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; a + b <= 10 && level.size() < 100; ++b)
            level << u"%1+%2|%3|%4|0|3|"_s.arg(a).arg(b).arg((a + b) % 3).arg(a + b);
    // Only the first pupil gets a list file, named sltot10 followed by the pupil number and
    // ".lst", written in cp1252 with owner-and-group rights.
    if (!pupils.isEmpty())
        lx::cp1252::writeLines(u"%1/tmnet3/lst/sltot10%2.lst"_s.arg(root).arg(pupils.first()), level,
                               lx::FileRights::OwnerAndGroup);
}

void addPelmo(const QString &root, lx::db::TSession &session, const QList<int> &pupils)
{
    lx::db::TDatabase &db = session.Database(u"Pelmo"_s);
    // Same order as for Tormina: set the directory, create the tables, and stop if the list comes
    // back empty.
    db.SetDirectory(root + u"/pelmonet3/data"_s);
    if (lx::schema::CreateSiblingTables(db, lx::schema::Sibling::Pelmo).isEmpty())
        return;
    writeStandIn(root + u"/pelmonet3/pmadmin"_s, u"Pelmo"_s);
    add(session, u"Pelmo"_s, u"LMAPS"_s, {{u"WordListMapNo"_s, 1}, {u"Name"_s, u"Klankzuivere woorden"_s}});
    const QStringList lines{u"kat vis boom"_s, u"maan roos deur"_s, u"fiets trein school"_s, u"bakker molen tafel"_s};
    // Four word lists, numbers 1 to 4, named "Lijst 1" to "Lijst 4", each on the page with the
    // same number.
    for (int i = 0; i < lines.size(); ++i)
        add(session, u"Pelmo"_s, u"LISTS"_s,
            {{u"WordListNo"_s, 1 + i}, {u"Name"_s, u"Lijst %1"_s.arg(1 + i)}, {u"Lines"_s, lines.at(i)}, {u"Page"_s, 1 + i}});
    for (int p = 0; p < std::min<qsizetype>(2, pupils.size()); ++p) {
        // Pupil 0 works on list 4 with a shorter reading duration and a reading norm of 40. Pupil
        // 1 works on list 1 with 0.6 and 35 and the other display mode.
        add(session, u"Pelmo"_s, u"psettings"_s,
            {{u"PupilNo"_s, pupils.at(p)}, {u"WordListMapNo"_s, 1}, {u"WordListNo"_s, p == 0 ? 4 : 1},
             {u"PelmoDuurOplezen"_s, p == 0 ? 0.3 : 0.6}, {u"PauzeDuurOplezen"_s, 0.5}, {u"PelmoDuurNaTypen"_s, 0.4},
             {u"NormOplezen"_s, p == 0 ? 40 : 35}, {u"NormNatypen"_s, 80}, {u"TypeCorrectNorm"_s, 3},
             {u"ToonWijze"_s, p == 0 ? 0 : 1}});
        // Eight turns for each pupil. Pupil 0 moves through lists 1,1,2,2,3,3,4,4 (1 + turn/2),
        // while pupil 1 stays on list 1.
        for (int turn = 0; turn < 8; ++turn)
            add(session, u"Pelmo"_s, u"RESULTS"_s,
                {{u"PupilNo"_s, pupils.at(p)}, {u"WordListMapNo"_s, 1}, {u"WordListNo"_s, p == 0 ? 1 + turn / 2 : 1}});
    }
}

void addVarnix(const QString &root, const QList<int> &pupils)
{
    const QString tool = root + u"/varnix3/vxtool"_s;
    // The teacher program is written even when there are no pupils.
    writeStandIn(tool, u"Varnix"_s);
    if (pupils.isEmpty())
        return;
    const QString texts = u"%1/varnix3/gebruikers/%2/teksten"_s.arg(root).arg(pupils.first());
    // If the first pupil's text folder already exists, both texts are skipped, so nothing already
    // there is overwritten.
    if (QDir(texts).exists())
        return;
    QDir().mkpath(texts);
    lx::cp1252::writeLines(texts + u"/mijn vakantie.txt"_s, {u"In de zomer gingen we naar zee."_s},
                           lx::FileRights::OwnerAndGroup);
    lx::cp1252::writeLines(texts + u"/de kat.txt"_s, {u"Onze kat heet Pluis."_s}, lx::FileRights::OwnerAndGroup);
}

// Where the stand-ins keep files of single pupils.
QStringList pupilFiles(const QString &root)
{
    QStringList files;
    // Only the sum lists directly in tmnet3/lst are collected, whereas the texts are collected
    // from every subdirectory of gebruikers.
    QDirIterator lists(root + u"/tmnet3/lst"_s, {u"*.lst"_s}, QDir::Files);
    while (lists.hasNext())
        files << lists.next();
    QDirIterator texts(root + u"/varnix3/gebruikers"_s, {u"*.txt"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (texts.hasNext())
        files << texts.next();
    return files;
}

} // namespace

void WithholdDemoCareFiles(const InstallContext &context)
{
    // The root is computed as in AddDemoCareData, so the files found here are the ones written
    // there.
    for (const QString &file : pupilFiles(QDir::cleanPath(context.productDir + u"/.."_s)))
        lx::withholdFromOthers(file);
}

void AddDemoCareData(const InstallContext &context, lx::db::TSession &session, const QList<int> &pupilNos)
{
    // A session that is not local gets nothing, not even the report line.
    if (session.SessionType() != lx::db::TSessionType::Local)
        return;
    const QString root = QDir::cleanPath(context.productDir + u"/.."_s);
    // Each sibling is handled on its own, so one that already exists does not stop the others.
    addTormina(root, session, pupilNos);
    addPelmo(root, session, pupilNos);
    addVarnix(root, pupilNos);
    // This line is reported whenever a local session reaches this point, including when every
    // sibling already existed.
    context.report->append(u"Zorgoverzicht: voorbeelden van Tormina, Pelmo en Varnix toegevoegd."_s);
}

} // namespace lx::install
