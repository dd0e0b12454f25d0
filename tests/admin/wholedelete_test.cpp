// Deletes of several rows by one teacher while another teacher of the school holds one of those
// rows, on a school folder and on a server: nothing is deleted, the message says what is held,
// no exercise points at a list that is gone; once she lets go, the same delete takes everything.

#include "tests/platform/db/backendcase.h"
#include "tests/support/otherteacher.h"
#include "tests/support/rowname.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brwordlistmaps.h"
#include "admin/pupils/pupilsettings.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using lx::db::TTable;
using lxtest::Place;

namespace {

// A row as a case names it: its table and a field value that only it has.
struct RowKey
{
    // All three are null in the default RowKey, which a case uses to say that nobody holds a row.
    const char *table = nullptr;
    const char *field = nullptr;
    const char *value = nullptr;
};

// The school: word-list folder 100 "Demo" (a heading and two lists) and folder 200 with one
// list; exercise folder 300 "Oefenmap" whose exercise 1037 uses list 1003 of folder 100, and
// folder 400 with one exercise; pupil 7 with settings, two results and a typing list of two
// words, and pupil 8 with one result.
enum class Delete { WordListFolder, ExerciseFolder, PupilSettings, PupilResults, PupilTypingList };

struct DeleteCase
{
    const char *name;
    Delete what;
    // A case tests for a null table, not for the field or the value.
    RowKey held;          // the row the other teacher holds; no table: nobody holds one
    const char *message;  // what the refusal says
};

// The cases run once per back end: parameters of both come through one tuple.
using Params = std::tuple<lxtest::BackendCase, DeleteCase>;

class DeleteWholeOrNothing : public ::testing::TestWithParam<Params>
{
protected:
    // Each run builds its own school from nothing, so no case sees rows left by another case.
    void SetUp() override
    {
        const lxtest::BackendCase backEnd = std::get<0>(GetParam());
        // Remote cases need a PostgreSQL server. Without one they are skipped; TearDown still runs
        // then, with other empty.
        if (backEnd.remote) {
            if (!lxtest::serverAvailable())
                GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for the remote cases";
            // Each remote run gets a newly created database of its own.
            place = {true, lxtest::uniqueDatabaseName()};
            lx::db::CreateRemoteDatabase(lxtest::serverAccount(), place.location);
        } else {
            ASSERT_TRUE(dir.isValid());
            place = {false, dir.path()};
        }
        // Every table opened later through Aliases::Product reaches this place, so the tables must
        // be created here before fillSchool writes to them.
        place.configure(lx::db::TSession::Default(), Aliases::Product);
        lx::schema::CreateMissingTables(lx::db::TSession::Default().Database(Aliases::Product),
                                        lx::schema::DatabaseKind::Product);
        // CFG starts from its defaults in each run; deleteAsTeacher sets the folder it needs.
        CFG = TCFG{};
        fillSchool();
    }
    void TearDown() override
    {
        other.reset();
        lx::db::TSession::Default().SetActive(false);
    }

    // Each call opens the table on its own, appends one row, sets only the named fields and posts
    // it.
    void add(const QString &tableName, const QList<std::pair<QString, QVariant>> &values)
    {
        TTable t(Aliases::Product, tableName);
        t.Open();
        t.Append();
        for (const auto &[field, value] : values)
            t.FieldByName(field).SetValue(value);
        t.Post();
    }
    void fillSchool()
    {
        add(u"LMAPS"_s, {{u"WordListMapNo"_s, 100}, {u"OrderNo"_s, 101}, {u"Name"_s, u"Demo"_s}});
        add(u"LMAPS"_s, {{u"WordListMapNo"_s, 200}, {u"OrderNo"_s, 201}, {u"Name"_s, u"Andere"_s}});
        // The OrderNo counter is shared by lists and exercises. The four lists get 501 to 504 and
        // the three exercises 505 to 507, so no two rows share a place.
        int order = 500;
        for (const auto &[no, folder, tag, name] : std::initializer_list<std::tuple<int, int, int, QString>>{
                 {1001, 100, 2, u"Tweeklanken"_s}, {1002, 100, 0, u"ei en ij"_s}, {1003, 100, 0, u"au en ou"_s},
                 {2001, 200, 0, u"Dieren"_s}})
            add(u"LISTS"_s, {{u"WordListNo"_s, no}, {u"WordListMapNo"_s, folder}, {u"OrderNo"_s, ++order},
                             {u"Tag"_s, tag}, {u"Name"_s, name}, {u"Lines"_s, u"woord"_s}});
        add(u"EMAPS"_s, {{u"ExerciseMapNo"_s, 300}, {u"OrderNo"_s, 301}, {u"Name"_s, u"Oefenmap"_s}});
        add(u"EMAPS"_s, {{u"ExerciseMapNo"_s, 400}, {u"OrderNo"_s, 401}, {u"Name"_s, u"Andere map"_s}});
        // WordListMapNo is derived from the list number. For example, 1003 / 1000 * 100 = 100 and
        // 2001 gives 200, the folders these lists were put in. The heading's list 0 gives 0.
        for (const auto &[no, folder, tag, name, list] : std::initializer_list<std::tuple<int, int, int, QString, int>>{
                 {1036, 300, 1, u"Kop"_s, 0}, {1037, 300, 0, u"au en ou: typen"_s, 1003},
                 {4001, 400, 0, u"Dieren: typen"_s, 2001}})
            add(u"Exer"_s, {{u"ExerciseNo"_s, no}, {u"ExerciseMapNo"_s, folder}, {u"OrderNo"_s, ++order},
                            {u"Tag"_s, tag}, {u"Name"_s, name}, {u"WordListMapNo"_s, list / 1000 * 100},
                            {u"WordListNo"_s, list}, {u"ExercisePageNo"_s, 8}});
        add(u"PSettings"_s, {{u"PupilNo"_s, 7}, {u"ExerciseMapNo"_s, 300}, {u"ExerciseNo"_s, 1037}});
        add(u"PSettings"_s, {{u"PupilNo"_s, 8}, {u"ExerciseMapNo"_s, 400}, {u"ExerciseNo"_s, 4001}});
        // Results name their exercise by text, not by number. Pupil 7 has two, one of them for the
        // heading "Kop"; pupil 8 has one.
        for (const auto &[pupil, exercise] : std::initializer_list<std::pair<int, QString>>{
                 {7, u"au en ou: typen"_s}, {7, u"Kop"_s}, {8, u"Dieren: typen"_s}})
            add(u"Results"_s, {{u"PupilNo"_s, pupil}, {u"ExerciseName"_s, exercise}, {u"ItemCount"_s, 10}});
        for (const QString &word : {u"auto"_s, u"hout"_s})
            add(u"TYPELIST"_s, {{u"PupilNo"_s, 7}, {u"WordStr"_s, word}});
        add(u"TYPELIST"_s, {{u"PupilNo"_s, 8}, {u"WordStr"_s, u"kat"_s}});
    }

    static int count(const QString &tableName, const QString &field, int value)
    {
        // The shown code uses this as the number of rows of the table whose field equals value.
        return lx::admin::CountUsers(tableName, field, value);
    }
    // Every exercise's list, where it has one, is there.
    QStringList danglingExercises()
    {
        QStringList dangling;
        TTable exer(Aliases::Product, u"Exer"_s);
        exer.SetReadOnly(true);
        exer.Open();
        for (exer.First(); !exer.Eof(); exer.Next()) {
            const int list = exer.FieldByName(u"WordListNo"_s).AsInteger();
            // List number 0 means that the exercise has no list, as with the heading 1036, so it
            // is never counted as dangling.
            if (list != 0 && count(u"LISTS"_s, u"WordListNo"_s, list) == 0)
                dangling << exer.FieldByName(u"ExerciseNo"_s).AsString();
        }
        return dangling;
    }

    // What the case's delete touches: the rows of the folder or pupil, and those of the others.
    struct Counts
    {
        int mine = 0;
        int others = 0;
        bool operator==(const Counts &) const = default;
    };
    // The first sum covers what the delete aims at, and the second covers the same rows of the
    // neighbour. For the school above: word-list folder mine 1+3=4, others 1+1=2; exercise folder
    // 1+2=3 and 1+1=2; pupil settings 1+2=3 and 1+1=2; results 2 and 1; typing list 2 and 1.
    Counts counts(Delete what)
    {
        switch (what) {
        case Delete::WordListFolder:
            return {count(u"LMAPS"_s, u"WordListMapNo"_s, 100) + count(u"LISTS"_s, u"WordListMapNo"_s, 100),
                    count(u"LMAPS"_s, u"WordListMapNo"_s, 200) + count(u"LISTS"_s, u"WordListMapNo"_s, 200)};
        case Delete::ExerciseFolder:
            return {count(u"EMAPS"_s, u"ExerciseMapNo"_s, 300) + count(u"Exer"_s, u"ExerciseMapNo"_s, 300),
                    count(u"EMAPS"_s, u"ExerciseMapNo"_s, 400) + count(u"Exer"_s, u"ExerciseMapNo"_s, 400)};
        case Delete::PupilSettings:
            // Pupil 7's typing list is counted with his settings, so after deleting the settings
            // the test needs his typing words gone as well.
            return {count(u"PSettings"_s, u"PupilNo"_s, 7) + count(u"TYPELIST"_s, u"PupilNo"_s, 7),
                    count(u"PSettings"_s, u"PupilNo"_s, 8) + count(u"TYPELIST"_s, u"PupilNo"_s, 8)};
        case Delete::PupilResults:
            return {count(u"Results"_s, u"PupilNo"_s, 7), count(u"Results"_s, u"PupilNo"_s, 8)};
        case Delete::PupilTypingList:
            return {count(u"TYPELIST"_s, u"PupilNo"_s, 7), count(u"TYPELIST"_s, u"PupilNo"_s, 8)};
        }
        // Reached only for a value outside the enum.
        return {};
    }

    // The teacher deletes, as she does in her window, and answers Ja; the boxes that follow are
    // returned.
    QStringList deleteAsTeacher(Delete what)
    {
        // One Yes is queued before any window opens. The boxes object records every box shown
        // until it goes out of scope.
        lx::ui::ScriptedBoxes boxes;
        boxes.queue(lx::ui::Answer::Yes);
        switch (what) {
        case Delete::WordListFolder: {
            // The folder window opens on the folder last chosen. The check below confirms that the
            // delete button acts on folder 100.
            CFG.LastWordListMap = 100;
            lx::admin::TBrWordListMapsForm folders;
            folders.show();
            EXPECT_EQ(folders.Rows().FieldByName(u"WordListMapNo"_s).AsInteger(), 100);
            QTest::mouseClick(folders.btDelete, Qt::LeftButton);
            break;
        }
        case Delete::ExerciseFolder: {
            CFG.LastExerciseMap = 300;
            lx::admin::TBrExerciseMapsForm folders;
            folders.show();
            EXPECT_EQ(folders.Rows().FieldByName(u"ExerciseMapNo"_s).AsInteger(), 300);
            QTest::mouseClick(folders.btDelete, Qt::LeftButton);
            break;
        }
        case Delete::PupilSettings:
        case Delete::PupilResults:
        case Delete::PupilTypingList:
            // The pupils window's rules, as its buttons call them.
            lx::ui::runGuarded([what] {
                namespace rules = lx::admin::pupilsettings;
                if (what == Delete::PupilResults) {
                    rules::DeleteResults(7);
                } else if (what == Delete::PupilTypingList) {
                    rules::DeleteTypingLists(7);
                } else {
                    TTable settings(Aliases::Product, u"PSettings"_s);
                    settings.Open();
                    // DeleteSettings receives a table already positioned on pupil 7's row, so the
                    // row is located first.
                    EXPECT_TRUE(settings.Locate(u"PupilNo"_s, 7));
                    rules::DeleteSettings(settings, 7);
                }
                return true;
            });
            break;
        }
        // The texts are copied while boxes is still alive.
        const QStringList texts = boxes.texts();
        // The question of a folder is answered; what follows is the outcome.
        return what == Delete::WordListFolder || what == Delete::ExerciseFolder ? texts.mid(1) : texts;
    }

    // The temporary directory serves only local cases.
    QTemporaryDir dir;
    // Holds the location and whether it is remote; the other teacher's session is configured from
    // it as well.
    Place place;
    // Set only while a case holds a row; it is reset again in TearDown.
    std::unique_ptr<lx::test::OtherTeacher> other;
};

TEST_P(DeleteWholeOrNothing, ARowHeldByAnotherTeacherKeepsEverythingUntilSheLetsGo)
{
    const DeleteCase &c = std::get<1>(GetParam());
    const Counts before = counts(c.what);
    // Every case starts with at least two rows of its own (the fewest is 2, for results and typing
    // list). This lets the counts tell a partial delete apart from none.
    ASSERT_GT(before.mine, 1);
    if (c.held.table) {
        // The other teacher gets a separate session, pointed at the same place through the
        // callback. For remote cases she also gets the database name.
        other = std::make_unique<lx::test::OtherTeacher>(
            Aliases::Product, lxtest::serverAccount(), place.remote ? place.location : QString(),
            [this](lx::db::TSession &session) { place.configure(session, Aliases::Product); });
        QVariant value = QString::fromUtf8(c.held.value);
        // The value comes as text. A field ending in "No" gets it as a number (for example "1003"
        // becomes 1003), while "hout" and "Kop" stay text.
        if (QString::fromLatin1(c.held.field).endsWith(u"No"_s))
            value = value.toInt();
        ASSERT_NO_FATAL_FAILURE(other->hold(QString::fromLatin1(c.held.table), QString::fromLatin1(c.held.field), value));

        const QStringList refusal = deleteAsTeacher(c.what);
        // After the answered folder question, the refusal must be the one and only box.
        ASSERT_EQ(refusal.size(), 1) << refusal.join(u" / "_s).toStdString();
        EXPECT_EQ(refusal.first(), QString::fromUtf8(c.message));
        EXPECT_TRUE(counts(c.what) == before) << "nothing is deleted";
        // No exercise may be left pointing at a list that is gone, for example exercise 1037 after
        // list 1003 disappeared.
        EXPECT_TRUE(danglingExercises().isEmpty()) << danglingExercises().join(u' ').toStdString();

        // Releasing the hold lets the same delete below run to the end.
        ASSERT_NO_FATAL_FAILURE(other->letGo());
    }
    // Reached in every case, held or not. The same delete must now show no box at all.
    const QStringList outcome = deleteAsTeacher(c.what);
    EXPECT_TRUE(outcome.isEmpty()) << outcome.join(u" / "_s).toStdString();
    const Counts after = counts(c.what);
    EXPECT_EQ(after.mine, 0) << "everything goes";
    // The neighbour's rows (folder 200 or 400, or pupil 8) must be untouched.
    EXPECT_EQ(after.others, before.others) << "and nothing else";
}

// A case with an empty RowKey skips the held phase, so its empty message is never compared.
const DeleteCase kCases[] = {
    {"word-list folder, a list in the editor of another", Delete::WordListFolder, {"LISTS", "WordListNo", "1003"},
     "De woordenlijst \"au en ou\" van deze map wordt door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"word-list folder, a heading renamed by another", Delete::WordListFolder, {"LISTS", "WordListNo", "1001"},
     "De kop \"Tweeklanken\" van deze map wordt door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"word-list folder, the folder renamed by another", Delete::WordListFolder, {"LMAPS", "WordListMapNo", "100"},
     "De woordenlijstmap \"Demo\" wordt door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"word-list folder, nobody else", Delete::WordListFolder, {}, ""},
    {"exercise folder, an exercise edited by another", Delete::ExerciseFolder, {"Exer", "ExerciseNo", "1037"},
     "De oefening \"au en ou: typen\" van deze map wordt door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"exercise folder, the folder renamed by another", Delete::ExerciseFolder, {"EMAPS", "ExerciseMapNo", "300"},
     "De oefeningenmap \"Oefenmap\" wordt door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"exercise folder, nobody else", Delete::ExerciseFolder, {}, ""},
    {"pupil settings, his settings edited by another", Delete::PupilSettings, {"PSettings", "PupilNo", "7"},
     "De instellingen van deze leerling worden door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"pupil settings, his typing list in use", Delete::PupilSettings, {"TYPELIST", "WordStr", "hout"},
     "De typlijst van deze leerling is in gebruik bij een andere gebruiker (oefent de leerling nu?). Er is niets "
     "verwijderd."},
    {"pupil settings, nobody else", Delete::PupilSettings, {}, ""},
    {"pupil results, one held by another", Delete::PupilResults, {"Results", "ExerciseName", "Kop"},
     "Een resultaat van deze leerling wordt door een andere gebruiker bewerkt. Er is niets verwijderd."},
    {"pupil results, nobody else", Delete::PupilResults, {}, ""},
    {"pupil typing list, a word in use", Delete::PupilTypingList, {"TYPELIST", "WordStr", "hout"},
     "De typlijst van deze leerling is in gebruik bij een andere gebruiker (oefent de leerling nu?). Er is niets "
     "verwijderd."},
};

// Combine runs every case on every back end. Each test name joins the back end's name and a name
// made from the case's text.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteWholeOrNothing,
                         ::testing::Combine(lxtest::BackEndCases, ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<Params> &info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + lx::test::TestName(QString::fromUtf8(std::get<1>(info.param).name));
                         });

} // namespace
