// A teacher chooses another exercise folder for a pupil in the pupils window while another user
// holds one of the rows that change with it, or changed his levels since the window showed them,
// on a school folder and on a server: nothing changes, his results are all there, the message
// says what is in use, and the window shows him as stored. Once the other lets go, the same
// choice takes his results and typing list and stores the folder, and the window works on as for
// a teacher alone.

#include "tests/platform/db/backendcase.h"
#include "tests/support/modal.h"
#include "tests/support/otherteacher.h"
#include "tests/support/rowname.h"

#include "admin/compose/pickexercise.h"
#include "admin/pupils/brpupils.h"
#include "admin/pupils/levellistbox.h"
#include "foundation/helpers/xdos.h"
#include "foundation/levels/levellist.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using lx::admin::TBrPupilsForm;
using lx::admin::TPickExerciseForm;
using lx::db::TTable;
using lx::levels::LevelList;
using lx::ui::Answer;
using lxtest::Place;

namespace {

// Nobody runs only the unhindered choice; HoldsRow has a second user lock one row through
// OtherTeacher; ChangesLevels stores another typing-level list for Sanne from a second session
// before the choice.
enum class Other { Nobody, HoldsRow, ChangesLevels };

// One parameter case. table, field and value are read only when other is HoldsRow, and message is
// compared with the one box that follows the question, so the Nobody case can leave all four at
// their defaults.
struct FolderCase
{
    const char *name;
    Other other;
    // The value is given as text; a field whose name ends in "No" gets it as an integer instead,
    // so "7" for PupilNo becomes 7 while "Kop" for ExerciseName stays text.
    const char *table = nullptr; // the row she holds: its table, and a field value only it has
    const char *field = nullptr;
    const char *value = nullptr;
    const char *message = "";    // what the refusal says
};

using Params = std::tuple<lxtest::BackendCase, FolderCase>;

// Group 10 with Sanne (7), who works in folder 300 at "au en ou" with two results and a typing
// list of two words, and Daan (8), with one result and one word in his typing list. Folder 400
// holds two exercises under a heading.
class FolderChoiceWholeOrNothing : public ::testing::TestWithParam<Params>
{
protected:
    // Each case gets two fresh databases, either on the server under unique names or in two
    // subfolders of the temporary folder. Both aliases are configured on the default session
    // before their tables are created, and the school is filled only after that, so every add
    // finds its table.
    void SetUp() override
    {
        const lxtest::BackendCase backEnd = std::get<0>(GetParam());
        ASSERT_TRUE(dir.isValid());
        // Remote cases are skipped, not failed, when no server is set.
        if (backEnd.remote) {
            if (!lxtest::serverAvailable())
                GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for the remote cases";
            product = {true, lxtest::uniqueDatabaseName()};
            central = {true, lxtest::uniqueDatabaseName()};
            lx::db::CreateRemoteDatabase(lxtest::serverAccount(), product.location);
            lx::db::CreateRemoteDatabase(lxtest::serverAccount(), central.location);
        } else {
            for (const QString &folder : {u"data"_s, u"central"_s})
                ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
            product = {false, dir.filePath(u"data"_s)};
            central = {false, dir.filePath(u"central"_s)};
        }
        ASSERT_TRUE(QDir(dir.path()).mkpath(u"lst"_s));
        XDos::SetMainDir(dir.path());
        auto &session = lx::db::TSession::Default();
        product.configure(session, Aliases::Product);
        central.configure(session, Aliases::Central);
        lx::schema::CreateMissingTables(session.Database(Aliases::Product), lx::schema::DatabaseKind::Product);
        lx::schema::CreateMissingTables(session.Database(Aliases::Central), lx::schema::DatabaseKind::Central);
        // Resets the global settings to a default TCFG so that nothing changed by an earlier case
        // carries into this one.
        CFG = TCFG{};
        fillSchool();
    }
    // The form and the other user are destroyed before the default session is closed, because both
    // may still be working through it.
    void TearDown() override
    {
        form.reset();
        other.reset();
        lx::db::TSession::Default().SetActive(false);
    }

    // Opens the table on the default session, appends one row, sets only the listed fields and
    // posts it.
    static void add(const QString &alias, const QString &tableName, const QList<std::pair<QString, QVariant>> &values)
    {
        TTable t(alias, tableName);
        t.Open();
        t.Append();
        for (const auto &[field, value] : values)
            t.FieldByName(field).SetValue(value);
        t.Post();
    }
    // Three '|'-separated lines, one for each exercise of folder 300 in its order; LevelList reads
    // this text in listAsShown.
    static QString sanneList()
    {
        return u"1036|Kop|1|0|1|\r\n1037|au en ou: typen|0|8|1|\r\n1038|ei en ij: typen|0|8|1|\r\n"_s;
    }
    void fillSchool()
    {
        add(Aliases::Central, u"pmaps"_s, {{u"PupilMapNo"_s, 10}, {u"OrderNo"_s, 10}, {u"Name"_s, u"Groep 4"_s}});
        for (const auto &[no, name] : {std::pair{7, u"Sanne"_s}, std::pair{8, u"Daan"_s}})
            add(Aliases::Central, u"pupils"_s, {{u"PupilNo"_s, no}, {u"PupilMapNo"_s, 10}, {u"FirstName"_s, name},
                                                {u"LastName"_s, u"Jansen"_s}});
        add(Aliases::Product, u"EMAPS"_s, {{u"ExerciseMapNo"_s, 300}, {u"OrderNo"_s, 301}, {u"Name"_s, u"Oefenmap"_s}});
        add(Aliases::Product, u"EMAPS"_s, {{u"ExerciseMapNo"_s, 400}, {u"OrderNo"_s, 401}, {u"Name"_s, u"Andere map"_s}});
        // Pre-incremented, so the six exercises get OrderNo 501 to 506 in the order listed.
        int order = 500;
        // Tag 1 marks the heading rows 1036 and 4000, which get ExercisePageNo 0; the other four
        // get 8.
        for (const auto &[no, folder, tag, name] : std::initializer_list<std::tuple<int, int, int, QString>>{
                 {1036, 300, 1, u"Kop"_s}, {1037, 300, 0, u"au en ou: typen"_s}, {1038, 300, 0, u"ei en ij: typen"_s},
                 {4000, 400, 1, u"Dieren"_s}, {4001, 400, 0, u"Dieren: typen"_s}, {4002, 400, 0, u"Huizen: typen"_s}})
            add(Aliases::Product, u"Exer"_s, {{u"ExerciseNo"_s, no}, {u"ExerciseMapNo"_s, folder}, {u"OrderNo"_s, ++order},
                                              {u"Tag"_s, tag}, {u"Name"_s, name}, {u"ExercisePageNo"_s, tag == 0 ? 8 : 0}});
        // Only Sanne has a settings row; stored(8) would return an empty Stored.
        add(Aliases::Product, u"PSettings"_s, {{u"PupilNo"_s, 7}, {u"ExerciseMapNo"_s, 300}, {u"ExerciseNo"_s, 1037},
                                               {u"ExerciseList"_s, sanneList()}, {u"Tag"_s, 0}});
        // Two results for Sanne and one for Daan: the question must say 2, and Daan's one must
        // survive Sanne's change of folder.
        for (const auto &[pupil, exercise] : std::initializer_list<std::pair<int, QString>>{
                 {7, u"au en ou: typen"_s}, {7, u"Kop"_s}, {8, u"Dieren: typen"_s}})
            add(Aliases::Product, u"Results"_s, {{u"PupilNo"_s, pupil}, {u"ExerciseName"_s, exercise}, {u"ItemCount"_s, 10}});
        for (const auto &[pupil, word] : std::initializer_list<std::pair<int, QString>>{
                 {7, u"auto"_s}, {7, u"hout"_s}, {8, u"kat"_s}})
            add(Aliases::Product, u"TYPELIST"_s, {{u"PupilNo"_s, pupil}, {u"WordStr"_s, word}});
    }

    // Scans the whole table in a freshly opened read-only copy, so it sees whatever has been
    // posted by then. Each match adds the bool as 1.
    static int count(const QString &tableName, int pupilNo)
    {
        TTable t(Aliases::Product, tableName);
        t.SetReadOnly(true);
        t.Open();
        int n = 0;
        for (t.First(); !t.Eof(); t.Next())
            n += t.FieldByName(u"PupilNo"_s).AsInteger() == pupilNo;
        return n;
    }
    // A snapshot of the three settings fields. The defaulted == compares all three, so a change to
    // the folder, the exercise or a single tick in the list makes two snapshots differ.
    struct Stored
    {
        int folder = 0;
        int exercise = 0;
        QString list;
        bool operator==(const Stored &) const = default;
    };
    static Stored stored(int pupilNo)
    {
        TTable t(Aliases::Product, u"PSettings"_s);
        t.SetReadOnly(true);
        t.Open();
        if (!t.Locate(u"PupilNo"_s, pupilNo))
            return {};
        return {t.FieldByName(u"ExerciseMapNo"_s).AsInteger(), t.FieldByName(u"ExerciseNo"_s).AsInteger(),
                t.FieldByName(u"ExerciseList"_s).AsString()};
    }
    // The list the window shows: every line's number and tick.
    QString shownList() const
    {
        // Builds one "number:tick " entry per line, with a trailing space, from the form's level
        // list and the list box's checks; a ticked 4001 gives "4001:1 ".
        QString shown;
        for (int i = 0; i < form->Levels().Count(); ++i)
            shown += u"%1:%2 "_s.arg(form->Levels().ExerciseNo(i)).arg(form->lb->IsChecked(i) ? 1 : 0);
        return shown;
    }
    // Same format, but built from stored list text, so the window and the stored settings can be
    // compared as plain strings.
    static QString listAsShown(const QString &text)
    {
        const LevelList list(text);
        QString shown;
        for (int i = 0; i < list.Count(); ++i)
            shown += u"%1:%2 "_s.arg(list.ExerciseNo(i)).arg(list.Selected(i) ? 1 : 0);
        return shown;
    }

    // Another user stores other levels for Sanne, as the form of another teacher does.
    void changeLevelsElsewhere()
    {
        // A second named session, so the change arrives over a connection other than the form's.
        // It is posted and closed before the form acts, which leaves the form showing the older
        // list.
        lx::db::TSession session(u"elsewhere"_s);
        product.configure(session, Aliases::Product);
        TTable t(Aliases::Product, u"PSettings"_s);
        t.SetSession(session);
        t.Open();
        ASSERT_TRUE(t.Locate(u"PupilNo"_s, 7));
        t.Edit();
        t.FieldByName(u"ExerciseList"_s).SetAsString(u"1036|Kop|1|0|0|\r\n1037|au en ou: typen|0|8|1|\r\n"
                                                     u"1038|ei en ij: typen|0|8|0|\r\n"_s);
        t.Post();
        t.Close();
        session.SetActive(false);
    }

    // The teacher picks folder 400 with its first exercise and agrees that his results go; the
    // boxes that follow the question are returned.
    QStringList chooseOtherFolder()
    {
        // Yes answers the question about the results; any further box is only recorded. The picker
        // handler is registered before the click so it is ready when the modal picker opens: it
        // selects folder 400, exercise 4001, and confirms.
        lx::ui::ScriptedBoxes boxes;
        boxes.queue(Answer::Yes);
        auto picked = lx::test::OnModal<TPickExerciseForm>([](TPickExerciseForm *picker) {
            picker->SetExerciseMapNo(400);
            picker->SetExerciseNo(4001);
            picker->findChild<QPushButton *>(u"btOK"_s)->click();
        });
        QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
        EXPECT_TRUE(picked.Wait()) << "the picker did not come and go";
        const QStringList texts = boxes.texts();
        EXPECT_FALSE(texts.isEmpty()) << "no question before his results go";
        if (!texts.isEmpty())
            EXPECT_EQ(texts.first().toStdString(), "Als u deze oefeningenmap kiest, worden de 2 resultaten van Sanne "
                                                   "verwijderd. Wilt u doorgaan?");
        // Everything after the question: one refusal message when another user is in the way,
        // nothing when the choice goes through.
        return texts.mid(1);
    }

    // Holds the local databases and serves as the main dir; it must stay valid for the whole case.
    QTemporaryDir dir;
    Place product;
    Place central;
    std::unique_ptr<lx::test::OtherTeacher> other;
    std::unique_ptr<TBrPupilsForm> form;
};

TEST_P(FolderChoiceWholeOrNothing, ARefusalChangesNothingAndTheChoiceTakesEverythingOnceFree)
{
    const FolderCase &c = std::get<1>(GetParam());
    form = std::make_unique<TBrPupilsForm>();
    // Set before the group and pupil are located and the window is shown.
    form->PupilGiven = true;
    ASSERT_TRUE(form->LocateGroup(10));
    form->SetPupilNo(7);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Folder 300's name, confirming that Sanne's stored folder was loaded.
    ASSERT_EQ(form->ExerciseMapEdit->text().toStdString(), "Oefenmap");

    if (c.other != Other::Nobody) {
        if (c.other == Other::HoldsRow) {
            other = std::make_unique<lx::test::OtherTeacher>(
                Aliases::Product, lxtest::serverAccount(), product.remote ? product.location : QString(),
                [this](lx::db::TSession &session) { product.configure(session, Aliases::Product); });
            QVariant value = QString::fromUtf8(c.value);
            if (QString::fromLatin1(c.field).endsWith(u"No"_s))
                value = value.toInt();
            ASSERT_NO_FATAL_FAILURE(other->hold(QString::fromLatin1(c.table), QString::fromLatin1(c.field), value));
        } else {
            ASSERT_NO_FATAL_FAILURE(changeLevelsElsewhere());
        }
        const Stored before = stored(7);
        const QStringList refusal = chooseOtherFolder();
        // Exactly one box after the question; its text is joined into the failure output so any
        // extra box is visible.
        ASSERT_EQ(refusal.size(), 1) << refusal.join(u" / "_s).toStdString();
        EXPECT_EQ(refusal.first().toStdString(), c.message);
        EXPECT_EQ(count(u"Results"_s, 7), 2) << "his results are all there";
        EXPECT_EQ(count(u"TYPELIST"_s, 7), 2) << "and his typing list";
        EXPECT_TRUE(stored(7) == before) << "his settings are as they were";
        // Browse means the form's settings dataset holds no edit waiting to be posted.
        EXPECT_EQ(form->tbPupilSettings->State(), lx::db::TDataSetState::Browse) << "no change waits to be stored";
        EXPECT_EQ(form->ExerciseMapEdit->text().toStdString(), "Oefenmap");
        EXPECT_EQ(form->lb->CurrentExerciseNo(), 1037);
        EXPECT_EQ(shownList().toStdString(), listAsShown(before.list).toStdString()) << "the window shows him as stored";
        // Releases the lock so the same choice below can succeed; in the ChangesLevels case
        // nothing is held, and the retry starts from the reloaded list.
        if (other)
            ASSERT_NO_FATAL_FAILURE(other->letGo());
    }

    // In the Nobody case this is the first and only choice; in the others it is the retry.
    const QStringList outcome = chooseOtherFolder();
    EXPECT_TRUE(outcome.isEmpty()) << outcome.join(u" / "_s).toStdString();
    EXPECT_EQ(count(u"Results"_s, 7), 0) << "his results go with his folder";
    EXPECT_EQ(count(u"TYPELIST"_s, 7), 0) << "and his typing list with his level";
    // Deletion is limited to pupil 7: Daan keeps his one result and his one word.
    EXPECT_EQ(count(u"Results"_s, 8), 1) << "Daan's stay";
    EXPECT_EQ(count(u"TYPELIST"_s, 8), 1);
    EXPECT_EQ(stored(7).folder, 400);
    EXPECT_EQ(stored(7).exercise, 4001);
    EXPECT_EQ(form->ExerciseMapEdit->text().toStdString(), "Andere map");

    // The window works on as for a teacher alone: a tick, a new current level, closing.
    lx::ui::ScriptedBoxes boxes;
    // Row index of exercise 4002 in the new folder's levels; a negative value means the window
    // does not list it.
    const int huizen = form->Levels().IndexOf(4002);
    ASSERT_GE(huizen, 0) << shownList().toStdString();
    // A click at the centre of the line's check rectangle toggles its tick.
    lx::test::ClickAndFinish(form->lb->viewport(), form->lb->CheckRect(huizen).center());
    EXPECT_TRUE(form->lb->IsChecked(huizen));
    const QRect line = form->lb->visualRect(form->lb->model()->index(huizen, 0));
    // A second click 60 pixels right of the line's left edge, rather than at the tick, makes 4002
    // the current level.
    lx::test::ClickAndFinish(form->lb->viewport(), QPoint(line.left() + 60, line.center().y()));
    EXPECT_EQ(form->lb->CurrentExerciseNo(), 4002);
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(7).folder, 400);
    EXPECT_EQ(stored(7).exercise, 4002);
    // Heading 4000 unticked, with 4001 from the choice and 4002 from the click both ticked.
    EXPECT_EQ(listAsShown(stored(7).list).toStdString(), "4000:0 4001:1 4002:1 ");
}

// One case for each kind of refusal and one with nobody else, each combined with every back end.
const FolderCase kCases[] = {
    {"his settings edited by another teacher", Other::HoldsRow, "PSettings", "PupilNo", "7",
     "De instellingen van Sanne worden door een andere gebruiker bewerkt. Er is niets gewijzigd."},
    {"one of his results held", Other::HoldsRow, "Results", "ExerciseName", "Kop",
     "Een resultaat van deze leerling wordt door een andere gebruiker bewerkt. Er is niets gewijzigd."},
    {"his typing list in use", Other::HoldsRow, "TYPELIST", "WordStr", "hout",
     "De typlijst van deze leerling is in gebruik bij een andere gebruiker (oefent de leerling nu?). Er is niets "
     "gewijzigd."},
    {"his levels changed meanwhile", Other::ChangesLevels, nullptr, nullptr, nullptr,
     "Een andere gebruiker heeft de niveaus van Sanne intussen gewijzigd. Uw wijziging is niet opgeslagen; u ziet "
     "de niveaus zoals ze nu zijn opgeslagen."},
    {"nobody else", Other::Nobody},
};

// Test names are the back-end name, an underscore, then the case name passed through TestName.
INSTANTIATE_TEST_SUITE_P(Cases, FolderChoiceWholeOrNothing,
                         ::testing::Combine(lxtest::BackEndCases, ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<Params> &info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + lx::test::TestName(QString::fromUtf8(std::get<1>(info.param).name));
                         });

} // namespace
