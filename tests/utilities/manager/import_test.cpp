/*
 * Checks three things on a central register: importing a group from a school data folder,
 * splitting an old single pupil name, and taking over an old version's groups, pupils and exercise
 * levels. The Register fixture gives each test an empty central database in a temporary folder,
 * reached through one session. Its table helper opens a table on that session, and pupilsOf
 * flattens a group's pupils into one line each. TakeOver adds two more aliases on the same
 * session, one for the old tables and one for the current ones, and fills both before each test. A
 * failing write is checked as a thrown engine error, after which the tables must hold only what
 * they held before.
 */
#include "utilities/manager/edexfiles.h"
#include "utilities/manager/pupilimport.h"
#include "utilities/manager/takeover.h"

#include "foundation/central/centralregister.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// Comes from the build through LX_TEST_DATA_DIR; group() reads the school subfolder below it.
const QString Data = QStringLiteral(LX_TEST_DATA_DIR);
// A fixed reference day is handed to ParsePupilLines, so the parsed pupils do not depend on the
// clock.
const QDate Today(2026, 12, 14);

// A central register in a temp folder.
class Register : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test gets a new, empty central database, which disappears with the temporary
        // folder.
        lx::schema::CreateEmptyDatabase(session, Aliases::Central, dir.path() + u"/cdbzandor/data"_s,
                                        lx::schema::DatabaseKind::Central);
    }
    // The session is closed here, before the members are destroyed and the temporary folder is
    // removed.
    void TearDown() override { session.SetActive(false); }

    // Returns a freshly opened table on the shared session. With an order, it reads in that
    // index's order, which pupilsOf and the "comes last" check rely on.
    std::unique_ptr<TTable> table(const QString &name, const QString &order = {})
    {
        auto t = std::make_unique<TTable>(Aliases::Central, name);
        t->SetSession(session);
        if (!order.isEmpty())
            t->SetIndexFieldNames(order);
        t->Open();
        return t;
    }
    // The pupils of a group as "first|particle|last|address|postcode|city|born", in key order.
    QStringList pupilsOf(int pupilMapNo)
    {
        auto pupils = table(u"pupils"_s, u"PupilNo"_s);
        QStringList rows;
        // Walks all pupils in PupilNo order and keeps those of the group, so the rows come out in
        // key order. An empty date gives an empty last part, so "Sara||||||" is a pupil with only
        // a first name.
        for (pupils->First(); !pupils->Eof(); pupils->Next()) {
            if (pupils->FieldByName(u"PupilMapNo"_s).AsInteger() != pupilMapNo)
                continue;
            QStringList f;
            for (const QString &name : {u"FirstName"_s, u"InBetween"_s, u"LastName"_s, u"Address"_s, u"PostCode"_s, u"City"_s})
                f << pupils->FieldByName(name).AsString();
            f << pupils->FieldByName(u"BornDate"_s).AsDate().toString(Qt::ISODate);
            rows << f.join(u'|');
        }
        return rows;
    }
    // Reads every file of the school folder and parses the lines of one group code. A parse
    // failure is recorded as a test failure and yields an empty list.
    QList<Zandor::Edex::TEdexPupil> group(const QString &code)
    {
        QStringList errors;
        const auto files = Zandor::Edex::ReadFolder(Data + u"/school"_s, &errors);
        QString error;
        const auto pupils = Zandor::Edex::ParsePupilLines(Zandor::Edex::PupilLinesOf(files, code), Today, &error);
        EXPECT_TRUE(pupils) << error.toStdString();
        return pupils.value_or(QList<Zandor::Edex::TEdexPupil>());
    }

    QTemporaryDir dir;
    lx::db::TSession session{u"register"_s};
};

TEST_F(Register, AnImportedGroupHoldsExactlyItsPupilsWithConsecutiveKeys)
{
    // If before is 10, the group must take 11, its order number 12, its two pupils 13 and 14, and
    // the counter must then stand at 15.
    const int before = Zandor::GetNextCentralNo(session);
    const Zandor::TImportResult result = Zandor::ImportEdexGroup(session, u"Groep 8"_s, group(u"8A"_s));
    EXPECT_EQ(result.PupilMapNo, before + 1);
    EXPECT_EQ(result.PupilCount, 2);
    auto pmaps = table(u"pmaps"_s);
    ASSERT_TRUE(pmaps->Locate(u"PupilMapNo"_s, result.PupilMapNo));
    EXPECT_EQ(pmaps->FieldByName(u"Name"_s).AsString(), u"Groep 8"_s);
    EXPECT_EQ(pmaps->FieldByName(u"OrderNo"_s).AsInteger(), before + 2);
    // The accented first name checks that non-ASCII text comes through the read and the write
    // unchanged.
    EXPECT_EQ(pupilsOf(result.PupilMapNo),
              (QStringList{u"Jan||Smit|Dorpsstraat 12|1234 AB|Utrecht|2016-03-12"_s,
                           u"Renée|van|Brouwer|Kerkweg 3a|3511 CD|Amersfoort|2012-11-03"_s}));
    auto pupils = table(u"pupils"_s, u"PupilNo"_s);
    pupils->First();
    EXPECT_EQ(pupils->FieldByName(u"PupilNo"_s).AsInteger(), before + 3);
    EXPECT_EQ(Zandor::GetNextCentralNo(session), before + 5);
}

TEST_F(Register, ImportingTwiceGivesTwoGroupsAndEveryPupilTwice)
{
    const auto first = Zandor::ImportEdexGroup(session, u"Groep 8"_s, group(u"8B"_s));
    const auto second = Zandor::ImportEdexGroup(session, u"Groep 8"_s, group(u"8B"_s));
    // The import does not look for an existing group of the same name: each import gets a new key
    // and its own copies of the pupils.
    EXPECT_NE(first.PupilMapNo, second.PupilMapNo);
    EXPECT_EQ(table(u"pmaps"_s)->RecordCount(), 2);
    EXPECT_EQ(pupilsOf(first.PupilMapNo), pupilsOf(second.PupilMapNo));
    EXPECT_EQ(table(u"pupils"_s)->RecordCount(), 4);
    // Ordered by OrderNo, the second import must be the last group.
    auto pmaps = table(u"pmaps"_s, u"OrderNo"_s);
    pmaps->Last();
    EXPECT_EQ(pmaps->FieldByName(u"PupilMapNo"_s).AsInteger(), second.PupilMapNo) << "a new group comes last";
}

TEST_F(Register, AWriteThatFailsHalfwayLeavesTheRegisterAsItWas)
{
    // Someone else already holds the key the second pupil will get.
    const int next = Zandor::GetNextCentralNo(session) + 1;
    auto pupils = table(u"pupils"_s);
    pupils->Append();
    // With the key layout of the first test, the group takes next, its order number next+1 and its
    // pupils next+2 and next+3. A row already at next+3 makes the second pupil's write fail.
    pupils->FieldByName(u"PupilNo"_s).SetAsInteger(next + 3);
    pupils->FieldByName(u"FirstName"_s).SetAsString(u"Al"_s);
    pupils->Post();
    pupils->Close();
    // After the throw there must be no group and only Al's row, so the group and first pupil
    // written before the failure were undone.
    EXPECT_THROW(Zandor::ImportEdexGroup(session, u"Groep 8"_s, group(u"8A"_s)), lx::db::EDBEngineError);
    EXPECT_EQ(table(u"pmaps"_s)->RecordCount(), 0);
    EXPECT_EQ(table(u"pupils"_s)->RecordCount(), 1);
}

// One importer for many groups, as a pass over a whole school: a group that fails leaves
// nothing behind, and the next group is written whole without the failed row.
TEST_F(Register, OneImporterGoesOnAfterAGroupThatFailed)
{
    const int next = Zandor::GetNextCentralNo(session) + 1;
    auto pupils = table(u"pupils"_s);
    pupils->Append();
    pupils->FieldByName(u"PupilNo"_s).SetAsInteger(next + 3);
    pupils->FieldByName(u"FirstName"_s).SetAsString(u"Al"_s);
    pupils->Post();
    pupils->Close();
    // One importer serves both imports. After the first throws, the second must still write its
    // group and all its pupils, and the counts leave room for no row of the failed group.
    Zandor::TGroupImporter importer(session);
    EXPECT_THROW(importer.Import(u"Groep 8"_s, group(u"8A"_s)), lx::db::EDBEngineError);
    const Zandor::TImportResult result = importer.Import(u"Groep 8b"_s, group(u"8B"_s));
    EXPECT_EQ(table(u"pmaps"_s)->RecordCount(), 1);
    EXPECT_EQ(pupilsOf(result.PupilMapNo).size(), result.PupilCount);
    EXPECT_EQ(table(u"pupils"_s)->RecordCount(), 1 + result.PupilCount);
}

TEST_F(Register, TheLinesByGroupAreTheLinesOfEachGroup)
{
    QStringList errors;
    const auto files = Zandor::Edex::ReadFolder(Data + u"/school"_s, &errors);
    const auto byGroup = Zandor::Edex::PupilLinesByGroup(files);
    int lines = 0;
    // Each code's lines from PupilLinesByGroup must equal PupilLinesOf for that code. The totals
    // must add up to all pupil lines, so no line is lost or counted twice.
    for (const QString &code : byGroup.keys()) {
        EXPECT_EQ(byGroup.value(code), Zandor::Edex::PupilLinesOf(files, code)) << code.toStdString();
        lines += int(byGroup.value(code).size());
    }
    EXPECT_EQ(lines, files.AllPupilLines.size());
    EXPECT_FALSE(byGroup.value(u"8A"_s).isEmpty());
}

TEST_F(Register, AnEmptyGroupIsImportedAsAGroupWithoutPupils)
{
    // An empty pupil list still writes a group row.
    const auto result = Zandor::ImportEdexGroup(session, u"Leeg"_s, {});
    EXPECT_EQ(result.PupilCount, 0);
    EXPECT_EQ(table(u"pmaps"_s)->RecordCount(), 1);
}

struct SplitRow
{
    const char *name;
    // full is the old single name; the other three are the expected parts, and an empty QString
    // means that part stays empty.
    QString full, first, particle, last;
};

class SplitName : public ::testing::TestWithParam<SplitRow>
{};

TEST_P(SplitName, SplitsAnOldSingleName)
{
    const SplitRow &r = GetParam();
    const Zandor::TSplitName split = Zandor::SplitPupilName(r.full);
    EXPECT_EQ(split.FirstName, r.first);
    EXPECT_EQ(split.InBetween, r.particle);
    EXPECT_EQ(split.LastName, r.last);
}

// A trailing blank is dropped. A leading blank, though, gives an empty first name with the word as
// the last name, as the Padded row expects.
INSTANTIATE_TEST_SUITE_P(Names, SplitName,
                         ::testing::Values(SplitRow{"OneWord", u"Jan"_s, u"Jan"_s, {}, {}},
                                           SplitRow{"TwoWords", u"Jan Smit"_s, u"Jan"_s, {}, u"Smit"_s},
                                           SplitRow{"Particle", u"Jan van der Berg"_s, u"Jan"_s, u"van der"_s, u"Berg"_s},
                                           SplitRow{"TrailingBlank", u"Jan "_s, u"Jan"_s, {}, {}},
                                           SplitRow{"Padded", u" Jan"_s, {}, {}, u"Jan"_s}),
                         lx::test::RowName());

// An old version's tables and Tormina's current ones, beside the register.
class TakeOver : public Register
{
protected:
    void SetUp() override
    {
        Register::SetUp();
        // Alias Old points at the data folder below this one; Now points at the folder of current
        // tables.
        old = dir.path() + u"/tm12"_s;
        tormina = dir.path() + u"/tmnet3/data"_s;
        using lx::db::TFieldType;
        lx::db::TDatabase &o = session.Database(u"Old"_s);
        o.SetDirectory(old + u"/data"_s);
        o.CreateTable({u"pmaps.dat"_s,
                       {{u"PupilMapNo"_s, TFieldType::Integer}, {u"Name"_s, TFieldType::String, 50},
                        {u"EmailAddress"_s, TFieldType::String, 100}, {u"Frequency"_s, TFieldType::Integer},
                        {u"Period"_s, TFieldType::Integer}, {u"LastSent"_s, TFieldType::Date}},
                       {}});
        o.CreateTable({u"pupils.dat"_s,
                       {{u"PupilMapNo"_s, TFieldType::Integer}, {u"Name"_s, TFieldType::String, 60},
                        {u"ExerciseNo"_s, TFieldType::Integer}, {u"ExerciseMapNo"_s, TFieldType::Integer},
                        {u"TerugGezet"_s, TFieldType::Integer}, {u"TerugGezet1VanExerciseNo"_s, TFieldType::Integer},
                        {u"Status"_s, TFieldType::String, 20}, {u"OrgExerciseMapNo"_s, TFieldType::Integer},
                        {u"OrgExerciseNo"_s, TFieldType::Integer}},
                       {}});
        o.CreateTable({u"exer"_s, {{u"ExerciseNo"_s, TFieldType::Integer}, {u"Page"_s, TFieldType::Integer}},
                       {{QString(), {u"ExerciseNo"_s}, true}}});
        lx::db::TDatabase &t = session.Database(u"Now"_s);
        t.SetDirectory(tormina);
        // Unlike the old exer table, the current one also has an index ByPage on Page.
        t.CreateTable({u"exer"_s,
                       {{u"ExerciseMapNo"_s, TFieldType::Integer}, {u"ExerciseNo"_s, TFieldType::Integer},
                        {u"Page"_s, TFieldType::Integer}},
                       {{QString(), {u"ExerciseNo"_s}, true}, {u"ByPage"_s, {u"Page"_s}, false}}});
        t.CreateTable({u"psettings.dat"_s,
                       {{u"PupilNo"_s, TFieldType::Integer}, {u"ExerciseMapNo"_s, TFieldType::Integer},
                        {u"ExerciseNo"_s, TFieldType::Integer}, {u"Status"_s, TFieldType::String, 20},
                        {u"TerugGezet"_s, TFieldType::Integer, 0, false, 5}},
                       {}});
        // The take-over keeps keys 5000 and 5001, and the conflict test puts its own row at 5001
        // first.
        rows(u"Old"_s, u"pmaps.dat"_s, {u"PupilMapNo"_s, u"Name"_s, u"EmailAddress"_s, u"Frequency"_s, u"Period"_s},
             {{5000, u"Groep 6"_s, u"g6@school.invalid"_s, 2, 2}, {5001, u"Groep 7"_s, QString(), 0, 0}});
        rows(u"Old"_s, u"pupils.dat"_s,
             {u"PupilMapNo"_s, u"Name"_s, u"ExerciseNo"_s, u"ExerciseMapNo"_s, u"TerugGezet"_s,
              u"TerugGezet1VanExerciseNo"_s, u"Status"_s, u"OrgExerciseMapNo"_s, u"OrgExerciseNo"_s},
             {{5000, u"Jan van der Berg"_s, 11, 1, 0, 0, u"Oefenen"_s, 0, 0},
              {5000, u"Sara"_s, 12, 1, 2, 77, u"Oefenen"_s, 0, 0},
              {5001, u"Noor Bos"_s, 99, 1, 0, 0, u"Herhalen"_s, 3, 33}});
        // Old exercises 11 and 12 sit on pages 4 and 6, while the current folder 1 has only pages
        // 4 and 7.
        rows(u"Old"_s, u"exer"_s, {u"ExerciseNo"_s, u"Page"_s}, {{11, 4}, {12, 6}});
        rows(u"Now"_s, u"exer"_s, {u"ExerciseMapNo"_s, u"ExerciseNo"_s, u"Page"_s},
             {{1, 104, 4}, {1, 107, 7}, {2, 204, 4}});
    }

    // Appends one record per value list, setting the fields by position, so each list must be at
    // least as long as fields.
    void rows(const QString &alias, const QString &name, const QStringList &fields, const QList<QVariantList> &values)
    {
        TTable t(alias, name);
        t.SetSession(session);
        t.Open();
        for (const QVariantList &row : values) {
            t.Append();
            for (int i = 0; i < fields.size(); ++i)
                t.FieldByName(fields.at(i)).SetValue(row.at(i));
            t.Post();
        }
    }

    QString old;
    QString tormina;
};

TEST_F(TakeOver, GroupsKeepTheirKeysPupilsAreSplitAndTheirLevelsCarried)
{
    QList<std::pair<int, int>> progress;
    const Zandor::TTakeOverResult result = Zandor::TakeOverOldVersion(
        session, Zandor::OldVersionFolder(old + u"/data"_s), tormina,
        [&](int done, int total) { progress.append({done, total}); });
    EXPECT_EQ(result.Groups, 2);
    EXPECT_EQ(result.Pupils, 3);
    EXPECT_TRUE(result.LevelsCarried);
    EXPECT_EQ(progress.size(), 5);
    auto pmaps = table(u"pmaps"_s);
    ASSERT_TRUE(pmaps->Locate(u"PupilMapNo"_s, 5000));
    EXPECT_EQ(pmaps->FieldByName(u"EMailAddress"_s).AsString(), u"g6@school.invalid"_s);
    // Old names are split, and the fields the old table lacks stay empty.
    EXPECT_EQ(pupilsOf(5000), (QStringList{u"Jan|van der|Berg||||"_s, u"Sara||||||"_s}));

    auto settings = std::make_unique<TTable>(u"Now"_s, u"psettings.dat"_s);
    settings->SetSession(session);
    settings->Open();
    QStringList carried;
    // One line per settings row in table order. Noor's row shows OrgExerciseMapNo 3 and
    // OrgExerciseNo 33 taking the place of 1 and 99.
    for (settings->First(); !settings->Eof(); settings->Next())
        carried << u"%1/%2/%3/%4"_s.arg(settings->FieldByName(u"ExerciseMapNo"_s).AsInteger())
                       .arg(settings->FieldByName(u"ExerciseNo"_s).AsInteger())
                       .arg(settings->FieldByName(u"Status"_s).AsString())
                       .arg(settings->FieldByName(u"TerugGezet"_s).AsInteger());
    // Page 4 of folder 1; page 6 has no exercise, the next page (7) is taken and then the
    // set-back exercise wins; a pupil who repeats keeps his original exercise.
    EXPECT_EQ(carried, (QStringList{u"1/104/Oefenen/5"_s, u"1/77/Oefenen/0"_s, u"3/33/Oefenen/5"_s}));
    // The counter lies past every key taken over.
    EXPECT_GT(Zandor::GetNextCentralNo(session), 5001);
}

TEST_F(TakeOver, WithoutTorminasSettingsOnlyGroupsAndPupilsAreTakenOver)
{
    // Without psettings.dat there is nothing to carry levels into. The old folder itself, not its
    // data subfolder, is passed here and is accepted too.
    QFile::remove(tormina + u"/psettings.dat"_s);
    const auto result = Zandor::TakeOverOldVersion(session, old, tormina);
    EXPECT_FALSE(result.LevelsCarried);
    EXPECT_EQ(table(u"pupils"_s)->RecordCount(), 3);
}

TEST_F(TakeOver, AGroupKeyThatIsTakenAlreadyStopsTheWholeTakeOver)
{
    // Key 5001 is already taken, so the throw must leave just that row, no pupils and no settings
    // rows.
    rows(Aliases::Central, u"pmaps"_s, {u"PupilMapNo"_s, u"Name"_s}, {{5001, u"Bestaand"_s}});
    EXPECT_THROW(Zandor::TakeOverOldVersion(session, old, tormina), lx::db::EDBEngineError);
    EXPECT_EQ(table(u"pmaps"_s)->RecordCount(), 1);
    EXPECT_EQ(table(u"pupils"_s)->RecordCount(), 0);
    auto settings = std::make_unique<TTable>(u"Now"_s, u"psettings.dat"_s);
    settings->SetSession(session);
    settings->Open();
    EXPECT_EQ(settings->RecordCount(), 0);
}

TEST(OldVersion, TheDataFolderItselfMayBeChosen)
{
    // A path ending in data, or in a slash, gives the old version's folder without a trailing
    // slash; a folder without old tables is not found.
    EXPECT_EQ(Zandor::OldVersionFolder(u"/srv/tm12/data"_s), u"/srv/tm12"_s);
    EXPECT_EQ(Zandor::OldVersionFolder(u"/srv/tm12/"_s), u"/srv/tm12"_s);
    EXPECT_FALSE(Zandor::OldVersionFound(u"/srv/nothing"_s));
}

} // namespace
