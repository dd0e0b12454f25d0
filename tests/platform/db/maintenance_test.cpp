// Repair, compaction and trimming of tables: on both back ends, and local table files damaged
// the ways a crash or a bad disk damages them.

#include "tests/platform/db/backendcase.h"

#include "platform/db/maintenance.h"
#include "platform/db/transaction.h"
#include "tests/support/rowname.h"
#include "tests/support/serversettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace lxtest;

namespace {

QString rowName(int id) { return u"n%1"_s.arg(id, 5, 10, QChar(u'0')); }

void fillItems(TSession &session, int rows, int groups = 1)
{
    session.Database(u"Test"_s).CreateTable(itemsTable());
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    items.Open();
    TTransaction transaction(session.Database(u"Test"_s), {u"Items"_s});
    for (int id = 1; id <= rows; ++id) {
        items.Append();
        items.FieldByName(u"Id"_s).SetAsInteger(id);
        items.FieldByName(u"Grp"_s).SetAsInteger(id % groups);
        items.FieldByName(u"Name"_s).SetAsString(rowName(id));
        items.FieldByName(u"Notes"_s).SetAsString(QString(200, QChar(u'a' + id % 26)));
        items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
        items.Post();
    }
    transaction.Commit();
}

QList<int> idsInOrder(TSession &session, const QString &index = {})
{
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    items.SetIndexName(index);
    items.Open();
    QList<int> ids;
    for (items.First(); !items.Eof(); items.Next())
        ids << items.FieldByName(u"Id"_s).AsInteger();
    return ids;
}

class Maintenance : public OnBothBackEnds
{
};

TEST_P(Maintenance, RepairAndCompactionKeepEveryRowOfASoundTable)
{
    if (setUpStopped())
        return;
    fillItems(session, 300);
    // Keeping the last 150 by name deletes the first 150.
    EXPECT_EQ(KeepLastRows(session.Database(u"Test"_s), u"Items"_s, u"Grp"_s, 0, u"Name"_s, 150), 150);
    const QString file = place.location + u"/items.dat"_s;
    const qint64 before = place.remote ? 0 : QFileInfo(file).size();

    TDatabase &db = session.Database(u"Test"_s);
    const TRepairResult repaired = RepairTable(db, u"Items"_s);
    EXPECT_FALSE(repaired.damaged);
    OptimizeTable(db, u"Items"_s);

    QList<int> expected;
    for (int id = 151; id <= 300; ++id)
        expected << id;
    EXPECT_EQ(idsInOrder(session), expected);
    EXPECT_EQ(idsInOrder(session, u"ind_Name"_s), expected);
    if (!place.remote) {
        EXPECT_LT(QFileInfo(file).size(), before);
        // The file as it was before the compaction stays beside the table.
        EXPECT_EQ(QFileInfo(place.location + u"/items.dbk"_s).size(), before);
        EXPECT_FALSE(QFile::exists(place.location + u"/items.dup"_s)); // nothing was damaged
    }
    // A table still works after both: a new row can be added.
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    items.Open();
    items.Append();
    items.FieldByName(u"Id"_s).SetAsInteger(999);
    items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
    items.Post();
    EXPECT_EQ(items.RecordCount(), 151);
}

TEST_P(Maintenance, ATableThatIsOpenAnywhereIsRefusedAsInUse)
{
    if (setUpStopped())
        return;
    fillItems(session, 5);
    TSession other(u"other"_s);
    place.configure(other, u"Test"_s);
    for (TSession *holder : {&other, &session}) {
        TTable items(u"Test"_s, u"Items"_s);
        items.SetSession(*holder);
        items.Open();
        for (int step = 0; step < 2; ++step) {
            try {
                if (step == 0)
                    RepairTable(session.Database(u"Test"_s), u"Items"_s);
                else
                    OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
                ADD_FAILURE() << "a table in use was treated";
            } catch (const EDBEngineError &e) {
                EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableInUse);
            }
        }
        items.Close();
    }
    // Free again, it is treated, and the rows stay.
    OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
    EXPECT_EQ(idsInOrder(session).size(), 5);
}

TEST_P(Maintenance, KeepLastRowsKeepsTheNewestOfOneKeyAndRefusesARowLockedElsewhere)
{
    if (setUpStopped())
        return;
    fillItems(session, 30, 3); // groups 0, 1, 2 with ten rows each
    TDatabase &db = session.Database(u"Test"_s);
    EXPECT_EQ(KeepLastRows(db, u"Items"_s, u"Grp"_s, 1, u"Id"_s, 3), 7);
    EXPECT_EQ(KeepLastRows(db, u"Items"_s, u"Grp"_s, 1, u"Id"_s, 3), 0);
    EXPECT_EQ(KeepLastRows(db, u"Items"_s, u"Grp"_s, 2, u"Id"_s, 20), 0); // fewer rows than kept

    // Another user edits a row of group 0: nothing of the group goes.
    TSession other(u"other"_s);
    place.configure(other, u"Test"_s);
    TTable edited(u"Test"_s, u"Items"_s);
    edited.SetSession(other);
    edited.Open();
    ASSERT_TRUE(edited.FindKey({3}));
    edited.Edit();
    try {
        KeepLastRows(db, u"Items"_s, u"Grp"_s, 0, u"Id"_s, 0);
        ADD_FAILURE() << "a locked row was deleted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordLocked);
    }
    edited.Cancel();
    edited.Close();

    QList<int> expected;
    for (int id = 1; id <= 30; ++id) {
        if (id % 3 != 1 || id >= 22)
            expected << id;
    }
    EXPECT_EQ(idsInOrder(session), expected);
}

TTableDef turnsTable();
int nextTurnNo(TSession &session);

// A counter that has given its highest number refuses every new row; SQLite calls that a full
// database, but the disk has room: the message says what it is, in Dutch.
TEST_P(Maintenance, ARowRefusedAtTheCounterEndSaysSoInDutch)
{
    if (setUpStopped())
        return;
    session.Database(u"Test"_s).CreateTable(turnsTable());
    EXPECT_EQ(nextTurnNo(session), 1);
    session.SetActive(false);
    const QString name = u"counter-to-end"_s;
    {
        QSqlDatabase db = place.remote ? lx::test::AddServerConnection(name, serverAccount(), place.location)
                                       : QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        if (!place.remote)
            db.setDatabaseName(place.location + u"/turns.dat"_s);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(place.remote
                               ? u"SELECT setval(pg_get_serial_sequence('turns', column_name), 2147483647) FROM "
                                 u"information_schema.columns WHERE table_name = 'turns' AND lower(column_name) = "
                                 u"'turnno'"_s
                               : u"UPDATE sqlite_sequence SET seq = 9223372036854775807"_s))
            << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
    try {
        nextTurnNo(session);
        FAIL() << "a row was stored past the counter's end";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Message(), u"Fout bij het schrijven van tabel Turns: de nummering van de tabel is op (het hoogste "
                               u"volgnummer is al gegeven), er kan geen nieuwe rij meer bij."_s);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, Maintenance, BackEndCases, backendCaseName);

// A table file that holds no table (empty, shorter than the header every table file starts
// with, or a file of the engine without the table) has nothing to repair it from: repair and
// compaction both refuse it and leave it exactly as it is, never making a file without the table.
TEST(TableFileWithoutTable, IsRefusedByRepairAndCompactionAndLeftAlone)
{
    struct Without
    {
        const char *name;
        qint64 keep; // bytes of the sound file kept; -1: a file of the engine without the table
    };
    for (const Without &file : {Without{"empty", 0}, Without{"short of its header", 60}, Without{"without the table", -1}}) {
        SCOPED_TRACE(file.name);
        QTemporaryDir dir;
        TSession session(u"repair"_s);
        session.Database(u"Test"_s).SetDirectory(dir.path());
        fillItems(session, 20);
        session.SetActive(false);
        const QString path = dir.filePath(u"items.dat"_s);
        if (file.keep >= 0) {
            ASSERT_TRUE(QFile::resize(path, file.keep));
        } else {
            ASSERT_TRUE(QFile::remove(path));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"without"_s);
                db.setDatabaseName(path);
                ASSERT_TRUE(db.open());
                ASSERT_TRUE(QSqlQuery(db).exec(u"PRAGMA user_version = 7"_s));
                db.close();
            }
            QSqlDatabase::removeDatabase(u"without"_s);
        }
        QFile table(path);
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        const QByteArray before = table.readAll();
        table.close();

        for (const bool compaction : {false, true}) {
            try {
                if (compaction)
                    OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
                else
                    RepairTable(session.Database(u"Test"_s), u"Items"_s);
                ADD_FAILURE() << (compaction ? "compacted" : "passed as sound");
            } catch (const EDBEngineError &e) {
                EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableCorrupt);
                EXPECT_TRUE(e.Message().contains(u"Items"_s)) << e.Message().toStdString();
            }
            ASSERT_TRUE(table.open(QIODevice::ReadOnly));
            EXPECT_EQ(table.readAll(), before);
            table.close();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"items.dat"_s, u"items.lck"_s}));
        }
    }
}

// --- damaged local table files --------------------------------------------------------------

struct Damage
{
    const char *name;
    // Damages the file of `pages` pages of `pageSize` bytes.
    void (*apply)(QFile &file, qint64 pageSize, qint64 pages);
};

const Damage damages[] = {
    {"Truncated", [](QFile &file, qint64 pageSize, qint64 pages) { file.resize(pageSize * (pages * 2 / 3)); }},
    {"PageOverwritten",
     [](QFile &file, qint64 pageSize, qint64 pages) {
         file.seek(pageSize * (pages / 2));
         file.write(QByteArray(pageSize, '\xab'));
     }},
};

class DamagedTable : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session.Database(u"Test"_s).SetDirectory(dir.path());
        fillItems(session, Total);
        session.SetActive(false);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        GetParam().apply(file, pageSize, file.size() / pageSize);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        damagedBytes = file.readAll();
    }

    QString path() const { return dir.filePath(u"items.dat"_s); }

    static constexpr int Total = 2000;
    QTemporaryDir dir;
    TSession session{u"repair"_s};
    QByteArray damagedBytes;
};

bool integrityOk(const QString &path)
{
    const QString name = u"integrity-check"_s;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        ok = q.exec(u"PRAGMA integrity_check"_s) && q.next() && q.value(0).toString() == u"ok"_s && !q.next();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

TEST_P(DamagedTable, IsRebuiltFromItsReadableRowsWithTheDamagedFileKept)
{
    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Items"_s);
    EXPECT_TRUE(result.damaged);
    EXPECT_GT(result.rowsKept, Total / 2);
    EXPECT_LE(result.rowsKept, Total);
    EXPECT_TRUE(integrityOk(path()));
    // Every row is either kept or counted as lost; one bad page leaves a full walk to count by.
    if (std::string(GetParam().name) == "PageOverwritten") {
        EXPECT_TRUE(result.rowsLostKnown);
    }
    if (result.rowsLostKnown) {
        EXPECT_EQ(result.rowsKept + result.rowsLost, Total);
    } else {
        EXPECT_LT(result.rowsKept + result.rowsLost, Total);
    }
    EXPECT_EQ(result.lostRows(), result.rowsKept < Total);

    // The damaged file stays as it was, under a name of its own that no backup clean-up takes.
    QFile backup(result.backupFile);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damagedBytes);
    EXPECT_TRUE(QRegularExpression(u"^items-\\d{8}-\\d{6}\\.beschadigd$"_s).match(QFileInfo(result.backupFile).fileName()).hasMatch())
        << result.backupFile.toStdString();

    // Every kept row is whole, in both orders, and the table takes new rows.
    const QList<int> byId = idsInOrder(session);
    EXPECT_EQ(byId.size(), result.rowsKept);
    EXPECT_EQ(idsInOrder(session, u"ind_Name"_s), byId);
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    items.Open();
    for (items.First(); !items.Eof(); items.Next()) {
        const int id = items.FieldByName(u"Id"_s).AsInteger();
        ASSERT_EQ(items.FieldByName(u"Name"_s).AsString(), rowName(id));
        ASSERT_EQ(items.FieldByName(u"Notes"_s).AsString(), QString(200, QChar(u'a' + id % 26)));
    }
    items.Append();
    items.FieldByName(u"Id"_s).SetAsInteger(Total + 1);
    items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
    items.Post();
    items.Close();

    // Compaction works on the repaired table.
    OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
    EXPECT_EQ(idsInOrder(session).size(), result.rowsKept + 1);
}

// What a repair found is handed on once the damaged file is kept and while the table is still the
// damaged one, so a run cut off at any point after has it. A keeper that fails stops the repair:
// the table stays as it was, with nothing made beside it.
TEST_P(DamagedTable, WhatItFoundIsKeptBeforeTheRepairedTableTakesItsPlace)
{
    const auto contentOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(onleesbaar)");
    };
    const QString findings = dir.filePath(u"bevindingen.txt"_s);
    for (const bool keeperFails : {true, false}) {
        SCOPED_TRACE(keeperFails ? "the keeper fails" : "the keeper keeps it");
        QByteArray table;
        QByteArray copy;
        const auto keep = [&](const TRepairResult &found) {
            table = contentOf(path());
            copy = contentOf(found.backupFile);
            if (keeperFails)
                throw EDBEngineError(ErrorCodes::EngineFailure, u"de schijf is vol"_s, u"Items"_s);
            QFile file(findings);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::number(found.rowsKept));
            return findings;
        };
        if (keeperFails) {
            EXPECT_THROW(RepairTable(session.Database(u"Test"_s), u"Items"_s, nullptr, keep), EDBEngineError);
            EXPECT_EQ(contentOf(path()), damagedBytes);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"items.dat"_s, u"items.lck"_s}));
        } else {
            const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Items"_s, nullptr, keep);
            EXPECT_TRUE(integrityOk(path()));
            EXPECT_EQ(contentOf(result.backupFile), damagedBytes);
            EXPECT_EQ(contentOf(findings), QByteArray::number(result.rowsKept));
        }
        EXPECT_EQ(table, damagedBytes) << "the table changed before what was found was kept";
        EXPECT_EQ(copy, damagedBytes);
    }
}

TEST_P(DamagedTable, CompactionRefusesItAndLeavesTheFileAlone)
{
    try {
        OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
        // A damaged page that the copy never reads may pass; then the table must still hold.
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableCorrupt) << e.Message().toStdString();
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damagedBytes);
        EXPECT_FALSE(QFile::exists(dir.filePath(u"items.dbk"_s)));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({u"items.dat.new*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedTable, ::testing::ValuesIn(damages),
                         lx::test::RowName());

// --- damage above intact rows, and the table's counter -------------------------------------

// A table of numbered turns as the results table is: the number is the table's own counter.
TTableDef turnsTable()
{
    return {u"Turns"_s,
            {{u"PupilNo"_s, TFieldType::Integer},
             {u"TurnNo"_s, TFieldType::AutoInc},
             {u"Report"_s, TFieldType::Memo},
             {u"Score"_s, TFieldType::Float}},
            {{QString(), {u"TurnNo"_s}, true}, {u"ind_PupilNo"_s, {u"PupilNo"_s}, false}}};
}

QByteArray turnMark(int turn) { return u"beurt %1 "_s.arg(turn, 4, 10, QChar(u'0')).toLatin1(); }

// Every 50th report is longer than a page, so its row goes on over overflow pages.
QString turnReport(int turn)
{
    return QString::fromLatin1(turnMark(turn)) + QString(turn % 50 == 0 ? 9000 : 280, QChar(u'a' + turn % 26));
}

constexpr int TurnCount = 854;

// The page number of the file's page that holds `marker`, or 0.
qint64 pageHolding(const QByteArray &file, const QByteArray &marker, qint64 pageSize)
{
    const qsizetype at = file.indexOf(marker);
    return at < 0 ? 0 : at / pageSize + 1;
}

struct UpperDamage
{
    const char *name;
    bool zeroLastTurnsPage; // the leaf page with the newest turns goes too: those are lost
    bool zeroCounterPage;   // and the page that keeps the table's counter
};

void PrintTo(const UpperDamage &damage, std::ostream *out) { *out << damage.name; }

class DamagedAboveTheRows : public ::testing::TestWithParam<UpperDamage>
{};

// The turns table in `folder`, with turns 1 to TurnCount; the session lets go of it after.
void fillTurns(TSession &session, const QString &folder)
{
    session.Database(u"Test"_s).SetDirectory(folder);
    session.Database(u"Test"_s).CreateTable(turnsTable());
    {
        TTable turns(u"Test"_s, u"Turns"_s);
        turns.SetSession(session);
        turns.Open();
        TTransaction transaction(session.Database(u"Test"_s), {u"Turns"_s});
        for (int turn = 1; turn <= TurnCount; ++turn) {
            turns.Append();
            turns.FieldByName(u"PupilNo"_s).SetAsInteger(turn % 7);
            turns.FieldByName(u"Report"_s).SetAsString(turnReport(turn));
            turns.FieldByName(u"Score"_s).SetAsFloat(turn + 0.25);
            turns.Post();
            ASSERT_EQ(turns.FieldByName(u"TurnNo"_s).AsInteger(), turn);
        }
        transaction.Commit();
    }
    session.SetActive(false);
}

// Every turn of the table is exactly as it was written; returns how many there are.
// The number the counter gives the next turn stored.
int nextTurnNo(TSession &session)
{
    TTable turns(u"Test"_s, u"Turns"_s);
    turns.SetSession(session);
    turns.Open();
    turns.Append();
    turns.FieldByName(u"PupilNo"_s).SetAsInteger(1);
    turns.Post();
    return turns.FieldByName(u"TurnNo"_s).AsInteger();
}

int checkTurnsAsWritten(TSession &session)
{
    TTable turns(u"Test"_s, u"Turns"_s);
    turns.SetSession(session);
    turns.Open();
    int seen = 0;
    for (turns.First(); !turns.Eof(); turns.Next(), ++seen) {
        const int turn = turns.FieldByName(u"TurnNo"_s).AsInteger();
        EXPECT_EQ(turns.FieldByName(u"PupilNo"_s).AsInteger(), turn % 7) << "turn " << turn;
        EXPECT_EQ(turns.FieldByName(u"Report"_s).AsString(), turnReport(turn)) << "turn " << turn;
        EXPECT_EQ(turns.FieldByName(u"Score"_s).AsFloat(), turn + 0.25) << "turn " << turn;
    }
    return seen;
}

// Zeroing the table's root page (page 2) cuts every leaf page off from the engine, while each of
// them is intact: every row on them is kept, and the counter never goes back below a number the
// table had given, so a new turn never takes the number of a kept or lost one.
TEST_P(DamagedAboveTheRows, EveryRowOnAnIntactLeafPageIsKeptAndTheCounterNeverGoesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    ASSERT_NO_FATAL_FAILURE(fillTurns(session, dir.path()));

    const QString path = dir.filePath(u"turns.dat"_s);
    qint64 counterPage = 0;
    {
        const QString name = u"find-counter"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(u"SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_sequence'"_s) && q.next());
            counterPage = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(name);
    }
    const qint64 pageSize = 4096;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray sound = file.readAll();
    ASSERT_EQ(sound.at(pageSize), '\x05') << "page 2 is not the table's interior root page";
    std::vector<qint64> zeroed{2};
    const qint64 newest = pageHolding(sound, turnMark(TurnCount), pageSize);
    ASSERT_GT(newest, 2);
    ASSERT_NE(newest, counterPage);
    int lostTurns = 0;
    if (GetParam().zeroLastTurnsPage) {
        zeroed.push_back(newest);
        for (int turn = 1; turn <= TurnCount; ++turn)
            lostTurns += pageHolding(sound, turnMark(turn), pageSize) == newest ? 1 : 0;
        ASSERT_GT(lostTurns, 0);
    }
    if (GetParam().zeroCounterPage)
        zeroed.push_back(counterPage);
    for (qint64 page : zeroed) {
        file.seek((page - 1) * pageSize);
        file.write(QByteArray(pageSize, '\0'));
    }
    file.close();

    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Turns"_s);
    EXPECT_TRUE(result.damaged);
    EXPECT_EQ(result.rowsKept, TurnCount - lostTurns);
    EXPECT_EQ(result.rowsLost, lostTurns);
    EXPECT_TRUE(result.rowsLostKnown);
    EXPECT_TRUE(integrityOk(path));

    EXPECT_EQ(checkTurnsAsWritten(session), TurnCount - lostTurns);
    EXPECT_EQ(nextTurnNo(session), TurnCount + 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedAboveTheRows,
                         ::testing::Values(UpperDamage{"RootPage", false, false},
                                           UpperDamage{"RootAndNewestTurns", true, false},
                                           UpperDamage{"RootNewestTurnsAndCounter", true, true}),
                         lx::test::RowName());

// --- a file cut off in the middle of a page ----------------------------------------------

struct Cut
{
    const char *name;
    int turn;         // the turn whose bytes the cut goes through
    int overflowPage; // through the part of its report on its leaf page (0) or on its nth overflow page
    int afterMark;    // bytes after the start of the report, or of its text on that overflow page
};

void PrintTo(const Cut &cut, std::ostream *out) { *out << cut.name; }

class CutOffTable : public ::testing::TestWithParam<Cut>
{};

// The engine reads zeros past the end of a file cut off, and so reads the turn the cut goes
// through in part, with no error. No such turn is kept: every kept turn is exactly as written,
// every other one is counted as lost, and the count is exact when the tree and the table's
// counter prove that every number in the part cut off is of a row seen; else it is a lower bound.
TEST_P(CutOffTable, KeepsOnlyWholeTurnsAndCountsTheOthers)
{
    const Cut cut = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    ASSERT_NO_FATAL_FAILURE(fillTurns(session, dir.path()));
    const QString path = dir.filePath(u"turns.dat"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray sound = file.readAll();
    const qint64 pageSize = 4096;
    qint64 at = sound.indexOf(turnMark(cut.turn));
    ASSERT_GE(at, 0);
    for (int page = 1; page <= cut.overflowPage; ++page) {
        ASSERT_EQ(cut.turn % 50, 0) << "only every 50th report goes on over overflow pages";
        const QByteArray text(1000, char('a' + cut.turn % 26));
        at = sound.indexOf(text, (at / pageSize + 1) * pageSize); // on the next page: an overflow page
        ASSERT_GE(at, 0);
    }
    const qint64 length = at + cut.afterMark;
    ASSERT_NE(length % pageSize, 0) << "the cut is not in the middle of a page";
    ASSERT_LT(length, sound.size());
    ASSERT_TRUE(file.resize(length));
    file.close();

    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Turns"_s);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(integrityOk(path));
    const int kept = checkTurnsAsWritten(session);
    EXPECT_EQ(result.rowsKept, kept);
    EXPECT_GT(kept, cut.turn / 2);
    EXPECT_GE(result.rowsLost, 1); // the turn cut through, at least, is known to be lost
    // No turn was ever deleted, so the bound the counter gives is the true count.
    if (result.rowsLostKnown) {
        EXPECT_EQ(kept + result.rowsLost, TurnCount);
    } else {
        EXPECT_LT(kept + result.rowsLost, TurnCount);
        EXPECT_EQ(kept + result.rowsLostAtMost, TurnCount);
    }

    // The counter goes on past every turn given, kept or lost.
    EXPECT_EQ(nextTurnNo(session), TurnCount + 1);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutOffTable,
                         ::testing::Values(Cut{"InTheMiddleOfAReport", 427, 0, 120},
                                           Cut{"InTheFirstBytesOfAReport", 602, 0, 3},
                                           Cut{"OnTheLastOverflowPageOfAReport", 650, 2, 500}),
                         lx::test::RowName());

// A turn whose overflow chain leads onto a page of a tree instead of its last overflow page: the
// engine reads that page as the end of the report. The turn is not kept and is counted as lost;
// every other turn is kept as written.
TEST(DamagedTableFile, ATurnWhoseOverflowChainLeadsOntoAPageOfATreeIsLost)
{
    for (const int wrongPage : {1, 2}) { // the file header's page, the table's root page
        SCOPED_TRACE(wrongPage);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TSession session(u"repair"_s);
        ASSERT_NO_FATAL_FAILURE(fillTurns(session, dir.path()));
        QFile file(dir.filePath(u"turns.dat"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qint64 pageSize = 4096;
        const int turn = 650;
        // The report goes on over two overflow pages; the first names the second in its first bytes.
        const QByteArray text(1000, char('a' + turn % 26));
        const qint64 mark = bytes.indexOf(turnMark(turn));
        const qint64 first = bytes.indexOf(text, (mark / pageSize + 1) * pageSize) / pageSize + 1;
        const qint64 second = bytes.indexOf(text, first * pageSize) / pageSize + 1;
        ASSERT_GT(first, 2);
        ASSERT_GT(second, first);
        const qint64 link = (first - 1) * pageSize;
        ASSERT_EQ(bytes.mid(link, 4), QByteArray::fromHex(QByteArray::number(second, 16).rightJustified(8, '0')));
        file.seek(link);
        file.write(QByteArray::fromHex(QByteArray::number(wrongPage, 16).rightJustified(8, '0')));
        file.close();

        const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Turns"_s);
        EXPECT_TRUE(result.damaged);
        EXPECT_EQ(checkTurnsAsWritten(session), TurnCount - 1);
        EXPECT_EQ(result.rowsKept, TurnCount - 1);
        EXPECT_EQ(result.rowsLost, 1);
        EXPECT_TRUE(result.rowsLostKnown);
    }
}

// --- damage inside a tree of three levels ---------------------------------------------------

// A table of turns deep enough for a root, interior pages below it and leaves: two turns fill a
// page, every 50th report goes on over overflow pages, every 100th over more of them.
constexpr int DeepCount = 1600;
constexpr qint64 DeepPage = 4096;
constexpr int DeletedFrom = 1301;
constexpr int DeletedTo = 1400;

QString deepReport(int turn)
{
    const int length = turn % 100 == 0 ? 14000 : turn % 50 == 0 ? 9000 : 1900;
    return QString::fromLatin1(turnMark(turn)) + QString(length, QChar(u'a' + turn % 26));
}

// The sound file's pages, as the damages find their places in them.
struct TreeBytes
{
    QByteArray bytes;
    qint64 tableRoot = 0;
    qint64 indexRoot = 0; // of the index on the turn number, which lists every row

    qint64 at(qint64 page) const { return (page - 1) * DeepPage; }
    uchar byte(qint64 offset) const { return uchar(bytes.at(offset)); }
    quint32 be16(qint64 offset) const { return quint32(byte(offset)) << 8 | byte(offset + 1); }
    quint32 be32(qint64 offset) const { return be16(offset) << 16 | be16(offset + 2); }
    void put16(qint64 offset, quint32 v)
    {
        bytes[offset] = char(v >> 8);
        bytes[offset + 1] = char(v);
    }
    void put32(qint64 offset, quint32 v)
    {
        put16(offset, v >> 16);
        put16(offset + 2, v & 0xffff);
    }
    uchar type(qint64 page) const { return byte(at(page)); }
    qint64 cells(qint64 page) const { return be16(at(page) + 3); }
    qint64 cell(qint64 page, qint64 i) const
    {
        return at(page) + be16(at(page) + (type(page) == 0x05 || type(page) == 0x02 ? 12 : 8) + 2 * i);
    }
    qint64 child(qint64 page, qint64 i) const { return be32(cell(page, i)); }
    qint64 rightChild(qint64 page) const { return be32(at(page) + 8); }
    // An interior page of the table below its root, whose children are leaves.
    qint64 middle() const { return child(tableRoot, 0); }
    // The first overflow page of `turn`'s report, and the `nth` after it.
    qint64 overflowPage(int turn, int nth) const
    {
        const QByteArray text(1000, char('a' + turn % 26));
        qint64 offset = bytes.indexOf(turnMark(turn));
        for (int i = 0; i <= nth; ++i)
            offset = bytes.indexOf(text, (offset / DeepPage + 1) * DeepPage);
        return offset / DeepPage + 1;
    }
};

struct TreeDamage
{
    const char *name;
    void (*apply)(TreeBytes &file);
    int turnsLost;     // turns the damage takes: their bytes are gone or another's
    int cellsWithoutRow; // cells the damage adds that hold no row: counted as lost, never kept
    bool onIndex;      // damages the index, so only a table with one
};

const TreeDamage treeDamages[] = {
    // Ten leaves the page still holds are no longer named.
    {"InteriorCellCountLowered", [](TreeBytes &f) { f.put16(f.at(f.middle()) + 3, f.cells(f.middle()) - 10); }, 0,
     0, false},
    // The sixth leaf is named twice, the fifth not at all.
    {"ChildPointerBentOntoItsSibling", [](TreeBytes &f) { f.put32(f.cell(f.middle(), 4), f.child(f.middle(), 5)); },
     0, 0, false},
    {"LeafCellCountSetToNought", [](TreeBytes &f) { f.put16(f.at(f.child(f.middle(), 4)) + 3, 0); }, 0, 0, false},
    // Turn 50's chain goes on in the middle of turn 100's, which is longer: its first page is
    // turn 50's, its second turn 100's.
    {"OverflowChainLedIntoAnother",
     [](TreeBytes &f) { f.put32(f.at(f.overflowPage(50, 0)), quint32(f.overflowPage(100, 1))); }, 1, 0, false},
    // A cell after the newest turn, of row number 2^63-1, whose record cannot be read.
    {"UndecodableCellOfTheHighestRowNumber",
     [](TreeBytes &f) {
         qint64 leaf = f.tableRoot;
         while (f.type(leaf) == 0x05)
             leaf = f.rightChild(leaf);
         const QByteArray cell = QByteArray::fromHex("05bfffffffffffffffff020a000000");
         const qint64 content = f.be16(f.at(leaf) + 5);
         const qint64 count = f.cells(leaf);
         ASSERT_GE(content - cell.size(), 8 + 2 * (count + 1)) << "no room on the newest leaf";
         f.bytes.replace(f.at(leaf) + content - cell.size(), cell.size(), cell);
         f.put16(f.at(leaf) + 5, quint32(content - cell.size()));
         f.put16(f.at(leaf) + 8 + 2 * count, quint32(content - cell.size()));
         f.put16(f.at(leaf) + 3, quint32(count + 1));
     },
     0, 1, false},
    // The free list, which holds the pages of the turns deleted, is cut off at its start, and
    // the lowered cell count hides leaves: those are searched, the free pages bring no deleted
    // turn back.
    {"FreeListLostAndInteriorCellCountLowered",
     [](TreeBytes &f) {
         ASSERT_NE(f.be32(32), 0u) << "no free pages";
         f.put32(32, 0);
         f.put16(f.at(f.middle()) + 3, f.cells(f.middle()) - 10);
     },
     0, 0, false},
    // Five entries of the index on the turn number name a row that does not exist.
    {"IndexEntriesChanged",
     [](TreeBytes &f) {
         const qint64 leaf = f.type(f.indexRoot) == 0x02 ? f.child(f.indexRoot, 1) : f.indexRoot;
         ASSERT_EQ(f.type(leaf), 0x0A);
         for (qint64 i = 0; i < 5; ++i) {
             const qint64 c = f.cell(leaf, i);
             // payload size, record header size 3, two serial types, then the values
             ASSERT_EQ(f.byte(c + 1), 3);
             ASSERT_EQ(f.byte(c + 2), 2);
             ASSERT_EQ(f.byte(c + 3), 2) << "the row number takes two bytes";
             f.put16(c + 6, 0x7fff);
         }
     },
     0, 0, true},
};

struct TreeCase
{
    TreeDamage damage;
    bool indexes; // the table has indexes, one of them over every row
    std::string name;
};

void PrintTo(const TreeCase &c, std::ostream *out) { *out << c.name; }

std::vector<TreeCase> treeCases()
{
    std::vector<TreeCase> cases;
    for (const TreeDamage &d : treeDamages) {
        for (const bool indexes : {true, false}) {
            if (indexes || !d.onIndex)
                cases.push_back({d, indexes, std::string(d.name) + (indexes ? "" : "WithoutIndexes")});
        }
    }
    return cases;
}

struct Turn
{
    qint64 pupil = 0;
    QString report;
    double score = 0;
    bool operator==(const Turn &) const = default;
};

void PrintTo(const Turn &t, std::ostream *out)
{
    *out << "pupil " << t.pupil << ", score " << t.score << ", report " << t.report.left(12).toStdString() << "… ("
         << t.report.size() << " characters)";
}

std::map<qint64, Turn> turnsInFile(const QString &path)
{
    std::map<qint64, Turn> turns;
    const QString name = u"turns-in-file"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(u"SELECT TurnNo, PupilNo, Report, Score FROM turns"_s);
        while (q.next())
            turns[q.value(0).toLongLong()] = {q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toDouble()};
    }
    QSqlDatabase::removeDatabase(name);
    return turns;
}

qint64 rootOf(const QString &path, const QString &tree)
{
    qint64 root = 0;
    const QString name = u"root-of"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.prepare(u"SELECT rootpage FROM sqlite_master WHERE name = ?"_s);
        q.bindValue(0, tree);
        if (q.exec() && q.next())
            root = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(name);
    return root;
}

// How the turns table is written before a damage: turns 1 to `count`, each with `report` of its
// number but `withoutReport` (0: none), then the block `deletedFrom` to `deletedTo` trimmed away.
struct TrimmedTurns
{
    TTableDef def;
    int count;
    QString (*report)(int);
    int withoutReport;
    int deletedFrom;
    int deletedTo;
};

// Writes the table in `folder` and trims the block beside the table layer, so that its pages go
// to the free list with their bytes in them; `sound` learns the turns left. The session lets go.
void writeTrimmedTurns(TSession &session, const QString &folder, const TrimmedTurns &t, std::map<qint64, Turn> &sound)
{
    session.Database(u"Test"_s).SetDirectory(folder);
    session.Database(u"Test"_s).CreateTable(t.def);
    {
        TTable turns(u"Test"_s, u"Turns"_s);
        turns.SetSession(session);
        turns.Open();
        TTransaction transaction(session.Database(u"Test"_s), {u"Turns"_s});
        for (int turn = 1; turn <= t.count; ++turn) {
            turns.Append();
            turns.FieldByName(u"PupilNo"_s).SetAsInteger(turn % 7);
            if (turn != t.withoutReport)
                turns.FieldByName(u"Report"_s).SetAsString(t.report(turn));
            turns.FieldByName(u"Score"_s).SetAsFloat(turn + 0.25);
            turns.Post();
        }
        transaction.Commit();
    }
    session.SetActive(false);
    const QString path = QDir(folder).filePath(u"turns.dat"_s);
    {
        const QString name = u"trim"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(u"PRAGMA secure_delete = OFF"_s));
            ASSERT_TRUE(q.exec(u"DELETE FROM turns WHERE TurnNo BETWEEN %1 AND %2"_s.arg(t.deletedFrom).arg(t.deletedTo)));
        }
        QSqlDatabase::removeDatabase(name);
    }
    sound = turnsInFile(path);
    ASSERT_EQ(sound.size(), size_t(t.count - (t.deletedTo - t.deletedFrom + 1)));
}

// The file's bytes, with the start pages of the table's tree and of `index`.
void readTree(const QString &path, const QString &index, TreeBytes &file)
{
    file.tableRoot = rootOf(path, u"turns"_s);
    file.indexRoot = rootOf(path, index);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    file.bytes = f.readAll();
    f.close();
    ASSERT_EQ(file.type(file.tableRoot), 0x05);
}

void writeTree(const QString &path, const TreeBytes &file)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file.bytes);
    f.close();
}

class DamagedTree : public ::testing::TestWithParam<TreeCase>
{};

// Each damage compared row by row with the sound file: every kept turn is the turn as written,
// no turn carries another's bytes, every turn the damage leaves whole is kept, the loss is
// counted exactly or within a range that holds it, and the counter goes on after the last turn.
TEST_P(DamagedTree, KeepsEveryWholeTurnAsWrittenAndCountsTheRest)
{
    const TreeCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    TTableDef def = turnsTable();
    if (!c.indexes)
        def.indexes.clear();
    std::map<qint64, Turn> sound;
    ASSERT_NO_FATAL_FAILURE(writeTrimmedTurns(session, dir.path(), {def, DeepCount, deepReport, 0, DeletedFrom, DeletedTo}, sound));
    const QString path = dir.filePath(u"turns.dat"_s);

    TreeBytes file;
    ASSERT_NO_FATAL_FAILURE(readTree(path, u"turns#"_s, file));
    ASSERT_EQ(file.type(file.middle()), 0x05) << "the table has no three levels";
    ASSERT_EQ(file.type(file.child(file.middle(), 0)), 0x0D);
    ASSERT_GE(file.cells(file.middle()), 20);
    ASSERT_NO_FATAL_FAILURE(c.damage.apply(file));
    ASSERT_NO_FATAL_FAILURE(writeTree(path, file));

    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Turns"_s);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(integrityOk(path));
    const std::map<qint64, Turn> kept = turnsInFile(path);
    for (const auto &[turn, row] : kept) {
        const auto original = sound.find(turn);
        ASSERT_NE(original, sound.end()) << "turn " << turn << " is no turn of the table";
        EXPECT_EQ(row, original->second) << "turn " << turn << " is not as written";
    }
    EXPECT_EQ(kept.size(), sound.size() - c.damage.turnsLost);
    EXPECT_EQ(result.rowsKept, qint64(kept.size()));
    const qint64 lost = qint64(sound.size() - kept.size()) + c.damage.cellsWithoutRow;
    if (result.rowsLostKnown) {
        EXPECT_EQ(result.rowsLost, lost);
    } else {
        EXPECT_LE(result.rowsLost, lost);
        EXPECT_GE(result.rowsLostAtMost, lost);
    }
    if (c.indexes) { // a whole index over every row proves the count
        EXPECT_TRUE(result.rowsLostKnown);
    }
    EXPECT_EQ(nextTurnNo(session), DeepCount + 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedTree, ::testing::ValuesIn(treeCases()), lx::test::RowName());

// --- one damaged byte or page, judged against the rest of the file --------------------------

// The turns table with a third index, on the score that ends every row, as the results table's
// indexes reach past its long text: the engine's own check then sees a changed score too.
TTableDef provenTurnsTable(bool indexes)
{
    TTableDef def = turnsTable();
    def.indexes.push_back({u"ind_Score"_s, {u"Score"_s}, false});
    if (!indexes)
        def.indexes.clear();
    return def;
}

constexpr int ProofDeletedFrom = 401; // a block trimmed away, so that the free list holds pages
constexpr int ProofDeletedTo = 450;
constexpr int TurnWithoutReport = 777;

// A varint of the file format; `length` learns its bytes.
qint64 varintAt(const TreeBytes &f, qint64 offset, int &length)
{
    qint64 v = 0;
    for (length = 1; length <= 9; ++length) {
        const uchar b = f.byte(offset + length - 1);
        v = length == 9 ? (v << 8) | b : (v << 7) | (b & 0x7f);
        if (length < 9 && !(b & 0x80))
            break;
    }
    return v;
}

// The leaf page of the table's tree that holds row `rowId`, and where its cell starts.
std::pair<qint64, qint64> leafCellOf(const TreeBytes &f, qint64 rowId)
{
    qint64 page = f.tableRoot;
    while (f.type(page) == 0x05) {
        qint64 next = f.rightChild(page);
        for (qint64 i = 0; i < f.cells(page); ++i) {
            int n = 0;
            if (varintAt(f, f.cell(page, i) + 4, n) >= rowId) {
                next = f.child(page, i);
                break;
            }
        }
        page = next;
    }
    for (qint64 i = 0; i < f.cells(page); ++i) {
        int n = 0;
        int m = 0;
        const qint64 cell = f.cell(page, i);
        varintAt(f, cell, n);
        if (varintAt(f, cell + n, m) == rowId)
            return {page, cell};
    }
    return {0, 0};
}

// The overflow pages of `turn`'s report, in chain order.
std::vector<qint64> overflowChain(const TreeBytes &f, int turn)
{
    std::vector<qint64> chain{f.overflowPage(turn, 0)};
    while (f.be32(f.at(chain.back())) != 0 && chain.size() < 10)
        chain.push_back(f.be32(f.at(chain.back())));
    return chain;
}

// Where the record of row `rowId` starts on its leaf: its header's size, then a serial type per column.
qint64 recordHeaderOf(const TreeBytes &f, qint64 rowId)
{
    const qint64 cell = leafCellOf(f, rowId).second;
    int n = 0;
    int m = 0;
    varintAt(f, cell, n);
    varintAt(f, cell + n, m);
    return cell + n + m;
}

// The interior page of the table's tree that names the leaf holding `rowId`, and the offset of
// the child pointer that names it.
std::pair<qint64, qint64> parentOf(const TreeBytes &f, qint64 rowId)
{
    qint64 page = f.tableRoot;
    while (f.type(page) == 0x05) {
        qint64 pointer = f.at(page) + 8;
        for (qint64 i = 0; i < f.cells(page); ++i) {
            int n = 0;
            if (varintAt(f, f.cell(page, i) + 4, n) >= rowId) {
                pointer = f.cell(page, i);
                break;
            }
        }
        const qint64 child = f.be32(pointer);
        if (f.type(child) != 0x05)
            return {page, pointer};
        page = child;
    }
    return {0, 0};
}

// The first leaf of an index.
qint64 firstIndexLeaf(const TreeBytes &f, qint64 root)
{
    qint64 page = root;
    while (f.type(page) == 0x02)
        page = f.child(page, 0);
    return page;
}

struct RowDamage
{
    const char *name;
    // Damages the file, and adds to `lost` the turns whose bytes the damage changed.
    void (*apply)(TreeBytes &file, qint64 scoreIndexRoot, std::vector<int> &lost);
    // The damage is to the table's own pages, and the engine's check sees it without indexes.
    bool withoutIndexesToo;
    // Nothing in the file tells the row from the index that contradicts it: the turns the damage
    // changed are kept, named as not proven.
    bool undecided = false;
    // Numbers the damage gives a row that are no turn's: counted as lost, never kept.
    int numbersWithoutRow = 0;
};

const RowDamage rowDamages[] = {
    // A turn's number raised onto the next one's, on their leaf: the cell holds its values under
    // the next turn's number.
    {"RowNumberRaisedOntoTheNext",
     [](TreeBytes &f, qint64, std::vector<int> &lost) {
         int turn = 300;
         while (leafCellOf(f, turn).first != leafCellOf(f, turn + 1).first || turn % 50 == 49)
             ASSERT_LT(++turn, 340) << "no two turns on one leaf";
         const qint64 cell = leafCellOf(f, turn).second;
         int n = 0;
         int m = 0;
         varintAt(f, cell, n);
         ASSERT_EQ(varintAt(f, cell + n, m), turn);
         ASSERT_EQ(m, 2);
         ASSERT_LT(f.byte(cell + n + 1), 0x7f);
         f.bytes[cell + n + 1] = char(f.byte(cell + n + 1) + 1);
         lost.push_back(turn);
     },
     true},
    // Turn 320's number, two bytes, raised by 4096 past every turn: that number is no turn's, lost or kept.
    {"RowNumberRaisedPastEveryTurn",
     [](TreeBytes &f, qint64, std::vector<int> &lost) {
         const qint64 cell = leafCellOf(f, 320).second;
         int n = 0;
         int m = 0;
         varintAt(f, cell, n);
         ASSERT_EQ(varintAt(f, cell + n, m), 320);
         ASSERT_EQ(m, 2);
         f.bytes[cell + n] = char(f.byte(cell + n) + 0x20);
         lost.push_back(320);
     },
     true, false, 1},
    // Turn 303's pupil number, one byte, said to be one character of text.
    {"SerialTypeOfAnIntegerChangedToText",
     [](TreeBytes &f, qint64, std::vector<int> &lost) {
         const qint64 header = recordHeaderOf(f, 303);
         ASSERT_EQ(f.byte(header + 1), 1) << "the pupil number is no one-byte integer";
         f.bytes[header + 1] = char(15);
         lost.push_back(303);
     },
     false},
    // The last overflow page of turn 350 lost: zeros where the end of its report and its score were.
    {"LastOverflowPageZeroed",
     [](TreeBytes &f, qint64, std::vector<int> &lost) {
         const std::vector<qint64> chain = overflowChain(f, 350);
         ASSERT_GE(chain.size(), 2u);
         f.bytes.replace(f.at(chain.back()), DeepPage, QByteArray(DeepPage, '\0'));
         lost.push_back(350);
     },
     false},
    {"LeafTypeByteFlipped",
     [](TreeBytes &f, qint64, std::vector<int> &) { f.bytes[f.at(leafCellOf(f, 500).first)] = char(0x0C); }, true},
    {"LeafTypeByteFlippedToThatOfAnInteriorPage",
     [](TreeBytes &f, qint64, std::vector<int> &) { f.bytes[f.at(leafCellOf(f, 500).first)] = char(0x05); }, true},
    {"ReservedSpaceInTheFileHeaderChanged", [](TreeBytes &f, qint64, std::vector<int> &) { f.bytes[20] = char(8); }, true},
    // The engine reads only as far as the report goes, and reads turn 650 right.
    {"LastOverflowLinkAimedAtALiveLeaf",
     [](TreeBytes &f, qint64, std::vector<int> &) { f.put32(f.at(overflowChain(f, 650).back()), quint32(leafCellOf(f, 10).first)); },
     true},
    {"FreeListEntryNamingALiveOverflowPage",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         const qint64 trunk = f.be32(32);
         ASSERT_NE(trunk, 0) << "no free pages";
         ASSERT_GE(f.be32(f.at(trunk) + 4), 1u);
         f.put32(f.at(trunk) + 8, quint32(overflowChain(f, 700).front()));
     },
     true},
    // A turn without a report, whose null says it is an integer: the engine stores every number
    // in a text column as text.
    {"NullOfATextColumnChangedToAnInteger",
     [](TreeBytes &f, qint64, std::vector<int> &lost) {
         // its size, the pupil, the turn (null), the report
         const qint64 header = recordHeaderOf(f, TurnWithoutReport);
         ASSERT_EQ(f.byte(header + 3), 0) << "the report is not null";
         f.bytes[header + 3] = char(8);
         lost.push_back(TurnWithoutReport);
     },
     true},
    // Turn 301's pupil 0 made 1 in its row, as its serial type says: only the index on the pupil
    // holds that value and denies it; the index on the score that agrees with the row proves
    // nothing of it, nor does the row's place, which proves its number only.
    {"PupilOfARowChangedAgainstItsIndexOnly",
     [](TreeBytes &f, qint64, std::vector<int> &lost) {
         const qint64 header = recordHeaderOf(f, 301);
         ASSERT_EQ(f.byte(header + 1), 8) << "the pupil number is not 0";
         f.bytes[header + 1] = char(9);
         lost.push_back(301);
     },
     false},
    // The engine never reads the link of a chain's last page, whatever page it names.
    {"LastOverflowLinkAimedAtAnotherTurnsChain",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         f.put32(f.at(overflowChain(f, 650).back()), quint32(overflowChain(f, 600).front()));
     },
     true},
    // The free list's trunk goes on to a page of a turn's report: a page with a whole chain is the turn's.
    {"FreeListTrunkLinkAimedAtALiveOverflowPage",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         const qint64 trunk = f.be32(32);
         ASSERT_NE(trunk, 0) << "no free pages";
         ASSERT_EQ(f.be32(f.at(trunk)), 0u) << "more than one trunk";
         f.put32(f.at(trunk), quint32(overflowChain(f, 700).front()));
     },
     true},
    // A child pointer aimed at a page of a report: the leaf it named is found, and the report's
    // page is no page of the tree.
    {"ChildPointerBentOntoAnOverflowPage",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         const auto [parent, pointer] = parentOf(f, 500);
         ASSERT_NE(parent, 0);
         f.put32(pointer, quint32(overflowChain(f, 650).front()));
     },
     true},
    // The count of a leaf's cells raised past its cells: the pointers it names beyond them are
    // bytes of the cells themselves.
    {"LeafCellCountRaisedPastItsCells",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         const qint64 leaf = leafCellOf(f, 500).first;
         f.put16(f.at(leaf) + 3, quint32(f.cells(leaf) + 0x200));
     },
     true},
    // The same, with the start of its cell content set past the page's end.
    {"LeafCellCountRaisedAndItsContentStartPastThePage",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         const qint64 leaf = leafCellOf(f, 500).first;
         f.put16(f.at(leaf) + 3, quint32(f.cells(leaf) + 0x200));
         f.put16(f.at(leaf) + 5, 0xF000);
     },
     true},
    {"IndexLeafZeroed",
     [](TreeBytes &f, qint64 scoreRoot, std::vector<int> &) {
         const qint64 leaf = firstIndexLeaf(f, scoreRoot);
         ASSERT_NE(leaf, scoreRoot) << "the index has one page";
         f.bytes.replace(f.at(leaf), DeepPage, QByteArray(DeepPage, '\0'));
     },
     false},
    // One entry of the index on the pupil number names another pupil.
    {"IndexEntryValueChanged",
     [](TreeBytes &f, qint64, std::vector<int> &) {
         const qint64 root = f.indexRoot;
         ASSERT_EQ(f.type(root), 0x02);
         const qint64 leaf = f.rightChild(root); // pupils 5 and 6
         ASSERT_EQ(f.type(leaf), 0x0A);
         ASSERT_GE(f.cells(leaf), 5);
         const qint64 c = f.cell(leaf, f.cells(leaf) / 2);
         // payload size, record header of 3 bytes: its size, the pupil's serial type, the row's
         ASSERT_EQ(f.byte(c + 1), 3);
         ASSERT_EQ(f.byte(c + 2), 1) << "the pupil number is no one-byte integer";
         f.bytes[c + 4] = char(f.byte(c + 4) + 1);
     },
     false},
};

struct RowCase
{
    RowDamage damage;
    bool indexes;
    std::string name;
};

void PrintTo(const RowCase &c, std::ostream *out) { *out << c.name; }

std::vector<RowCase> rowCases()
{
    std::vector<RowCase> cases;
    for (const RowDamage &d : rowDamages) {
        cases.push_back({d, true, d.name});
        if (d.withoutIndexesToo)
            cases.push_back({d, false, std::string(d.name) + "WithoutIndexes"});
    }
    return cases;
}

bool damagedByEngine(const QString &path) { return !integrityOk(path); }

class DamagedRows : public ::testing::TestWithParam<RowCase>
{};

// Each damage compared row by row with the sound file: a kept turn differs from the sound one
// only where the repair names it as not proven, a turn whose bytes the damage changed is not
// kept as that turn (unless nothing decides, and it is named as not proven), every other turn is kept, the loss is counted, and "all saved" is said only
// where every turn is kept as written.
TEST_P(DamagedRows, KeepOnlyWhatTheFileDoesNotContradictAndSayWhatIsNotProven)
{
    const RowCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    std::map<qint64, Turn> sound;
    ASSERT_NO_FATAL_FAILURE(writeTrimmedTurns(
        session, dir.path(),
        {provenTurnsTable(c.indexes), TurnCount, turnReport, TurnWithoutReport, ProofDeletedFrom, ProofDeletedTo}, sound));
    const QString path = dir.filePath(u"turns.dat"_s);

    TreeBytes file;
    ASSERT_NO_FATAL_FAILURE(readTree(path, u"turns#ind_PupilNo"_s, file));
    std::vector<int> turnsLost;
    ASSERT_NO_FATAL_FAILURE(c.damage.apply(file, rootOf(path, u"turns#ind_Score"_s), turnsLost));
    ASSERT_NO_FATAL_FAILURE(writeTree(path, file));
    ASSERT_TRUE(damagedByEngine(path)) << "the engine's own check finds no damage";

    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Turns"_s);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(integrityOk(path));
    const std::map<qint64, Turn> kept = turnsInFile(path);
    qint64 differing = 0;
    for (const auto &[turn, row] : kept) {
        const auto original = sound.find(turn);
        ASSERT_NE(original, sound.end()) << "turn " << turn << " is no turn of the table";
        differing += row == original->second ? 0 : 1;
    }
    EXPECT_LE(differing, result.rowsUnproven) << "a turn not as written is kept as saved";
    if (c.damage.undecided) {
        EXPECT_EQ(differing, qint64(turnsLost.size()));
        turnsLost.clear(); // kept, and said to be kept unproven
    }
    for (const int turn : turnsLost)
        EXPECT_FALSE(kept.contains(turn)) << "turn " << turn << " is kept with bytes the damage changed";
    EXPECT_EQ(kept.size(), sound.size() - turnsLost.size());
    EXPECT_EQ(result.rowsKept, qint64(kept.size()));
    const qint64 lost = qint64(turnsLost.size()) + c.damage.numbersWithoutRow;
    if (result.rowsLostKnown) {
        EXPECT_EQ(result.rowsLost, lost);
    } else {
        EXPECT_LE(result.rowsLost, lost);
        EXPECT_TRUE(result.rowsLostAtMost < 0 || result.rowsLostAtMost >= lost) << result.rowsLostAtMost;
    }
    const bool allSaved = !result.lostRows() && result.rowsUnproven == 0;
    if (differing > 0 || lost > 0) {
        EXPECT_FALSE(allSaved) << "a loss said as nothing lost";
    }
    if (c.indexes && !c.damage.undecided) { // indexes over every row decide these
        EXPECT_EQ(result.rowsUnproven, 0);
        EXPECT_TRUE(result.rowsLostKnown);
    }
    if (lost == 0 && differing == 0) {
        EXPECT_TRUE(allSaved) << "lost " << result.rowsLost << ", not proven " << result.rowsUnproven;
    }
    EXPECT_EQ(nextTurnNo(session), TurnCount + 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRows, ::testing::ValuesIn(rowCases()), lx::test::RowName());

// --- damage to the table's structure -------------------------------------------------------

// A statement on the file itself, beside the table layer (a damage, or a look at the result).
void onFile(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    const QString name = u"on-file"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (db.open())
            work(db);
        else
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Sets the start page that the structure names for `tree` to that of `onto`, as one changed
// byte of the file's first page does.
void bendRoot(const QString &path, const QString &tree, const QString &onto)
{
    onFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"PRAGMA writable_schema = ON"_s));
        q.prepare(u"UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = ?) WHERE name = ?"_s);
        q.bindValue(0, onto);
        q.bindValue(1, tree);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_EQ(q.numRowsAffected(), 1) << tree.toStdString();
    });
}

// Changes the last byte of the first page's copy of `text`, so that it no longer reads.
void changeLastByteOf(const QString &path, const QByteArray &text)
{
    const qsizetype at = text.size() - 1;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.read(4096);
    const qsizetype offset = bytes.indexOf(text);
    ASSERT_GE(offset, 0) << text.toStdString();
    file.seek(offset + at);
    file.write(QByteArray(1, char(bytes.at(offset + at) ^ 0x20)));
}

struct SchemaDamage
{
    const char *name;
    void (*apply)(const QString &path);
};

const SchemaDamage schemaDamages[] = {
    // The counter's table named on the table's own tree: the engine reads the table's rows as
    // counters, and the counter's own page as nobody's.
    {"CounterRootBentOntoTheTable", [](const QString &path) { bendRoot(path, u"sqlite_sequence"_s, u"turns"_s); }},
    {"IndexRootBentOntoTheTable", [](const QString &path) { bendRoot(path, u"turns#ind_PupilNo"_s, u"turns"_s); }},
    {"IndexRootBentOntoAnotherIndex", [](const QString &path) { bendRoot(path, u"turns#ind_PupilNo"_s, u"turns#"_s); }},
    {"CounterRootBentOntoAnIndex", [](const QString &path) { bendRoot(path, u"sqlite_sequence"_s, u"turns#ind_PupilNo"_s); }},
    // The table named on an index: its own tree is named by no one.
    {"TableRootBentOntoAnIndex", [](const QString &path) { bendRoot(path, u"turns"_s, u"turns#"_s); }},
    // The first page names one entry less: the last index made.
    {"SchemaCellCountLowered",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         const QByteArray header = file.read(108);
         ASSERT_EQ(header.at(100), '\x0d') << "the structure is more than one page";
         const int cells = uchar(header.at(103)) << 8 | uchar(header.at(104));
         ASSERT_EQ(cells, 4);
         file.seek(104);
         file.write(QByteArray(1, char(cells - 1)));
     }},
    {"TableStatementDamaged", [](const QString &path) { changeLastByteOf(path, "CREATE TABLE \"turns\" ("); }},
    {"IndexStatementDamaged", [](const QString &path) { changeLastByteOf(path, "\"turns#ind_PupilNo\" ON \"turns\" ("); }},
    // Every entry gone: the first page after the file header overwritten.
    {"StructureOverwritten",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         file.seek(100);
         file.write(QByteArray(4096 - 100, '\xab'));
     }},
    // A sound file without one of the indexes: the engine finds nothing wrong with it.
    {"IndexMissing",
     [](const QString &path) {
         onFile(path, [](QSqlDatabase &db) { ASSERT_TRUE(QSqlQuery(db).exec(u"DROP INDEX \"turns#ind_PupilNo\""_s)); });
     }},
};

class DamagedStructure : public ::testing::TestWithParam<SchemaDamage>
{};

// The index names and their fields of the table in the file `path`, as the engine lists them.
std::map<QString, QString> indexesOf(const QString &path)
{
    std::map<QString, QString> indexes;
    onFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(u"SELECT il.name, il.\"unique\", (SELECT group_concat(name, ',') FROM pragma_index_info(il.name)) "
               u"FROM pragma_index_list('turns') il"_s);
        while (q.next())
            indexes[q.value(0).toString()] = q.value(2).toString() + (q.value(1).toBool() ? u" unique"_s : QString());
    });
    return indexes;
}

// Damage to the table's structure on the file's first page costs no row: the repaired table is
// made from the program's definition, with every index of it, whatever the damaged file says of
// itself, and where its entries contradict each other the tree whose rows fit the table is the
// table's. Compared row by row with the sound file; the count says nothing was lost, the counter
// goes on after the last turn, and a second repair finds the table sound.
TEST_P(DamagedStructure, LosesNoTurnAndGivesBackEveryIndex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    ASSERT_NO_FATAL_FAILURE(fillTurns(session, dir.path()));
    const QString path = dir.filePath(u"turns.dat"_s);
    // The oldest turns trimmed away: their pages lie on the free list with their rows in them.
    onFile(path, [](QSqlDatabase &db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"PRAGMA secure_delete = OFF"_s));
        ASSERT_TRUE(q.exec(u"DELETE FROM turns WHERE TurnNo <= 100"_s));
    });
    const std::map<qint64, Turn> sound = turnsInFile(path);
    ASSERT_EQ(sound.size(), size_t(TurnCount - 100));
    const std::map<QString, QString> indexes = indexesOf(path);
    ASSERT_EQ(indexes, (std::map<QString, QString>{{u"turns#"_s, u"TurnNo unique"_s}, {u"turns#ind_PupilNo"_s, u"PupilNo"_s}}));
    ASSERT_NO_FATAL_FAILURE(GetParam().apply(path));

    const TTableDef definition = turnsTable();
    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Turns"_s, &definition);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(integrityOk(path));
    EXPECT_EQ(indexesOf(path), indexes);
    const std::map<qint64, Turn> kept = turnsInFile(path);
    for (const auto &[turn, row] : kept) {
        const auto original = sound.find(turn);
        ASSERT_NE(original, sound.end()) << "turn " << turn << " is no turn of the table";
        EXPECT_EQ(row, original->second) << "turn " << turn << " is not as written";
    }
    EXPECT_EQ(kept.size(), sound.size());
    EXPECT_EQ(result.rowsKept, qint64(sound.size()));
    EXPECT_EQ(result.rowsLost, 0);
    EXPECT_TRUE(result.rowsLostKnown);
    EXPECT_FALSE(result.lostRows());
    EXPECT_FALSE(result.backupFile.isEmpty());
    EXPECT_FALSE(RepairTable(session.Database(u"Test"_s), u"Turns"_s, &definition).damaged);
    EXPECT_EQ(nextTurnNo(session), TurnCount + 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStructure, ::testing::ValuesIn(schemaDamages), lx::test::RowName());

TEST(DamagedTableFile, WithItsStructureUnreadableIsRefusedAndLeftAlone)
{
    struct FirstPageDamage
    {
        const char *name;
        qint64 from;
        char fill;
    };
    // The first page after the file header holds the table's structure; a zeroed first page has
    // no file header either.
    for (const FirstPageDamage &damage : {FirstPageDamage{"structure", 100, '\xab'}, FirstPageDamage{"header", 0, '\0'}}) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir dir;
        TSession session(u"repair"_s);
        session.Database(u"Test"_s).SetDirectory(dir.path());
        fillItems(session, 50);
        session.SetActive(false);
        QFile file(dir.filePath(u"items.dat"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(damage.from);
        file.write(QByteArray(4096 - damage.from, damage.fill));
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        file.close();

        try {
            RepairTable(session.Database(u"Test"_s), u"Items"_s);
            FAIL() << "a table without a readable structure was repaired";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableCorrupt);
            EXPECT_EQ(e.TableName(), u"Items"_s);
            EXPECT_TRUE(e.Message().contains(u"Items"_s));
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);
        file.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"items.dat"_s, u"items.lck"_s}));
    }
}

// --- a unique value, and what an index entry proves -----------------------------------------

// A table of pupils' settings as the settings and remarks tables are: one row per pupil, its
// pupil number unique apart from the row's number, and optionally a second index that holds the
// pupil number too.
TTableDef pupilsTable(bool groupIndex)
{
    TTableDef def{u"Pupils"_s,
                  {{u"PupilNo"_s, TFieldType::Integer},
                   {u"Grp"_s, TFieldType::Integer},
                   {u"Name"_s, TFieldType::String, 40},
                   {u"Notes"_s, TFieldType::String, 200},
                   {u"Level"_s, TFieldType::Smallint, 0, true, 3}},
                  {{QString(), {u"PupilNo"_s}, true}}};
    if (groupIndex)
        def.indexes.push_back({u"ind_Grp_PupilNo"_s, {u"Grp"_s, u"PupilNo"_s}, false});
    return def;
}

constexpr int PupilRows = 300;
constexpr int FirstPupil = 1000; // row n is pupil 1000 + n: a two-byte number

QByteArray pupilMark(int row) { return u"leerling %1:"_s.arg(row, 4, 10, QChar(u'0')).toLatin1(); }

struct Pupil
{
    qint64 pupil = 0;
    qint64 group = 0;
    QString name;
    QString notes;
    qint64 level = 0;
    bool operator==(const Pupil &) const = default;
};

void PrintTo(const Pupil &p, std::ostream *out)
{
    *out << "pupil " << p.pupil << ", group " << p.group << ", " << p.name.toStdString();
}

std::map<qint64, Pupil> pupilsInFile(const QString &path)
{
    std::map<qint64, Pupil> rows;
    onFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(u"SELECT rowid, PupilNo, Grp, Name, Notes, Level FROM pupils"_s);
        while (q.next())
            rows[q.value(0).toLongLong()] = {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString(),
                                             q.value(4).toString(), q.value(5).toLongLong()};
    });
    return rows;
}

// Rows 1 to PupilRows, each a pupil of its own, several to a page; the session lets go.
void fillPupils(TSession &session, const QString &folder, const TTableDef &def)
{
    session.Database(u"Test"_s).SetDirectory(folder);
    session.Database(u"Test"_s).CreateTable(def);
    {
        TTable pupils(u"Test"_s, u"Pupils"_s);
        pupils.SetSession(session);
        pupils.Open();
        TTransaction transaction(session.Database(u"Test"_s), {u"Pupils"_s});
        for (int row = 1; row <= PupilRows; ++row) {
            pupils.Append();
            pupils.FieldByName(u"PupilNo"_s).SetAsInteger(FirstPupil + row);
            pupils.FieldByName(u"Grp"_s).SetAsInteger(10 + row % 5);
            pupils.FieldByName(u"Name"_s).SetAsString(QString::fromLatin1(pupilMark(row)));
            pupils.FieldByName(u"Notes"_s).SetAsString(QString(200, QChar(u'a' + row % 26)));
            pupils.Post();
        }
        transaction.Commit();
    }
    session.SetActive(false);
}

// The file's bytes, to be damaged where its rows and index entries lie.
struct PupilBytes
{
    QByteArray bytes;
    qint64 uniqueRoot = 0; // the page of the unique index on the pupil, which holds it whole

    // Where row `row`'s pupil number lies in its record, right before its group and its name.
    qint64 pupilOfRow(int row) const
    {
        const qsizetype at = bytes.indexOf(pupilMark(row));
        EXPECT_GT(at, 3);
        EXPECT_EQ(bytes.indexOf(pupilMark(row), at + 1), -1);
        return at - 3;
    }
    // Where the entry of row `row` in the unique index holds its pupil number.
    qint64 entryOfRow(int row) const
    {
        const int pupil = FirstPupil + row;
        QByteArray entry;
        entry += char(3);
        entry += char(2);
        entry += char(row < 128 ? 1 : 2);
        entry += char(pupil >> 8);
        entry += char(pupil & 0xff);
        if (row >= 128)
            entry += char(row >> 8);
        entry += char(row & 0xff);
        const qint64 page = (uniqueRoot - 1) * DeepPage;
        const qsizetype at = bytes.indexOf(entry, page);
        EXPECT_GE(at, page);
        EXPECT_LT(at, page + DeepPage);
        return at + 3;
    }
    // Sets the two-byte pupil number at `offset` to `pupil`.
    void setPupil(qint64 offset, int pupil)
    {
        bytes[offset] = char(pupil >> 8);
        bytes[offset + 1] = char(pupil & 0xff);
    }
};

struct ClaimDamage
{
    const char *name;
    bool groupIndex; // the second index, which holds the pupil number too
    void (*apply)(PupilBytes &file);
    std::vector<int> lost; // rows that are not kept, and counted as lost
    // Two rows that claim one pupil number, which nothing in the file tells apart: one is kept,
    // named as not proven, the other counted as lost.
    std::vector<int> undecided;
};

void PrintTo(const ClaimDamage &d, std::ostream *out) { *out << d.name; }

// Each change is one byte: the high byte of a pupil number, or its low one.
const ClaimDamage claimDamages[] = {
    // Row 5 becomes pupil 1261, whose own row 261 the unique index proves.
    {"RowClaimsALaterRowsPupil", false, [](PupilBytes &f) { f.setPupil(f.pupilOfRow(5), FirstPupil + 261); }, {5}, {}},
    {"RowClaimsAnEarlierRowsPupil", false, [](PupilBytes &f) { f.setPupil(f.pupilOfRow(261), FirstPupil + 5); },
     {261}, {}},
    // The unique index's page out of order: nothing tells the two rows of pupil 1261 apart.
    {"RowClaimsALaterRowsPupilBesideAnIndexOutOfOrder", false,
     [](PupilBytes &f) {
         f.setPupil(f.pupilOfRow(5), FirstPupil + 261);
         f.setPupil(f.entryOfRow(100), FirstPupil + 100 + 256);
     },
     {}, {5, 261}},
    // The unique index names row 5 with pupil 1006, in order on its page: one of its two entries
    // of pupil 1006 is damaged, and neither proves anything.
    {"IndexEntryClaimsTheNextRowsPupil", false, [](PupilBytes &f) { f.setPupil(f.entryOfRow(5), FirstPupil + 6); }, {},
     {}},
    // Row 5 and its entry in the unique index changed alike, out of order on the index's page;
    // the index on the group denies it.
    {"RowAndItsEntryChangedAlikeAgainstTheOtherIndex", true,
     [](PupilBytes &f) {
         f.setPupil(f.pupilOfRow(5), FirstPupil + 5 + 512);
         f.setPupil(f.entryOfRow(5), FirstPupil + 5 + 512);
     },
     {5}, {}},
    {"RowAndItsEntryClaimALaterRowsPupilAgainstTheOtherIndex", true,
     [](PupilBytes &f) {
         f.setPupil(f.pupilOfRow(5), FirstPupil + 261);
         f.setPupil(f.entryOfRow(5), FirstPupil + 261);
     },
     {5}, {}},
    // Row 5's group changed: only the index on the group holds it, and denies it; the row's
    // place proves its number, not its group.
    {"GroupOfARowChangedAgainstItsIndexOnly", true,
     [](PupilBytes &f) {
         const qint64 group = f.pupilOfRow(5) + 2;
         ASSERT_EQ(f.bytes.at(group), char(10 + 5 % 5));
         f.bytes[group] = char(10 + 6 % 5);
     },
     {5}, {}},
};

class ClaimedValues : public ::testing::TestWithParam<ClaimDamage>
{};

// Each damage compared row by row with the sound file: a row that the evidence proves is kept as
// written, whatever row claims its unique value; a row shown wrong is counted as lost and stays
// in the damaged copy; where nothing decides between two rows, one is kept and named as not
// proven; and "all saved" is said only where every row is kept as written.
TEST_P(ClaimedValues, KeepTheProvenRowAndCountTheOther)
{
    const ClaimDamage c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    const TTableDef def = pupilsTable(c.groupIndex);
    ASSERT_NO_FATAL_FAILURE(fillPupils(session, dir.path(), def));
    const QString path = dir.filePath(u"pupils.dat"_s);
    const std::map<qint64, Pupil> sound = pupilsInFile(path);
    ASSERT_EQ(sound.size(), size_t(PupilRows));

    PupilBytes file;
    file.uniqueRoot = rootOf(path, u"pupils#"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        file.bytes = f.readAll();
    }
    ASSERT_NO_FATAL_FAILURE(c.apply(file));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file.bytes);
    }
    ASSERT_TRUE(damagedByEngine(path)) << "the engine's own check finds no damage";

    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Pupils"_s, &def);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(integrityOk(path));
    const std::map<qint64, Pupil> kept = pupilsInFile(path);
    qint64 differing = 0;
    for (const auto &[row, pupil] : kept) {
        const auto original = sound.find(row);
        ASSERT_NE(original, sound.end()) << "row " << row << " is no row of the table";
        differing += pupil == original->second ? 0 : 1;
    }
    EXPECT_LE(differing, result.rowsUnproven) << "a row not as written is kept as saved";
    for (const int row : c.lost)
        EXPECT_FALSE(kept.contains(row)) << "row " << row << " is kept with bytes the damage changed";
    if (!c.undecided.empty()) {
        const auto keptOf = std::count_if(c.undecided.begin(), c.undecided.end(), [&](int row) { return kept.contains(row); });
        EXPECT_EQ(keptOf, 1) << "not one row of the pupil number is kept";
        EXPECT_EQ(result.rowsUnproven, 1);
    } else {
        EXPECT_EQ(result.rowsUnproven, 0);
    }
    for (const auto &[row, pupil] : sound) {
        const bool touched = std::find(c.lost.begin(), c.lost.end(), row) != c.lost.end()
                             || std::find(c.undecided.begin(), c.undecided.end(), row) != c.undecided.end();
        if (!touched) {
            ASSERT_TRUE(kept.contains(row)) << "row " << row << " is lost";
            EXPECT_EQ(kept.at(row), pupil) << "row " << row << " is not as written";
        }
    }
    const qint64 lost = qint64(c.lost.size()) + (c.undecided.empty() ? 0 : 1);
    EXPECT_EQ(kept.size(), sound.size() - size_t(lost));
    EXPECT_EQ(result.rowsKept, qint64(kept.size()));
    if (result.rowsLostKnown) {
        EXPECT_EQ(result.rowsLost, lost);
    } else { // a leaf holding a row not kept as proven, in a table without a counter or a whole index
        EXPECT_FALSE(c.undecided.empty());
        EXPECT_LE(result.rowsLost, lost);
        EXPECT_TRUE(result.rowsLostAtMost < 0 || result.rowsLostAtMost >= lost) << result.rowsLostAtMost;
    }
    const bool allSaved = !result.lostRows() && result.rowsUnproven == 0;
    EXPECT_EQ(allSaved, lost == 0) << "lost " << result.rowsLost << ", not proven " << result.rowsUnproven;
}

INSTANTIATE_TEST_SUITE_P(Damages, ClaimedValues, ::testing::ValuesIn(claimDamages), lx::test::RowName());

// --- a definition that differs from the program's -------------------------------------------

// Changes the first page's copy of `text` at `at` to `to`: one byte of the table's definition.
void changeDefinition(const QString &path, const QByteArray &text, qsizetype at, char to)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.read(4096);
    const qsizetype offset = bytes.indexOf(text);
    ASSERT_GE(offset, 0) << text.toStdString();
    ASSERT_EQ(bytes.indexOf(text, offset + 1), -1) << text.toStdString();
    file.seek(offset + at);
    file.write(QByteArray(1, to));
}

struct DefinitionDamage
{
    const char *name;
    void (*apply)(const QString &path);
};

void PrintTo(const DefinitionDamage &d, std::ostream *out) { *out << d.name; }

const DefinitionDamage definitionDamages[] = {
    {"ColumnRenamed", [](const QString &path) { changeDefinition(path, "\"Notes\"", 3, '\xff'); }},
    {"DeclaredLengthChanged", [](const QString &path) { changeDefinition(path, "VARCHAR(40)", 9, '8'); }},
    // A column of text declared as something else: the engine would store numbers in it as numbers.
    {"DeclaredTypeChanged", [](const QString &path) { changeDefinition(path, "VARCHAR(200)", 6, 'S'); }},
    // "INTEGER XOT NULL": the engine takes "XOT" as part of the type, and NULL as no constraint.
    {"NotNullDropped", [](const QString &path) { changeDefinition(path, "\"Grp\" INTEGER NOT NULL", 14, 'X'); }},
    {"DefaultChanged", [](const QString &path) { changeDefinition(path, "\"Level\" SMALLINT NOT NULL DEFAULT 3", 34, '7'); }},
};

class DifferentDefinition : public ::testing::TestWithParam<DefinitionDamage>
{};

// The engine's own check passes a table whose definition on the file's first page differs from the
// program's, while the programs cannot use it as they made it: the repair rebuilds it on the
// program's definition with every row kept as written, says it was damaged and that every row was
// saved, and a second repair finds it sound.
TEST_P(DifferentDefinition, IsRebuiltOnTheProgramsDefinitionWithEveryRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSession session(u"repair"_s);
    const TTableDef def = pupilsTable(true);
    ASSERT_NO_FATAL_FAILURE(fillPupils(session, dir.path(), def));
    const QString path = dir.filePath(u"pupils.dat"_s);
    const std::map<qint64, Pupil> sound = pupilsInFile(path);
    ASSERT_EQ(sound.size(), size_t(PupilRows));
    const auto definitionOf = [](const QString &file) {
        QStringList lines;
        onFile(file, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(u"SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('pupils')"_s);
            while (q.next())
                lines << u"%1 %2 %3 %4 %5"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                  q.value(3).toString(), q.value(4).toString());
            q.exec(u"SELECT name, \"unique\" FROM pragma_index_list('pupils') ORDER BY name"_s);
            while (q.next())
                lines << q.value(0).toString() + u' ' + q.value(1).toString();
        });
        return lines;
    };
    const QStringList made = definitionOf(path);
    ASSERT_NO_FATAL_FAILURE(GetParam().apply(path));
    ASSERT_TRUE(integrityOk(path)) << "the engine's own check sees the damage";
    ASSERT_NE(definitionOf(path), made);

    const TRepairResult result = RepairTable(session.Database(u"Test"_s), u"Pupils"_s, &def);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(integrityOk(path));
    EXPECT_EQ(definitionOf(path), made);
    EXPECT_EQ(pupilsInFile(path), sound);
    EXPECT_EQ(result.rowsKept, PupilRows);
    EXPECT_EQ(result.rowsLost, 0);
    EXPECT_TRUE(result.rowsLostKnown);
    EXPECT_EQ(result.rowsUnproven, 0);
    EXPECT_FALSE(result.backupFile.isEmpty());
    EXPECT_FALSE(RepairTable(session.Database(u"Test"_s), u"Pupils"_s, &def).damaged);
}

INSTANTIATE_TEST_SUITE_P(Damages, DifferentDefinition, ::testing::ValuesIn(definitionDamages), lx::test::RowName());

} // namespace
