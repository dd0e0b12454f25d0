// A transaction over two tables of one database: stored together, or not at all.

#include "tests/platform/db/backendcase.h"

#include <gtest/gtest.h>

#include <memory>

namespace lxtest {
namespace {

// Each test gets freshly created Items and Groups tables in database Test, opened on the fixture's
// own session. The suite runs once for each case in BackEndCases.
class Transaction : public OnBothBackEnds
{
protected:
    void SetUp() override
    {
        OnBothBackEnds::SetUp();
        // When the base SetUp has stopped, the tables are neither created nor opened, so items and
        // groups stay null.
        if (setUpStopped())
            return;
        session.Database(u"Test"_s).CreateTable(itemsTable());
        session.Database(u"Test"_s).CreateTable(groupsTable());
        items = open(u"Items"_s);
        groups = open(u"Groups"_s);
    }

    // Opens table name of database Test on session in, or on the fixture's session when in is
    // null. The caller owns the returned open cursor.
    std::unique_ptr<TTable> open(const QString &name, TSession *in = nullptr)
    {
        auto t = std::make_unique<TTable>(u"Test"_s, name);
        t->SetSession(in ? *in : session);
        t->Open();
        return t;
    }

    // Posts one Groups row with key n, then three Items rows with Id n*10 to n*10+2 and Grp n. For
    // example, n = 2 gives group 2 and items 20, 21 and 22.
    void addBoth(int n)
    {
        groups->Append();
        groups->FieldByName(u"Grp"_s).SetAsInteger(n);
        groups->Post();
        for (int i = 0; i < 3; ++i) {
            items->Append();
            items->FieldByName(u"Id"_s).SetAsInteger(n * 10 + i);
            items->FieldByName(u"Grp"_s).SetAsInteger(n);
            items->FieldByName(u"Code"_s).SetAsString(u"c"_s);
            items->Post();
        }
    }

    // What another user sees.
    int rowsElsewhere(const QString &table)
    {
        // A separate session stands for another user. The tests count on it seeing only rows that
        // have been committed.
        TSession other(u"other"_s);
        place.configure(other, u"Test"_s);
        auto t = open(table, &other);
        const int count = t->RecordCount();
        t->Close();
        return count;
    }

    std::unique_ptr<TTable> items;
    std::unique_ptr<TTable> groups;
};

TEST_P(Transaction, CommittedRowsOfBothTablesAreStoredAndSeenByOthers)
{
    TDatabase &db = session.Database(u"Test"_s);
    // Both tables that take part are named when the transaction starts.
    db.StartTransaction({u"Groups"_s, u"Items"_s});
    EXPECT_TRUE(db.InTransaction());
    addBoth(1);
    // Inside the transaction, the cursor already counts its own uncommitted rows.
    EXPECT_EQ(items->RecordCount(), 3) << "the cursor sees its own rows before the commit";
    db.Commit();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(rowsElsewhere(u"Groups"_s), 1);
    EXPECT_EQ(rowsElsewhere(u"Items"_s), 3);
}

TEST_P(Transaction, RolledBackRowsAreGoneFromBothTables)
{
    // Group 1 and its items are stored before the transaction and must survive the rollback. Group
    // 2, added inside it, must vanish.
    addBoth(1);
    TDatabase &db = session.Database(u"Test"_s);
    db.StartTransaction({u"Groups"_s, u"Items"_s});
    addBoth(2);
    db.Rollback();
    // Refresh rereads the stored rows, so the counts no longer include what the cursors posted
    // before the rollback.
    items->Refresh();
    groups->Refresh();
    EXPECT_EQ(items->RecordCount(), 3);
    EXPECT_EQ(groups->RecordCount(), 1);
    EXPECT_EQ(rowsElsewhere(u"Items"_s), 3);
}

TEST_P(Transaction, AFailedPostLeavesNothingAfterRollback)
{
    TDatabase &db = session.Database(u"Test"_s);
    db.StartTransaction({u"Groups"_s, u"Items"_s});
    addBoth(1);
    groups->Append();
    // addBoth(1) already posted key 1, so this Post throws. Cancel drops the pending append before
    // Rollback.
    groups->FieldByName(u"Grp"_s).SetAsInteger(1); // the key is taken
    EXPECT_THROW(groups->Post(), EDBEngineError);
    groups->Cancel();
    db.Rollback();
    groups->Refresh();
    EXPECT_EQ(groups->RecordCount(), 0);
    // Rows that posted without error inside the transaction (group 1 and items 10 to 12) are gone
    // too.
    EXPECT_EQ(rowsElsewhere(u"Items"_s), 0);
}

TEST_P(Transaction, ASecondStartWhileOneRunsIsRefused)
{
    TDatabase &db = session.Database(u"Test"_s);
    db.StartTransaction({u"Items"_s});
    // Only one transaction runs per database, even when the second names another table.
    EXPECT_THROW(db.StartTransaction({u"Groups"_s}), EDBEngineError);
    // Ends the transaction that is still running from the first StartTransaction.
    db.Rollback();
}

// The last cursor on a table closes before Commit, first on one table, then on the other: the
// table's connection stays with the transaction, and both rows are stored.
TEST_P(Transaction, ACursorClosedBeforeCommitKeepsItsRowsInTheTransaction)
{
    // The passes share the tables, so n differs to keep keys apart. The counts add up: after pass
    // 1 there is 1 group and 3 items, after pass 2 there are 2 groups and 6 items.
    for (const bool itemsFirst : {true, false}) {
        SCOPED_TRACE(itemsFirst ? "Items closed first" : "Groups closed first");
        const int n = itemsFirst ? 1 : 2;
        // Reopens the cursor that the previous pass closed.
        if (!items->Active())
            items->Open();
        if (!groups->Active())
            groups->Open();
        TDatabase &db = session.Database(u"Test"_s);
        db.StartTransaction({u"Groups"_s, u"Items"_s});
        addBoth(n);
        (itemsFirst ? items : groups)->Close();
        EXPECT_NO_THROW(db.Commit());
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(rowsElsewhere(u"Groups"_s), n);
        EXPECT_EQ(rowsElsewhere(u"Items"_s), 3 * n);
    }
}

// The same, rolled back: neither table keeps a row.
TEST_P(Transaction, ACursorClosedBeforeRollbackLosesItsRowsWithTheOther)
{
    // Each pass is rolled back, so both tables stay at zero rows after either pass, whatever keys
    // it used.
    for (const bool itemsFirst : {true, false}) {
        SCOPED_TRACE(itemsFirst ? "Items closed first" : "Groups closed first");
        if (!items->Active())
            items->Open();
        if (!groups->Active())
            groups->Open();
        TDatabase &db = session.Database(u"Test"_s);
        db.StartTransaction({u"Groups"_s, u"Items"_s});
        addBoth(itemsFirst ? 1 : 2);
        (itemsFirst ? items : groups)->Close();
        EXPECT_NO_THROW(db.Rollback());
        EXPECT_EQ(rowsElsewhere(u"Groups"_s), 0);
        EXPECT_EQ(rowsElsewhere(u"Items"_s), 0);
    }
}

// Creates every Transaction test once per back-end case, named by backendCaseName.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, Transaction, BackEndCases, backendCaseName);

} // namespace
} // namespace lxtest
