// The teacher program's forms that keep their own copy of a row, on a school whose product
// database is on a server that restarts while the teacher works, and another user changes the
// row before the form has it again: the refused store shows the row as it is stored, and a new
// store never puts the refused copy over the other user's change.

#include "tests/support/modal.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"

#include "admin/compose/brwordlists.h"
#include "admin/compose/editor/dbeditor.h"
#include "admin/settings/edfeedback.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/ui/messagebox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using lx::admin::TBrWordListsForm;
using lx::admin::TDBEditorForm;
using lx::admin::TEdFeedbackForm;
using lx::db::TDataSetState;
using lx::db::TTable;
using lx::test::ModalGuard;
using lx::test::OnModal;

namespace {

const QString kDatabase = u"lexvane"_s;

// Another program on another computer, on a connection of its own: it may take a row's lock
// the way the suite does, and changes rows without waiting for anyone's lock.
class OtherUser
{
public:
    explicit OtherUser(const lx::db::TServerAccount &account)
        : m_db(lx::test::AddServerConnection(u"lxtest-other"_s, account, kDatabase))
    {
        EXPECT_TRUE(m_db.open());
    }
    ~OtherUser()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"lxtest-other"_s);
    }
    OtherUser(const OtherUser &) = delete;
    OtherUser &operator=(const OtherUser &) = delete;

    bool run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            return false;
        for (const QVariant &value : values)
            q.addBindValue(value);
        return q.exec();
    }

private:
    QSqlDatabase m_db;
};

class RefusedStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cluster.available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(cluster.create()) << cluster.error().toStdString();
        lx::db::CreateRemoteDatabase(cluster.account(), kDatabase);
        auto &session = lx::db::TSession::Default();
        session.SetRemoteAccount(cluster.account());
        session.Database(Aliases::Product).SetRemoteDatabase(kDatabase);
        lx::schema::CreateMissingTables(session.Database(Aliases::Product), lx::schema::DatabaseKind::Product);
    }
    void TearDown() override { lx::db::TSession::Default().SetActive(false); }

    std::unique_ptr<TTable> table(const QString &name)
    {
        auto t = std::make_unique<TTable>(Aliases::Product, name);
        t->Open();
        return t;
    }

    void restart()
    {
        ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
        ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    }

    bool changeElsewhere(const QString &sql, const QVariantList &values = {})
    {
        OtherUser other(cluster.account());
        return other.run(sql, values);
    }

    // The keys of the row locks held on the server, as pg_advisory_lock takes them.
    QStringList rowLocks()
    {
        QStringList keys;
        for (const QString &key :
             lx::test::AskServer(cluster.account(), kDatabase,
                                 u"SELECT classid::text || ', ' || objid::text FROM pg_locks WHERE "
                                 u"locktype = 'advisory' AND objsubid = 2 AND objid <> 0 AND granted"_s))
            keys << u"("_s + key + u")"_s;
        return keys;
    }

    lx::test::PrivateCluster cluster;
    lx::ui::ScriptedBoxes boxes;
};

// ---------------------------------------------------------------------------------------------
// The word-list editor

class WordListEditorOnServer : public RefusedStore
{
protected:
    void SetUp() override
    {
        RefusedStore::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto lists = table(u"LISTS"_s);
        lists->Append();
        lists->FieldByName(u"WordListNo"_s).SetAsInteger(7);
        lists->FieldByName(u"Name"_s).SetAsString(u"Dieren"_s);
        lists->FieldByName(u"Lines"_s).SetAsString(u"aap\r\nbeer"_s);
        lists->Post();
    }

    std::unique_ptr<TTable> theList()
    {
        auto lists = table(u"LISTS"_s);
        EXPECT_TRUE(lists->Locate(u"WordListNo"_s, 7));
        return lists;
    }
    QString storedText() { return theList()->FieldByName(u"Lines"_s).AsString(); }
    bool setElsewhere(const QString &text)
    {
        return changeElsewhere(u"UPDATE \"lists\" SET \"Lines\" = ? WHERE \"WordListNo\" = 7"_s, {text});
    }
};

// The server restarted while the teacher typed, and another user changed the list before the
// editor had it again. Her OK is refused; the editor comes back with the list as it is stored
// (her own text one Ctrl+Z away) and holds the list again, so her next OK stores what she sees.
TEST_F(WordListEditorOnServer, ARefusedStoreShowsTheListAsStoredAndOkStoresNothingOverTheOtherChange)
{
    auto lists = theList();
    QString shownAgain;
    QString undone;
    bool heldAgain = false;
    std::optional<ModalGuard> second;
    auto first = OnModal<TDBEditorForm>([&](TDBEditorForm *form) {
        EXPECT_EQ(form->FieldText(), u"aap\r\nbeer"_s);
        form->SetLines({u"aap"_s, u"beer"_s, u"mijn kat"_s});
        ASSERT_NO_FATAL_FAILURE(restart());
        ASSERT_TRUE(setElsewhere(u"aap\r\nbeer\r\nhun hond"_s));
        second.emplace(OnModal<TDBEditorForm>([&](TDBEditorForm *again) {
            shownAgain = again->FieldText();
            heldAgain = lists->State() == TDataSetState::Edit && rowLocks().size() == 1;
            again->Memo->undo();
            undone = again->FieldText();
            again->Memo->redo();
            again->btOK->click();
        }));
        form->btOK->click();
    });
    EXPECT_TRUE(lx::admin::EditWordListRow(*lists));
    first.Wait();
    ASSERT_TRUE(second);
    second->Wait();

    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    const QString refusal = boxes.texts().first();
    EXPECT_TRUE(refusal.contains(u"gewijzigd"_s)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(u"u ziet de rij zoals ze nu is opgeslagen"_s)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(u"Ctrl+Z"_s)) << refusal.toStdString();
    EXPECT_EQ(shownAgain, u"aap\r\nbeer\r\nhun hond"_s) << "the list as it is stored now";
    EXPECT_TRUE(heldAgain) << "the list is held again before anything is stored";
    EXPECT_EQ(undone, u"aap\r\nbeer\r\nmijn kat"_s) << "her own text, one Ctrl+Z away";
    EXPECT_EQ(storedText(), u"aap\r\nbeer\r\nhun hond"_s) << "the other user's change survives";
    EXPECT_EQ(lists->State(), TDataSetState::Browse);
    EXPECT_TRUE(rowLocks().isEmpty());
}

// The same, but another user took the list when the server came back: the editor shows the list
// as stored without holding it. When he has changed it once more and let go, her OK takes the
// list again, finds it changed since she saw it, and shows it instead of storing over it; what she
// then types over the list as it is now is stored.
TEST_F(WordListEditorOnServer, AnOkAfterARefusalTakesTheListAgainAndStoresOnlyOverWhatSheSaw)
{
    auto lists = theList();
    std::unique_ptr<OtherUser> other;
    QString shownAgain;
    bool heldAgain = true;
    QString shownThird;
    std::optional<ModalGuard> second;
    std::optional<ModalGuard> third;
    QString heldKey;
    auto first = OnModal<TDBEditorForm>([&](TDBEditorForm *form) {
        const QStringList held = rowLocks();
        ASSERT_EQ(held.size(), 1);
        heldKey = held.first();
        form->SetLines({u"mijn kat"_s});
        ASSERT_NO_FATAL_FAILURE(restart());
        other = std::make_unique<OtherUser>(cluster.account());
        ASSERT_TRUE(other->run(u"SELECT pg_advisory_lock"_s + heldKey));
        ASSERT_TRUE(other->run(u"UPDATE \"lists\" SET \"Lines\" = 'hun hond' WHERE \"WordListNo\" = 7"_s));
        second.emplace(OnModal<TDBEditorForm>([&](TDBEditorForm *again) {
            shownAgain = again->FieldText();
            heldAgain = lists->State() == TDataSetState::Edit;
            // He changes it once more and lets go.
            ASSERT_TRUE(other->run(u"UPDATE \"lists\" SET \"Lines\" = 'hun vis' WHERE \"WordListNo\" = 7"_s));
            // Let go before he leaves: a closed connection's lock goes only once the server has
            // ended its session, which may come after her OK.
            ASSERT_TRUE(other->run(u"SELECT pg_advisory_unlock"_s + heldKey));
            other.reset();
            third.emplace(OnModal<TDBEditorForm>([&](TDBEditorForm *last) {
                shownThird = last->FieldText();
                last->SetLines({u"hun vis"_s, u"mijn kat"_s});
                last->btOK->click();
            }));
            again->btOK->click();
        }));
        form->btOK->click();
    });
    EXPECT_TRUE(lx::admin::EditWordListRow(*lists));
    first.Wait();
    ASSERT_TRUE(second && third);
    second->Wait();
    third->Wait();

    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().at(0).contains(u"in gebruik genomen"_s)) << boxes.texts().at(0).toStdString();
    EXPECT_TRUE(boxes.texts().at(1).contains(u"intussen gewijzigd"_s)) << boxes.texts().at(1).toStdString();
    EXPECT_EQ(shownAgain, u"hun hond"_s);
    EXPECT_FALSE(heldAgain) << "the other user holds it";
    EXPECT_EQ(shownThird, u"hun vis"_s) << "the list as it is stored when she pressed OK";
    EXPECT_EQ(storedText(), u"hun vis\r\nmijn kat"_s);
    EXPECT_TRUE(rowLocks().isEmpty());
}

// Through the lists window: the refusal names the table and the field as the window shows them,
// and of her list only the words she added, not the start of the list she left as it was.
TEST_F(WordListEditorOnServer, TheRefusalNamesTheWordListAndOnlyTheWordsSheChanged)
{
    {
        auto lists = table(u"LISTS"_s);
        lists->Append();
        lists->FieldByName(u"WordListNo"_s).SetAsInteger(9);
        lists->FieldByName(u"WordListMapNo"_s).SetAsInteger(3);
        lists->FieldByName(u"Name"_s).SetAsString(u"au en ou"_s);
        lists->FieldByName(u"Lines"_s).SetAsString(u"trein klein geit\r\nblauw goud"_s);
        lists->Post();
    }
    TBrWordListsForm window(3, u"Demo"_s);
    window.show();
    std::optional<ModalGuard> second;
    auto first = OnModal<TDBEditorForm>([&](TDBEditorForm *form) {
        form->SetLines({u"trein klein geit"_s, u"blauw goud"_s, u"mijn kat"_s});
        ASSERT_NO_FATAL_FAILURE(restart());
        ASSERT_TRUE(changeElsewhere(u"UPDATE \"lists\" SET \"Lines\" = ? WHERE \"WordListNo\" = 9"_s,
                                    {u"trein klein geit\r\nblauw goud\r\nhun hond"_s}));
        second.emplace(OnModal<TDBEditorForm>([](TDBEditorForm *again) { again->btCancel->click(); }));
        form->btOK->click();
    });
    QTest::mouseClick(window.btEditList, Qt::LeftButton);
    first.Wait();
    ASSERT_TRUE(second);
    second->Wait();

    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    const QString refusal = boxes.texts().first();
    EXPECT_TRUE(refusal.contains(u"tabel Woordenlijsten"_s)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(u"Voer opnieuw in wat niet is opgeslagen:\nWoordenlijst: mijn kat\n"_s))
        << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(u"LISTS"_s) || refusal.contains(u"Lines"_s)) << refusal.toStdString();
    window.btClose->click();
}

// A list another user deleted meanwhile: the refusal says so and the editor comes back with her
// text, to save as a file; OK stores nothing, Annuleren closes; no other list is written.
TEST_F(WordListEditorOnServer, ARefusedStoreOfADeletedListKeepsHerTextAndWritesNoOtherList)
{
    {
        auto lists = table(u"LISTS"_s);
        lists->Append();
        lists->FieldByName(u"WordListNo"_s).SetAsInteger(8);
        lists->FieldByName(u"Name"_s).SetAsString(u"Planten"_s);
        lists->FieldByName(u"Lines"_s).SetAsString(u"roos"_s);
        lists->Post();
    }
    auto lists = theList();
    QString kept;
    QString keptAfterOk;
    std::optional<ModalGuard> second;
    std::optional<ModalGuard> third;
    auto first = OnModal<TDBEditorForm>([&](TDBEditorForm *form) {
        form->SetLines({u"mijn kat"_s});
        ASSERT_NO_FATAL_FAILURE(restart());
        ASSERT_TRUE(changeElsewhere(u"DELETE FROM \"lists\" WHERE \"WordListNo\" = 7"_s));
        second.emplace(OnModal<TDBEditorForm>([&](TDBEditorForm *again) {
            kept = again->FieldText();
            third.emplace(OnModal<TDBEditorForm>([&](TDBEditorForm *last) {
                keptAfterOk = last->FieldText();
                last->btCancel->click();
            }));
            again->btOK->click();
        }));
        form->btOK->click();
    });
    EXPECT_FALSE(lx::admin::EditWordListRow(*lists));
    first.Wait();
    ASSERT_TRUE(second);
    second->Wait();
    ASSERT_TRUE(third);
    third->Wait();

    EXPECT_EQ(kept, u"mijn kat"_s) << "her text stays in the editor";
    EXPECT_EQ(keptAfterOk, u"mijn kat"_s);
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
    for (const QString &text : boxes.texts()) {
        EXPECT_TRUE(text.contains(u"verwijderd"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Opslaan als"_s)) << text.toStdString();
    }
    auto planten = table(u"LISTS"_s);
    ASSERT_TRUE(planten->Locate(u"WordListNo"_s, 8));
    EXPECT_EQ(planten->FieldByName(u"Lines"_s).AsString(), u"roos"_s);
    EXPECT_EQ(planten->RecordCount(), 1);
    EXPECT_TRUE(rowLocks().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The feedback texts: the form shows them all and stores on OK

class FeedbackOnServer : public RefusedStore
{
protected:
    void SetUp() override
    {
        RefusedStore::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto remarks = table(u"REMARKS"_s);
        for (const auto &[remark, text] : {std::pair{1, u"oud een"_s}, std::pair{2, u"oud twee"_s}}) {
            remarks->Append();
            remarks->FieldByName(u"Remark"_s).SetAsInteger(remark);
            remarks->FieldByName(u"RemarkStr"_s).SetAsString(text);
            remarks->Post();
        }
    }
    QString remarkOf(int remark)
    {
        auto remarks = table(u"REMARKS"_s);
        EXPECT_TRUE(remarks->Locate(u"Remark"_s, remark));
        return remarks->FieldByName(u"RemarkStr"_s).AsString();
    }
    bool setElsewhere(int remark, const QString &text)
    {
        return changeElsewhere(u"UPDATE \"remarks\" SET \"RemarkStr\" = ? WHERE \"Remark\" = ?"_s, {text, remark});
    }
};

// Another teacher changed two texts while the form was open. OK stores only what this teacher
// changed, never her old copy of the others, and a text both changed is refused: the form stays,
// showing it as stored, and stores her text once she types it again over that.
TEST_F(FeedbackOnServer, OkStoresOnlyHerChangesAndNothingOverAnotherUsersChange)
{
    TEdFeedbackForm form;
    form.show();
    ASSERT_EQ(form.EditOf(1)->text(), u"oud een"_s);
    ASSERT_TRUE(setElsewhere(1, u"hun een"_s));
    ASSERT_TRUE(setElsewhere(2, u"hun twee"_s));
    form.EditOf(2)->setText(u"mijn twee"_s);
    form.EditOf(3)->setText(u"mijn drie"_s);
    QTest::mouseClick(form.btOK, Qt::LeftButton);

    EXPECT_EQ(remarkOf(1), u"hun een"_s) << "not changed here: the other teacher's text stays";
    EXPECT_EQ(remarkOf(2), u"hun twee"_s) << "changed by both: not stored over";
    EXPECT_EQ(remarkOf(3), u"mijn drie"_s);
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nmijn twee"_s))
        << boxes.texts().first().toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.EditOf(1)->text(), u"hun een"_s);
    EXPECT_EQ(form.EditOf(2)->text(), u"hun twee"_s) << "shown as stored";

    form.EditOf(2)->setText(u"mijn twee"_s);
    QTest::mouseClick(form.btOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(remarkOf(2), u"mijn twee"_s);
    EXPECT_EQ(boxes.texts().size(), 1);
}

} // namespace
