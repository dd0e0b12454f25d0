// The engine's conformance cases: every case runs on the local and on the remote back end.

#include "tests/platform/db/backendcase.h"
#include "tests/support/elsewhere.h"

#include "platform/db/tablemodel.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace lxtest;

namespace {

class Engine : public OnBothBackEnds
{
protected:
    void SetUp() override
    {
        OnBothBackEnds::SetUp();
        if (setUpStopped())
            return;
        ASSERT_TRUE(session.Database(u"Test"_s).CreateTable(itemsTable()));
        ASSERT_TRUE(session.Database(u"Test"_s).CreateTable(groupsTable()));
    }

    std::unique_ptr<TTable> table(const QString &name = u"Items"_s, TSession *in = nullptr)
    {
        auto t = std::make_unique<TTable>(u"Test"_s, name);
        t->SetSession(in ? *in : session);
        return t;
    }

    void addItem(TTable &t, int id, int grp, const QString &name, int score = 0)
    {
        t.Append();
        t.FieldByName(u"Id"_s).SetAsInteger(id);
        t.FieldByName(u"Grp"_s).SetAsInteger(grp);
        t.FieldByName(u"Name"_s).SetAsString(name);
        t.FieldByName(u"Score"_s).SetAsInteger(score);
        t.FieldByName(u"Code"_s).SetAsString(u"c"_s);
        t.Post();
    }

    // The values of one field, walking from First to Eof.
    static QStringList walk(TTable &t, const QString &field)
    {
        QStringList seen;
        for (t.First(); !t.Eof(); t.Next())
            seen << t.FieldByName(field).AsString();
        return seen;
    }

    // Deletes the item past the engine's locks, as a program that does not know them would.
    bool deleteElsewhere(int id)
    {
        lx::test::Elsewhere other = place.remote ? lx::test::Elsewhere::ServerDatabase(serverAccount(), place.location)
                                                 : lx::test::Elsewhere::TableFile(place.location + u"/items.dat"_s);
        return other.changeOneRow(u"DELETE FROM items WHERE \"Id\" = ?"_s, {id});
    }

    static QStringList walkBack(TTable &t, const QString &field)
    {
        QStringList seen;
        for (t.Last(); !t.Bof(); t.Prior())
            seen << t.FieldByName(field).AsString();
        return seen;
    }

};

TEST_P(Engine, WalksInIndexOrderAcrossPages)
{
    auto t = table();
    t->Open();
    // More rows than one page, added out of order, with equal names in one group.
    QStringList expectedIds;
    for (int i = 0; i < 300; ++i)
        addItem(*t, (i * 7919) % 300, i % 3, u"n%1"_s.arg(i % 10));
    for (int i = 0; i < 300; ++i)
        expectedIds << QString::number(i);
    EXPECT_EQ(walk(*t, u"Id"_s), expectedIds);
    QStringList reversed = expectedIds;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(walkBack(*t, u"Id"_s), reversed);
    EXPECT_EQ(t->RecordCount(), 300);

    // By group and name: rows with equal keys keep the order in which they were added.
    t->SetIndexName(u"ind_Grp"_s);
    QStringList keys;
    for (t->First(); !t->Eof(); t->Next())
        keys << t->FieldByName(u"Grp"_s).AsString() + u'/' + t->FieldByName(u"Name"_s).AsString();
    QStringList sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted);
    t->SetRange({1, u"n4"_s}, {1, u"n4"_s});
    QStringList ids = walk(*t, u"Id"_s);
    QStringList insertionOrder;
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 1 && i % 10 == 4)
            insertionOrder << QString::number((i * 7919) % 300);
    }
    EXPECT_EQ(ids, insertionOrder);
}

TEST_P(Engine, EofAndBofFollowTheNavigation)
{
    auto t = table();
    t->Open();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->Bof());
    addItem(*t, 1, 0, u"a"_s);
    addItem(*t, 2, 0, u"b"_s);
    t->First();
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    t->Next();
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 2);
    t->Next();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 2); // stays on the last row
    EXPECT_EQ(t->MoveBy(-5), -1);
    EXPECT_TRUE(t->Bof());
}

TEST_P(Engine, RangesLimitRowsAndCount)
{
    auto t = table();
    t->Open();
    for (int i = 1; i <= 40; ++i)
        addItem(*t, i, i % 4, u"x%1"_s.arg(i, 2, 10, QChar(u'0')));
    t->SetIndexName(u"ind_Grp"_s);
    t->SetRange({2}, {2});
    EXPECT_EQ(t->RecordCount(), 10);
    for (t->First(); !t->Eof(); t->Next())
        EXPECT_EQ(t->FieldByName(u"Grp"_s).AsInteger(), 2);
    t->SetRange({1}, {2});
    EXPECT_EQ(t->RecordCount(), 20);
    t->SetRange({1, u"x10"_s}, {2, u"x10"_s});
    // Group 1 from x10 on (x13 ... x37) and group 2 up to x10 (x02, x06, x10).
    EXPECT_EQ(t->RecordCount(), 7 + 3); // group 1 from x13 to x37, group 2 up to x10
    t->CancelRange();
    EXPECT_EQ(t->RecordCount(), 40);
}

TEST_P(Engine, DetailFollowsItsMaster)
{
    auto groups = table(u"Groups"_s);
    groups->Open();
    for (int g = 1; g <= 3; ++g) {
        groups->Append();
        groups->FieldByName(u"Grp"_s).SetAsInteger(g);
        groups->FieldByName(u"Title"_s).SetAsString(u"groep %1"_s.arg(g));
        groups->Post();
    }
    auto items = table();
    items->Open();
    addItem(*items, 1, 1, u"a"_s);
    addItem(*items, 2, 2, u"b"_s);
    addItem(*items, 3, 2, u"c"_s);
    items->SetIndexFieldNames(u"Grp"_s);
    items->SetMasterSource(groups.get());
    items->SetMasterFields(u"Grp"_s);

    groups->First();
    EXPECT_EQ(walk(*items, u"Name"_s), QStringList{u"a"_s});
    groups->Next();
    EXPECT_EQ(walk(*items, u"Name"_s), (QStringList{u"b"_s, u"c"_s}));
    groups->Next();
    EXPECT_TRUE(items->IsEmpty());
    // A new detail row takes its link from the master.
    items->Append();
    items->FieldByName(u"Id"_s).SetAsInteger(9);
    items->FieldByName(u"Code"_s).SetAsString(u"z"_s);
    items->Post();
    EXPECT_EQ(items->FieldByName(u"Grp"_s).AsInteger(), 3);
    EXPECT_EQ(items->RecordCount(), 1);
}

// A detail reads the rows of its master's current row whenever it is asked, however many moves
// of the master came before, and a detail of a detail follows both.
TEST_P(Engine, DetailsShowTheRowsOfTheMastersCurrentRowWhenAsked)
{
    auto groups = table(u"Groups"_s);
    groups->Open();
    for (int g = 1; g <= 3; ++g) {
        groups->Append();
        groups->FieldByName(u"Grp"_s).SetAsInteger(g);
        groups->Post();
    }
    auto items = table();
    items->Open();
    addItem(*items, 1, 1, u"a"_s, 10);
    addItem(*items, 2, 2, u"b"_s, 20);
    addItem(*items, 3, 2, u"c"_s, 30);
    addItem(*items, 4, 3, u"d"_s, 40);
    items->SetIndexFieldNames(u"Grp"_s);
    items->SetMasterSource(groups.get());
    items->SetMasterFields(u"Grp"_s);
    auto same = table();
    same->SetIndexFieldNames(u"Id"_s);
    same->SetMasterSource(items.get());
    same->SetMasterFields(u"Id"_s);
    same->Open();

    groups->First();
    groups->Next(); // group 2, its details not looked at
    groups->Next(); // group 3
    groups->Prior(); // group 2 again
    EXPECT_EQ(items->FieldByName(u"Name"_s).AsString(), u"b"_s);
    EXPECT_EQ(same->FieldByName(u"Score"_s).AsInteger(), 20);
    items->Next();
    EXPECT_EQ(same->FieldByName(u"Score"_s).AsInteger(), 30);

    groups->Next();
    // Read by position before the detail's cursor is used.
    const std::vector<QVariantList> rows = items->ReadRows(0, 10, {u"Score"_s, u"Name"_s});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), (QVariantList{40, u"d"_s}));
    EXPECT_EQ(same->RecordCount(), 1);
    EXPECT_EQ(walk(*same, u"Name"_s), QStringList{u"d"_s});
    EXPECT_FALSE(items->Eof());
    EXPECT_EQ(items->RecNo(), 1);

    groups->First();
    items->Edit();
    items->FieldByName(u"Score"_s).SetAsInteger(11);
    items->Post();
    EXPECT_EQ(items->ReadRows(0, 10, {u"Id"_s, u"Score"_s}), (std::vector<QVariantList>{{1, 11}}));
    EXPECT_THROW(items->ReadRows(0, 10, {u"Missing"_s}), EDBEngineError);
    // An empty field reads as no value, by position as by the cursor.
    EXPECT_FALSE(items->ReadRows(0, 1, {u"Notes"_s}).front().front().isValid());
    EXPECT_FALSE(items->FieldByName(u"Notes"_s).Value().isValid());
}

// Walking a range of many pages forward and back sees every row once, in order.
TEST_P(Engine, WalksOverManyPagesSeeEveryRowInOrder)
{
    constexpr int Rows = 1700;
    auto t = table();
    t->Open();
    TTransaction transaction(session.Database(u"Test"_s), {u"Items"_s});
    for (int i = 1; i <= Rows; ++i)
        addItem(*t, i, i % 2, u"n%1"_s.arg(i, 4, 10, QChar(u'0')), i);
    transaction.Commit();
    t->SetIndexFieldNames(u"Grp"_s);
    t->SetRange({1}, {1});
    int expected = 1;
    int seen = 0;
    for (t->First(); !t->Eof(); t->Next(), expected += 2, ++seen)
        ASSERT_EQ(t->FieldByName(u"Score"_s).AsInteger(), expected);
    EXPECT_EQ(seen, Rows / 2);
    expected -= 2;
    for (t->Last(); !t->Bof(); t->Prior(), expected -= 2)
        ASSERT_EQ(t->FieldByName(u"Score"_s).AsInteger(), expected);
    EXPECT_EQ(expected, -1);
}

struct NearestRow
{
    QString search;
    QString expected;
};

TEST_P(Engine, FindNearestAndFindKey)
{
    auto t = table();
    t->SetIndexName(u"ind_Name"_s);
    t->Open();
    addItem(*t, 1, 0, u"bril"_s);
    addItem(*t, 2, 0, u"dak"_s);
    addItem(*t, 3, 0, u"fiets"_s);
    const NearestRow rows[] = {{u"a"_s, u"bril"_s}, {u"bril"_s, u"bril"_s}, {u"c"_s, u"dak"_s},
                               {u"dal"_s, u"fiets"_s}, {u"zzz"_s, u"fiets"_s}};
    for (const NearestRow &row : rows) {
        t->FindNearest({row.search});
        EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), row.expected) << row.search.toStdString();
    }
    EXPECT_TRUE(t->FindKey({u"dak"_s}));
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 2);
    EXPECT_FALSE(t->FindKey({u"Dak"_s}));
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 2); // unchanged when not found
}

TEST_P(Engine, LocateWithOptions)
{
    auto t = table();
    t->Open();
    addItem(*t, 1, 0, u"Huis"_s);
    addItem(*t, 2, 0, u"huisje"_s);
    EXPECT_FALSE(t->Locate(u"Name"_s, u"huis"_s));
    EXPECT_TRUE(t->Locate(u"Name"_s, u"huis"_s, loCaseInsensitive));
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 1);
    EXPECT_TRUE(t->Locate(u"Name"_s, u"huisj"_s, loPartialKey));
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 2);
    EXPECT_TRUE(t->Locate(u"Grp;Name"_s, {0, u"huisje"_s}));
    // A value typed by a user stays a value: quotes do not reach the SQL.
    EXPECT_FALSE(t->Locate(u"Name"_s, u"x' OR '1'='1"_s));
}

TEST_P(Engine, EditPostAndCancel)
{
    auto t = table();
    t->Open();
    addItem(*t, 1, 0, u"oud"_s, 3);
    t->Edit();
    t->FieldByName(u"Name"_s).SetAsString(u"nieuw"_s);
    t->Cancel();
    EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), u"oud"_s);
    t->Edit();
    t->FieldByName(u"Name"_s).SetAsString(u"nieuw"_s);
    t->FieldByName(u"Price"_s).SetAsFloat(2.5);
    t->FieldByName(u"Day"_s).SetAsDate(QDate(2024, 2, 29));
    t->FieldByName(u"At"_s).SetAsTime(QTime(13, 45, 10));
    t->FieldByName(u"Ok"_s).SetAsBoolean(true);
    t->FieldByName(u"Notes"_s).SetAsString(u"één\r\ntwee"_s);
    t->FieldByName(u"Data"_s).SetAsBytes(QByteArray("\0\1\2", 3));
    t->Post();
    t->Close();

    auto again = table();
    again->Open();
    EXPECT_EQ(again->FieldByName(u"Name"_s).AsString(), u"nieuw"_s);
    EXPECT_EQ(again->FieldByName(u"Score"_s).AsInteger(), 3);
    EXPECT_DOUBLE_EQ(again->FieldByName(u"Price"_s).AsFloat(), 2.5);
    EXPECT_EQ(again->FieldByName(u"Day"_s).AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(again->FieldByName(u"At"_s).AsTime(), QTime(13, 45, 10));
    EXPECT_TRUE(again->FieldByName(u"Ok"_s).AsBoolean());
    EXPECT_EQ(again->FieldByName(u"Notes"_s).AsString(), u"één\r\ntwee"_s);
    EXPECT_EQ(again->FieldByName(u"Data"_s).AsBytes(), QByteArray("\0\1\2", 3));
    // Navigating away from an edited row posts it.
    again->Edit();
    again->FieldByName(u"Score"_s).SetAsInteger(9);
    again->First();
    EXPECT_EQ(again->State(), TDataSetState::Browse);
    again->Refresh();
    EXPECT_EQ(again->FieldByName(u"Score"_s).AsInteger(), 9);
}

// Another program deleted the row while it was in edit here: the edit cannot be stored, so it
// is given up at once, and the message names what was typed, for the user to type it again.
TEST_P(Engine, AnEditWhoseRowWasDeletedElsewhereIsGivenUpAtPost)
{
    auto t = table();
    t->Open();
    addItem(*t, 1, 0, u"a"_s);
    addItem(*t, 2, 0, u"b"_s);
    t->FieldByName(u"Name"_s).SetDisplayLabel(u"Naam"_s);
    ASSERT_TRUE(t->Locate(u"Id"_s, 1));
    t->Edit();
    t->FieldByName(u"Name"_s).SetAsString(u"nieuw"_s);
    t->FieldByName(u"Ok"_s).SetAsBoolean(true);
    t->FieldByName(u"Score"_s).SetAsInteger(0); // as it was: not named
    ASSERT_TRUE(deleteElsewhere(1)) << "the other program's delete failed";

    try {
        t->Post();
        ADD_FAILURE() << "an edit of a deleted row was stored";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordMissing) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nNaam: nieuw\nOk: Ja"_s))
            << e.Message().toStdString();
    }
    EXPECT_EQ(t->State(), TDataSetState::Browse);
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 2) << "a row that is stored";
    // Nothing of the given-up edit is left to post with the next move or edit.
    t->Edit();
    t->FieldByName(u"Name"_s).SetAsString(u"ander"_s);
    EXPECT_NO_THROW(t->Post());
    EXPECT_EQ(walk(*t, u"Name"_s), QStringList{u"ander"_s});
}

// Another program deleted rows a grid still shows: a name typed into one of them is refused and
// stored nowhere, neither in the row that now stands in its place nor as a new row; the grid
// reads its rows anew.
TEST_P(Engine, ACellTypedIntoARowDeletedElsewhereIsStoredNowhere)
{
    struct Deleted
    {
        QList<int> ids;
        QStringList left;
    };
    for (const Deleted &deleted : {Deleted{{3}, {u"a"_s, u"b"_s}}, Deleted{{1, 2, 3}, {}}}) {
        SCOPED_TRACE(deleted.ids.size());
        auto t = table();
        t->Open();
        for (const auto &[id, name] : {std::pair{1, u"a"_s}, std::pair{2, u"b"_s}, std::pair{3, u"c"_s}}) {
            if (!t->Locate(u"Id"_s, id))
                addItem(*t, id, 0, name);
        }
        TTableModel model(t.get());
        const int column = model.columnOfField(u"Name"_s);
        ASSERT_EQ(model.index(2, column).data().toString(), u"c"_s);
        for (int id : deleted.ids)
            ASSERT_TRUE(deleteElsewhere(id)) << "the other program's delete failed";

        try {
            model.setData(model.index(2, column), u"mijn naam"_s);
            ADD_FAILURE() << "a name typed into a deleted row was taken";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordMissing) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(u"intussen verwijderd"_s)) << e.Message().toStdString();
        }
        EXPECT_EQ(t->State(), TDataSetState::Browse);
        EXPECT_EQ(walk(*t, u"Name"_s), deleted.left);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(model.rowCount(), deleted.left.size()) << "the grid shows the rows as stored";
    }
}

// With no current row there is nothing to edit: Edit fails rather than adding a row, and a row
// being added that is given up leaves the table as it was.
TEST_P(Engine, AnEditWithoutARowAddsNone)
{
    auto t = table();
    t->Open();
    t->FieldByName(u"Name"_s).SetDisplayLabel(u"Naam"_s);
    try {
        t->Edit();
        ADD_FAILURE() << "an edit without a row was taken";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordMissing) << e.Message().toStdString();
    }
    EXPECT_EQ(t->State(), TDataSetState::Browse);

    t->Insert();
    t->FieldByName(u"Name"_s).SetAsString(u"nieuw"_s);
    try {
        t->RefuseChangedSinceShown();
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nNaam: nieuw"_s))
            << e.Message().toStdString();
    }
    EXPECT_EQ(t->State(), TDataSetState::Browse);
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(t->RecordCount(), 0);
}

// A grid shows the row in edit where it is stored until it is posted: typing in its key neither
// moves it nor hides its neighbour behind it.
TEST_P(Engine, TheRowInEditKeepsItsPlaceWhileItsKeyIsTyped)
{
    auto t = table();
    t->SetIndexName(u"ind_Name"_s);
    t->Open();
    addItem(*t, 1, 0, u"a"_s);
    addItem(*t, 2, 0, u"b"_s);
    addItem(*t, 3, 0, u"c"_s);
    TTableModel model(t.get());
    ASSERT_TRUE(t->Locate(u"Name"_s, u"a"_s));
    t->Edit();
    t->FieldByName(u"Name"_s).SetAsString(u"bb"_s);
    EXPECT_EQ(t->RecNo(), 1);
    const int column = model.columnOfField(u"Name"_s);
    EXPECT_EQ(model.index(0, column).data().toString(), u"bb"_s);
    EXPECT_EQ(model.index(1, column).data().toString(), u"b"_s);
    // A click on another row posts the row and moves there.
    model.setCurrentRow(2);
    EXPECT_EQ(t->State(), TDataSetState::Browse);
    EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), u"c"_s);
    EXPECT_EQ(walk(*t, u"Name"_s), (QStringList{u"b"_s, u"bb"_s, u"c"_s}));
}

// Another program stored a name after the grid showed the row: the name typed into the cell is not
// stored over it; the grid shows the row as stored, and what is typed then is stored.
TEST_P(Engine, ACellTypedOverAValueStoredElsewhereSinceItWasShownIsNotStoredOverIt)
{
    auto t = table();
    t->Open();
    addItem(*t, 1, 0, u"a"_s);
    addItem(*t, 2, 0, u"b"_s);
    t->FieldByName(u"Name"_s).SetDisplayLabel(u"Naam"_s);
    TTableModel model(t.get());
    const QModelIndex cell = model.index(0, model.columnOfField(u"Name"_s));
    ASSERT_EQ(cell.data().toString(), u"a"_s);
    lx::test::Elsewhere other = place.remote ? lx::test::Elsewhere::ServerDatabase(serverAccount(), place.location)
                                             : lx::test::Elsewhere::TableFile(place.location + u"/items.dat"_s);
    ASSERT_TRUE(other.changeOneRow(u"UPDATE items SET \"Name\" = ? WHERE \"Id\" = ?"_s, {u"hun naam"_s, 1}));

    try {
        model.setData(cell, u"mijn naam"_s);
        ADD_FAILURE() << "a name was stored over another program's";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordChanged) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nNaam: mijn naam"_s))
            << e.Message().toStdString();
    }
    EXPECT_EQ(t->State(), TDataSetState::Browse);
    EXPECT_EQ(model.index(0, model.columnOfField(u"Name"_s)).data().toString(), u"hun naam"_s);
    EXPECT_EQ(walk(*t, u"Name"_s), (QStringList{u"hun naam"_s, u"b"_s}));

    EXPECT_TRUE(model.setData(model.index(0, model.columnOfField(u"Name"_s)), u"mijn naam"_s));
    EXPECT_EQ(walk(*t, u"Name"_s), (QStringList{u"mijn naam"_s, u"b"_s}));
}

// Messages name a table and its fields as the form shows them; a refused text names only the
// words that were changed in it, not the start of a long text.
TEST_P(Engine, MessagesNameTableAndFieldsByTheirCaptionsAndATextByTheWordsChanged)
{
    auto t = table();
    t->Open();
    t->SetCaption(u"Artikelen"_s);
    t->FieldByName(u"Notes"_s).SetDisplayLabel(u"Opmerkingen"_s);
    t->FieldByName(u"Code"_s).SetDisplayLabel(u"Kenmerk"_s);
    struct Case
    {
        QString before;
        QString hers;
        QString named;
    };
    const QList<Case> cases{
        {u"aap beer geit"_s, u"aap beer geit kat"_s, u"Opmerkingen: kat"_s},
        {u"aap\r\nbeer\r\ngeit"_s, u"aap\r\nkoe\r\ngeit"_s, u"Opmerkingen: koe"_s},
        {u"aap beer geit"_s, u"aap geit"_s, u"Opmerkingen (weggehaald): beer"_s},
        {u"aap beer"_s, u"aap\r\nbeer"_s, u"Opmerkingen: aap beer"_s},
        {QString(), u"kat"_s, u"Opmerkingen: kat"_s},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hers.toStdString());
        addItem(*t, ++id, 0, u"rij"_s);
        t->Edit();
        t->FieldByName(u"Notes"_s).SetAsString(c.before);
        t->Post();
        t->Edit();
        t->FieldByName(u"Notes"_s).SetAsString(c.hers);
        ASSERT_TRUE(deleteElsewhere(id)) << "the other program's delete failed";
        try {
            t->Post();
            ADD_FAILURE() << "an edit of a deleted row was stored";
        } catch (const EDBEngineError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"De rij is intussen verwijderd uit tabel Artikelen."_s))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(u"Voer opnieuw in wat niet is opgeslagen:\n"_s + c.named))
                << e.Message().toStdString();
            EXPECT_EQ(e.TableName(), u"Items"_s) << "callers still tell tables apart by their names";
        }
    }

    const auto messageOf = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const EDBEngineError &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf([&] { t->FieldByName(u"Code"_s).SetAsString(u"x"_s); }),
              u"De tabel Artikelen is niet in bewerkmodus; veld Kenmerk kan niet worden gewijzigd."_s);
    t->Append();
    t->FieldByName(u"Id"_s).SetAsInteger(99);
    EXPECT_EQ(messageOf([&] { t->Post(); }), u"Veld Kenmerk van tabel Artikelen moet een waarde hebben."_s);
    t->Cancel();
}

TEST_P(Engine, HooksRunAndCanStopAPost)
{
    auto t = table();
    int afterPosts = 0;
    t->OnNewRecord = [](TTable &self) { self.FieldByName(u"Code"_s).SetAsString(u"nieuw"_s); };
    t->BeforePost = [](TTable &self) {
        if (self.FieldByName(u"Grp"_s).AsInteger() == 0)
            throw std::runtime_error("Kies een groep");
    };
    t->AfterPost = [&](TTable &) { ++afterPosts; };
    t->Open();
    t->Append();
    EXPECT_EQ(t->FieldByName(u"Code"_s).AsString(), u"nieuw"_s);
    EXPECT_EQ(t->FieldByName(u"Score"_s).AsInteger(), 7); // the table's default
    t->FieldByName(u"Id"_s).SetAsInteger(1);
    EXPECT_THROW(t->Post(), std::runtime_error);
    EXPECT_EQ(t->State(), TDataSetState::Insert);
    t->FieldByName(u"Grp"_s).SetAsInteger(5);
    t->Post();
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_P(Engine, StringsAreCutToTheFieldSize)
{
    auto t = table();
    t->Open();
    addItem(*t, 1, 0, u"abcdefghijklmnop"_s);
    EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), u"abcdefghij"_s);
    t->Close();
    t->Open();
    EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), u"abcdefghij"_s);
}

TEST_P(Engine, RequiredFieldsAndUniqueKeysRefuseThePost)
{
    auto t = table();
    t->Open();
    t->Append();
    t->FieldByName(u"Id"_s).SetAsInteger(1);
    try {
        t->Post();
        FAIL() << "a row without its required Code was posted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RequiredField);
        EXPECT_TRUE(e.Message().contains(u"Code"_s));
    }
    t->Cancel();
    addItem(*t, 1, 0, u"a"_s);
    try {
        addItem(*t, 1, 0, u"b"_s);
        FAIL() << "a second row with key 1 was posted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::KeyViolation);
        EXPECT_TRUE(e.Message().contains(u"Items"_s));
    }
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_P(Engine, BookmarksReturnToTheirRow)
{
    auto t = table();
    t->Open();
    for (int i = 1; i <= 120; ++i)
        addItem(*t, i, 0, u"r"_s);
    t->Locate(u"Id"_s, 77);
    const TBookmark mark = t->GetBookmark();
    t->First();
    t->GotoBookmark(mark);
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 77);
    t->Next();
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 78);
    t->GotoBookmark(mark);
    t->Delete();
    EXPECT_EQ(t->FieldByName(u"Id"_s).AsInteger(), 78); // the next row after a delete
    EXPECT_FALSE(t->BookmarkValid(mark));
    EXPECT_THROW(t->GotoBookmark(mark), EDBEngineError);
}

TEST_P(Engine, FilterOnFieldValues)
{
    auto t = table();
    t->Open();
    for (int i = 1; i <= 20; ++i)
        addItem(*t, i, i % 2, u"f"_s, i);
    t->SetFilter(u"grp = 1 and Score > 10"_s);
    t->SetFiltered(true);
    EXPECT_EQ(walk(*t, u"Id"_s), (QStringList{u"11"_s, u"13"_s, u"15"_s, u"17"_s, u"19"_s}));
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_THROW(t->SetFilter(u"Grp = 1; DROP TABLE items"_s), EDBEngineError);
    EXPECT_THROW(t->SetFilter(u"Onbekend = 1"_s), EDBEngineError);
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 20);
}

// A filter given while the table is closed (before the first open, or changed between two
// opens) applies when it opens, in either order of SetFilter and SetFiltered.
TEST_P(Engine, AFilterSetWhileClosedAppliesAtOpen)
{
    {
        auto fill = table();
        fill->Open();
        for (int i = 1; i <= 10; ++i)
            addItem(*fill, i, i % 2, u"f"_s, i);
    }
    struct Row
    {
        const char *what;
        std::function<void(TTable &)> before; // while closed
        QStringList ids;
    };
    const Row rows[] = {
        {"filter, then filtered",
         [](TTable &t) {
             t.SetFilter(u"Grp = 1 and Score > 4"_s);
             t.SetFiltered(true);
         },
         {u"5"_s, u"7"_s, u"9"_s}},
        {"filtered, then filter",
         [](TTable &t) {
             t.SetFiltered(true);
             t.SetFilter(u"Grp = 0"_s);
         },
         {u"2"_s, u"4"_s, u"6"_s, u"8"_s, u"10"_s}},
        {"changed between two opens",
         [](TTable &t) {
             t.SetFilter(u"Score <= 2"_s);
             t.SetFiltered(true);
             t.Open();
             t.Close();
             t.SetFilter(u"Score >= 9"_s);
         },
         {u"9"_s, u"10"_s}},
        {"switched off while closed",
         [](TTable &t) {
             t.SetFilter(u"Score <= 2"_s);
             t.SetFiltered(true);
             t.Open();
             t.Close();
             t.SetFiltered(false);
         },
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s}},
    };
    for (const Row &row : rows) {
        auto t = table();
        row.before(*t);
        t->Open();
        EXPECT_EQ(walk(*t, u"Id"_s), row.ids) << row.what;
        EXPECT_EQ(t->RecordCount(), row.ids.size()) << row.what;
    }
}

// Another session's post shows in the count as soon as it shows in the navigation.
TEST_P(Engine, RecordCountFollowsOtherSessionsPosts)
{
    TSession other(u"other"_s);
    place.configure(other, u"Test"_s);
    auto mine = table();
    mine->Open();
    addItem(*mine, 1, 0, u"a"_s);
    addItem(*mine, 2, 0, u"b"_s);
    EXPECT_EQ(mine->RecordCount(), 2);

    auto theirs = table(u"Items"_s, &other);
    theirs->Open();
    addItem(*theirs, 3, 0, u"c"_s);
    mine->First();
    EXPECT_EQ(mine->RecordCount(), 3);
    EXPECT_EQ(walk(*mine, u"Id"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    addItem(*theirs, 4, 0, u"d"_s);
    mine->Last(); // walking to the end reads the new row
    EXPECT_EQ(mine->FieldByName(u"Id"_s).AsInteger(), 4);
    EXPECT_EQ(mine->RecordCount(), 4);
}

TEST_P(Engine, CalculatedFieldsAndModel)
{
    auto t = table();
    t->AddCalcField(u"Label"_s, TFieldType::String, 6);
    t->OnCalcFields = [](TTable &self) {
        self.FieldByName(u"Label"_s).SetAsString(self.FieldByName(u"Name"_s).AsString() + u"-lang-label"_s);
    };
    t->Open();
    addItem(*t, 1, 0, u"ab"_s);
    addItem(*t, 2, 0, u"cd"_s);
    EXPECT_EQ(t->FieldByName(u"Label"_s).AsString(), u"cd-lan"_s);
    EXPECT_THROW(t->FieldByName(u"Label"_s).SetAsString(u"x"_s), EDBEngineError);

    TTableModel model(t.get());
    EXPECT_EQ(model.rowCount(), 2);
    const int nameColumn = model.columnOfField(u"Name"_s);
    const int labelColumn = model.columnOfField(u"Label"_s);
    EXPECT_EQ(model.data(model.index(0, labelColumn)).toString(), u"ab-lan"_s);
    EXPECT_TRUE(model.setData(model.index(0, nameColumn), u"xy"_s));
    t->Locate(u"Id"_s, 1);
    EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), u"xy"_s);
    EXPECT_EQ(model.data(model.index(0, nameColumn)).toString(), u"xy"_s);
    EXPECT_THROW(model.setData(model.index(0, model.columnOfField(u"Score"_s)), u"geen getal"_s), EDBEngineError);

    // A column is headed by the title the form gives, never by its field name.
    EXPECT_FALSE(model.headerData(nameColumn, Qt::Horizontal).isValid());
    t->FieldByName(u"Name"_s).SetDisplayLabel(u"Naam"_s);
    EXPECT_EQ(model.headerData(nameColumn, Qt::Horizontal).toString(), u"Naam"_s);
    EXPECT_FALSE(model.headerData(labelColumn, Qt::Horizontal).isValid());
}

TEST_P(Engine, AutoIncrementNumbersRows)
{
    TTableDef def{u"Numbered"_s, {{u"Nr"_s, TFieldType::AutoInc}, {u"Who"_s, TFieldType::Integer}},
                  {{u"ind_Who"_s, {u"Who"_s}, false}}};
    session.Database(u"Test"_s).CreateTable(def);
    auto t = table(u"Numbered"_s);
    t->SetIndexName(u"ind_Who"_s);
    t->Open();
    for (int i = 0; i < 3; ++i) {
        t->Append();
        t->FieldByName(u"Who"_s).SetAsInteger(5);
        t->Post();
    }
    t->SetRange({5}, {5});
    t->Last();
    EXPECT_EQ(t->FieldByName(u"Nr"_s).AsInteger(), 3); // the newest row is the last of its key
}

TEST_P(Engine, TwoSessionsAreTwoUsers)
{
    TSession other(u"other"_s);
    place.configure(other, u"Test"_s);
    auto mine = table();
    mine->Open();
    addItem(*mine, 1, 0, u"a"_s);

    auto theirs = table(u"Items"_s, &other);
    theirs->SetExclusive(true);
    try {
        theirs->Open();
        FAIL() << "an exclusive open succeeded while another session had the table open";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableInUse);
        EXPECT_TRUE(e.Message().contains(u"Items"_s));
    }
    theirs->SetExclusive(false);
    theirs->Open();
    ExpectRowLocksKeepTwoUsersApart(*mine, *theirs);
    mine->Close();
    theirs->Close();
    theirs->SetExclusive(true);
    theirs->Open();
    EXPECT_THROW(mine->Open(), EDBEngineError);
}

// Pages leave recordings out and read them when a field asks: what a field shows, what a post
// keeps and what a grid reads are the stored bytes all the same.
TEST_P(Engine, BlobsReadWhenAskedKeepTheirBytesThroughEditsAndGrids)
{
    QByteArray big(300000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    auto t = table();
    t->Open();
    addItem(*t, 1, 0, u"leeg"_s);
    addItem(*t, 2, 0, u"geluid"_s);
    ASSERT_TRUE(t->Locate(u"Id"_s, 2));
    t->Edit();
    t->FieldByName(u"Data"_s).SetAsBytes(big);
    t->Post();

    auto other = table();
    other->Open();
    ASSERT_TRUE(other->Locate(u"Id"_s, 1));
    EXPECT_TRUE(other->FieldByName(u"Data"_s).IsNull());
    ASSERT_TRUE(other->Locate(u"Id"_s, 2));
    EXPECT_FALSE(other->FieldByName(u"Data"_s).IsNull());
    EXPECT_EQ(other->FieldByName(u"Data"_s).AsBytes(), big);

    // An edit of another field keeps the recording; one of the recording itself stores it.
    other->Edit();
    other->FieldByName(u"Name"_s).SetAsString(u"nieuw"_s);
    other->Post();
    t->Refresh();
    ASSERT_TRUE(t->Locate(u"Id"_s, 2));
    EXPECT_EQ(t->FieldByName(u"Name"_s).AsString(), u"nieuw"_s);
    EXPECT_EQ(t->FieldByName(u"Data"_s).AsBytes(), big);
    t->Edit();
    t->FieldByName(u"Data"_s).SetAsBytes(QByteArray("kort"));
    EXPECT_EQ(t->FieldByName(u"Data"_s).AsBytes(), QByteArray("kort")); // the unposted value
    t->Cancel();
    EXPECT_EQ(t->FieldByName(u"Data"_s).AsBytes(), big);
    t->Edit();
    t->FieldByName(u"Data"_s).SetAsBytes(QByteArray("kort"));
    t->Post();
    other->Refresh();
    ASSERT_TRUE(other->Locate(u"Id"_s, 2));
    EXPECT_EQ(other->FieldByName(u"Data"_s).AsBytes(), QByteArray("kort"));

    // A grid's rows hold the bytes too.
    const int data = other->FieldByName(u"Data"_s).Index();
    const std::vector<QVariantList> rows = other->ReadRows(0, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows.at(0).at(data).isValid());
    EXPECT_EQ(rows.at(1).at(data).toByteArray(), QByteArray("kort"));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, Engine, BackEndCases, backendCaseName);

} // namespace
