/*
 * Copies an old version's groups and pupils into the central register and, when the current
 * version's settings table exists, gives each pupil a settings row derived from his old exercise.
 * The old tables are opened read-only through an alias whose directory is set just before opening
 * them. One block of numbers is drawn from the register's counter to supply the new OrderNo and
 * PupilNo values. All writes happen inside Transactions that span the central database and, when
 * levels are carried, the settings database; they are committed together at the end. Afterwards
 * the counter is moved past the highest group key taken over. The folder checks and SplitPupilName
 * work only on paths and strings.
 */
#include "utilities/manager/takeover.h"

#include "foundation/central/centralregister.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace Zandor {

namespace {

// Both aliases get their directory in TakeOverOldVersion before any table under them is opened.
const QString OldAlias = u"TorminaOud"_s;
const QString TorminaAlias = u"Tormina"_s;

// Returns the table already open. An empty order keeps the table's default order; a table that
// needs a named index, such as newExer, is opened by hand instead.
std::unique_ptr<TTable> openTable(lx::db::TSession &session, const QString &alias, const QString &name,
                                  const QString &order = {}, bool readOnly = false)
{
    auto t = std::make_unique<TTable>(alias, name);
    t->SetSession(session);
    t->SetReadOnly(readOnly);
    if (!order.isEmpty())
        t->SetIndexFieldNames(order);
    t->Open();
    t->DisableControls();
    return t;
}

// Rolls back what was not committed, in every database begun; a rollback that fails (the server
// dropped the transaction with the connection) does not end the program from a destructor.
class Transactions
{
public:
    // Each transaction covers the listed tables of one database. They are kept in start order, so
    // the central one commits before the settings one.
    void start(lx::db::TDatabase &db, const QStringList &tables)
    {
        m_open.push_back(std::make_unique<lx::db::TTransaction>(db, tables));
    }
    // Each transaction is removed as soon as it has committed. If a Commit throws, that
    // transaction and every later one stay in m_open.
    void commit()
    {
        while (!m_open.empty()) {
            m_open.front()->Commit();
            m_open.erase(m_open.begin());
        }
    }

private:
    std::vector<std::unique_ptr<lx::db::TTransaction>> m_open;
};

// Follows a chain of lookups: the old pupil's ExerciseNo gives the old exercise, its Page is
// searched in the ByPage index of the new exercises, and only the pupil's ExerciseMapNo is visible
// there. The new row starts in "Oefenen" status at the exercise found.
void carryLevel(TTable &oldPupil, TTable &oldExer, TTable &newExer, TTable &settings, int pupilNo)
{
    oldExer.FindKey({oldPupil.FieldByName(u"ExerciseNo"_s).AsInteger()}); // not found: stays where it was
    // The filter is replaced for each pupil, so every search sees only the exercises of that
    // pupil's map.
    newExer.SetFilter(u"ExerciseMapNo = %1"_s.arg(oldPupil.FieldByName(u"ExerciseMapNo"_s).AsInteger()));
    newExer.SetFiltered(true);
    newExer.FindNearest({oldExer.FieldByName(u"Page"_s).AsInteger()});
    settings.Append();
    settings.FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
    settings.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(newExer.FieldByName(u"ExerciseMapNo"_s).AsInteger());
    settings.FieldByName(u"ExerciseNo"_s).SetAsInteger(newExer.FieldByName(u"ExerciseNo"_s).AsInteger());
    settings.FieldByName(u"Status"_s).SetAsString(u"Oefenen"_s);
    // A pupil who was set back resumes at the exercise recorded before that step, and the flag is
    // cleared in the new row.
    if (oldPupil.FieldByName(u"TerugGezet"_s).AsInteger() > 0) {
        settings.FieldByName(u"ExerciseNo"_s).SetAsInteger(oldPupil.FieldByName(u"TerugGezet1VanExerciseNo"_s).AsInteger());
        settings.FieldByName(u"TerugGezet"_s).SetAsInteger(0);
    }
    // Checked last, so for a pupil in "Herhalen" the original map and exercise override both the
    // page search and the set-back exercise.
    if (oldPupil.FieldByName(u"Status"_s).AsString() == u"Herhalen"_s) {
        settings.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(oldPupil.FieldByName(u"OrgExerciseMapNo"_s).AsInteger());
        settings.FieldByName(u"ExerciseNo"_s).SetAsInteger(oldPupil.FieldByName(u"OrgExerciseNo"_s).AsInteger());
    }
    settings.Post();
}

} // namespace

// Example: "C:/Old/Data/" is cleaned to "C:/Old/Data", whose last part matches "data" regardless
// of case, so the result is "C:/Old".
QString OldVersionFolder(const QString &chosen)
{
    QString folder = QDir::cleanPath(chosen);
    if (QFileInfo(folder).fileName().compare(u"data"_s, Qt::CaseInsensitive) == 0)
        folder = QFileInfo(folder).path();
    return folder;
}

bool OldVersionFound(const QString &oldFolder)
{
    // Only these two files are required; the exer table needed for levels is not checked here.
    return QFileInfo(oldFolder + u"/data/pupils.dat"_s).isFile() && QFileInfo(oldFolder + u"/data/pmaps.dat"_s).isFile();
}

// Splits at the first blank and at the last blank of the rest, which is cut to 255 characters. For
// "Jan van der Berg": blank is 3, rest is "van der Berg", last is 7, LastName is "Berg", and "van
// der " is trimmed to InBetween. A name without a blank becomes a trimmed FirstName only. In "Jan
// Smit" the particle is just a blank, so InBetween stays empty.
TSplitName SplitPupilName(const QString &name)
{
    TSplitName split;
    const qsizetype blank = name.indexOf(u' ');
    if (blank < 0) {
        split.FirstName = name.trimmed();
        return split;
    }
    split.FirstName = name.left(blank);
    const QString rest = name.mid(blank + 1, 255);
    const qsizetype last = rest.lastIndexOf(u' ');
    if (last < 0) {
        if (!rest.trimmed().isEmpty())
            split.LastName = rest;
        return split;
    }
    split.LastName = rest.mid(last + 1);
    const QString particle = rest.left(last + 1).trimmed();
    if (!particle.isEmpty())
        split.InBetween = particle;
    return split;
}

TTakeOverResult TakeOverOldVersion(lx::db::TSession &session, const QString &oldFolder, const QString &torminaData,
                                   const std::function<void(int, int)> &progress)
{
    session.Database(OldAlias).SetDirectory(oldFolder + u"/data"_s);
    TTakeOverResult result;
    // Whether levels are carried depends only on psettings.dat being present.
    result.LevelsCarried = QFileInfo(torminaData + u"/psettings.dat"_s).isFile();
    if (result.LevelsCarried)
        session.Database(TorminaAlias).SetDirectory(torminaData);

    auto oldGroups = openTable(session, OldAlias, u"pmaps.dat"_s, {}, true);
    auto oldPupils = openTable(session, OldAlias, u"pupils.dat"_s, {}, true);
    auto pmaps = openTable(session, Aliases::Central, u"pmaps"_s);
    auto pupils = openTable(session, Aliases::Central, u"pupils"_s);
    std::unique_ptr<TTable> oldExer, newExer, settings;
    if (result.LevelsCarried) {
        // Old exercises are keyed by ExerciseNo for FindKey; the new ones are opened by hand with
        // index ByPage so FindNearest searches on Page.
        oldExer = openTable(session, OldAlias, u"exer"_s, u"ExerciseNo"_s, true);
        newExer = std::make_unique<TTable>(TorminaAlias, u"exer"_s);
        newExer->SetSession(session);
        newExer->SetReadOnly(true);
        newExer->SetIndexName(u"ByPage"_s);
        newExer->Open();
        settings = openTable(session, TorminaAlias, u"psettings.dat"_s);
    }
    const int groupCount = oldGroups->RecordCount();
    const int pupilCount = oldPupils->RecordCount();
    // One draw covers every row. With 3 groups and 60 pupils, 63 numbers are drawn: the groups use
    // the first 3 as OrderNo and the pupils the next 60 as PupilNo.
    int next = GetNextCentralNos(session, groupCount + pupilCount);
    int highestGroupKey = 0;

    Transactions transactions;
    transactions.start(session.Database(Aliases::Central), {u"pmaps"_s, u"pupils"_s});
    if (settings)
        transactions.start(session.Database(TorminaAlias), {u"psettings.dat"_s});
    int done = 0;
    for (oldGroups->First(); !oldGroups->Eof(); oldGroups->Next()) {
        // Each group keeps its old key, so the pupils' PupilMapNo still points at it; the highest
        // key is tracked for the counter at the end.
        const int key = oldGroups->FieldByName(u"PupilMapNo"_s).AsInteger();
        highestGroupKey = std::max(highestGroupKey, key);
        pmaps->Append();
        pmaps->FieldByName(u"OrderNo"_s).SetAsInteger(next++);
        pmaps->FieldByName(u"PupilMapNo"_s).SetAsInteger(key);
        pmaps->FieldByName(u"Name"_s).SetAsString(oldGroups->FieldByName(u"Name"_s).AsString());
        pmaps->FieldByName(u"EMailAddress"_s).SetAsString(oldGroups->FieldByName(u"EmailAddress"_s).AsString());
        pmaps->FieldByName(u"Frequency"_s).SetAsInteger(oldGroups->FieldByName(u"Frequency"_s).AsInteger());
        pmaps->FieldByName(u"Period"_s).SetAsInteger(oldGroups->FieldByName(u"Period"_s).AsInteger());
        const lx::db::TField &lastSent = oldGroups->FieldByName(u"LastSent"_s);
        // A null LastSent leaves LastSentTM unset.
        if (!lastSent.IsNull())
            pmaps->FieldByName(u"LastSentTM"_s).SetAsDate(lastSent.AsDate());
        pmaps->Post();
        ++result.Groups;
        if (progress)
            progress(++done, groupCount);
    }
    done = 0;
    for (oldPupils->First(); !oldPupils->Eof(); oldPupils->Next()) {
        const int pupilNo = next++;
        const TSplitName name = SplitPupilName(oldPupils->FieldByName(u"Name"_s).AsString());
        pupils->Append();
        pupils->FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
        pupils->FieldByName(u"PupilMapNo"_s).SetAsInteger(oldPupils->FieldByName(u"PupilMapNo"_s).AsInteger());
        pupils->FieldByName(u"FirstName"_s).SetAsString(name.FirstName);
        pupils->FieldByName(u"InBetween"_s).SetAsString(name.InBetween);
        pupils->FieldByName(u"LastName"_s).SetAsString(name.LastName);
        // The settings row is posted before the pupil row, and both are inside the open
        // transactions.
        if (settings)
            carryLevel(*oldPupils, *oldExer, *newExer, *settings, pupilNo);
        pupils->Post();
        ++result.Pupils;
        // done was reset, so the pupils are reported from 1 to pupilCount.
        if (progress)
            progress(++done, pupilCount);
    }
    transactions.commit();
    // Groups made later draw keys above every key taken over.
    const int drawn = GetNextCentralNo(session);
    if (drawn <= highestGroupKey)
        GetNextCentralNos(session, highestGroupKey - drawn);
    return result;
}

} // namespace Zandor
