// A group is deleted with its pupils whole or not at all, while another teacher of the school
// (on another computer) works on the group or one of its pupils: on a school folder and on a
// server.

#include "tests/utilities/manager/managerfixture.h"

#include "tests/platform/db/backendcase.h"
#include "tests/support/otherteacher.h"
#include "tests/support/rowname.h"
#include "tests/support/serversettings.h"

using namespace Qt::StringLiterals;
using lx::ui::Answer;

namespace {

// One way another teacher may be at work while group B is deleted, with the exact text of the last
// box the manager must show then. A null heldTable skips the first attempt.
struct GroupCase
{
    const char *name;
    const char *heldTable; // nullptr: nobody else works
    const char *heldName;  // the group's or the pupil's name
    const char *message;
};

using Params = std::tuple<lxtest::BackendCase, GroupCase>;

// Every backend from BackEndCases is combined with each GroupCase, so the remote runs need a
// database of their own.
class GroupDelete : public lx::test::ManagerFixture, public ::testing::WithParamInterface<Params>
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Folder backends need nothing beyond the base fixture, and after a fatal failure there is
        // no fixture to build on.
        if (HasFatalFailure() || !std::get<0>(GetParam()).remote)
            return;
        if (!lxtest::serverAvailable())
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for the remote cases";
        // A fresh database name per test keeps remote runs apart.
        remoteDatabase = lxtest::uniqueDatabaseName();
        lx::db::CreateRemoteDatabase(lxtest::serverAccount(), remoteDatabase);
        ASSERT_TRUE(lx::test::WriteServerSettings(root.path(), lxtest::serverAccount()));
        lx::IniFile names(central + u"/database.ini"_s);
        // The central folder's database.ini is pointed at that remote database. check is then
        // closed and set up again so it opens through the new settings before the tables are
        // created.
        names.writeString(u"remotedatabase"_s, u"cdbzandor"_s, remoteDatabase);
        ASSERT_TRUE(names.save());
        check.SetActive(false);
        SetUpDatabases(central, check, Aliases::Central);
        lx::schema::CreateMissingTables(check.Database(Aliases::Central), lx::schema::DatabaseKind::Central);
    }
    void TearDown() override
    {
        // The other teacher is released before the base teardown, so its session ends before the
        // fixture's own.
        other.reset();
        ManagerFixture::TearDown();
    }

    QString remoteDatabase;
    std::unique_ptr<lx::test::OtherTeacher> other;
};

TEST_P(GroupDelete, APupilOrGroupHeldElsewhereKeepsTheGroupWholeUntilLetGo)
{
    const GroupCase &c = std::get<1>(GetParam());
    addGroup(u"A"_s, {u"Bo"_s});
    const int b = addGroup(u"B"_s, {u"Cas"_s, u"Dex"_s, u"Eva"_s});
    open();
    // The delete acts on the chosen group, so group B is made current before the button is
    // pressed.
    ASSERT_TRUE(form->tbPupilMaps->Locate(u"PupilMapNo"_s, b));
    if (c.heldTable) {
        other = std::make_unique<lx::test::OtherTeacher>(
            Aliases::Central, lxtest::serverAccount(), remoteDatabase,
            [this](lx::db::TSession &session) { SetUpDatabases(central, session, Aliases::Central); });
        const QString table = QString::fromLatin1(c.heldTable);
        // Pupils are looked up by first name and groups by name.
        ASSERT_NO_FATAL_FAILURE(other->hold(table, table == u"pupils"_s ? u"FirstName"_s : u"Name"_s,
                                            QString::fromUtf8(c.heldName)));
        // Yes is queued for the confirmation so the delete goes on and meets the held row; the
        // refusal must then be the last box.
        boxes.queue(Answer::Yes);
        click(u"btDelete"_s);
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(groupNames(), (QStringList{u"A"_s, u"B"_s}));
        EXPECT_EQ(pupilNames(b), (QStringList{u"Cas"_s, u"Dex"_s, u"Eva"_s}));
        // After the refusal, both groups, all three pupils and the current row are unchanged.
        EXPECT_EQ(form->tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger(), b) << "the group stays chosen";
        ASSERT_NO_FATAL_FAILURE(other->letGo());
        // Clearing the boxes lets the second delete's check see only its own confirmation.
        boxes.clear();
    }
    boxes.queue(Answer::Yes);
    click(u"btDelete"_s);
    // When nobody holds anything, the confirmation naming the three pupils is the only box.
    EXPECT_EQ(boxes.texts(), QStringList{u"Deze leerlingengroep bestaat uit 3 leerling(en). Wilt u deze verwijderen?"_s});
    EXPECT_EQ(groupNames(), QStringList{u"A"_s});
    EXPECT_TRUE(pupilNames(b).isEmpty());
    EXPECT_EQ(pupilNames(b - 2), QStringList{u"Bo"_s}) << "the other group keeps its pupil";
}

const GroupCase kCases[] = {
    {"a pupil held", "pupils", "Dex",
     "Er zijn andere gebruikers aan het werk met een leerling van de gekozen groep (Dex Smit). Er is niets verwijderd."},
    {"the group held", "pmaps", "B", "Er zijn andere gebruikers aan het werk met de gekozen groep."},
    {"nobody else", nullptr, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupDelete, ::testing::Combine(lxtest::BackEndCases, ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<Params> &info) {
                             // Joins the backend's name and the case name, passed through
                             // TestName.
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + lx::test::TestName(QString::fromUtf8(std::get<1>(info.param).name));
                         });

} // namespace
