/*
 * Adds the demo school's stored syllable splits in deliveries. DemoSplits reads the resource
 * through DeliveryLines, tagging each row with its delivery. AddDemoSplits asks DeliveryGot which
 * delivery the school in productDir already has, and stops when it gets no answer. It then adds
 * only newer rows whose word the table lacks, and hands the highest delivery in the file to
 * NoteDelivery. On a server school, a row found with the same split in the product database's
 * SYLLABLE is moved to the table the programs read.
 */
#include "tools/lxinstall/demosplits.h"
#include "tools/lxinstall/demodeliveries.h"

#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

namespace {

// The lx.ini key under which DeliveryGot and NoteDelivery keep the last delivery.
const QString kKey = u"splits"_s;
// Every demo school made before lx.ini kept its delivery got the first one.
constexpr int kFirstDelivery = 1;

// The table the programs of the installation read.
std::unique_ptr<lx::db::TTable> OpenSplitTable(lx::db::TSession &session, const TSyllableTablePlace &place)
{
    // The alias's database is pointed at the remote database or at the folder of the local file
    // before the table is opened on it.
    lx::db::TDatabase &db = session.Database(TSyllables::TableAlias());
    if (place.remote)
        db.SetRemoteDatabase(place.remoteDatabase);
    else
        db.SetDirectory(QFileInfo(place.file).absolutePath());
    auto table = std::make_unique<lx::db::TTable>(TSyllables::TableAlias(), TSyllables::TableFileName());
    table->SetSession(session);
    table->Open();
    return table;
}

// A server school made before the splits went where its programs look has them in the product's
// database, where no program reads them: they are moved.
std::unique_ptr<lx::db::TTable> OpenMisplacedSplits(lx::db::TSession &session, const TSyllableTablePlace &place)
{
    // Returns null unless the place is remote, is not the product's, and the product database has
    // a SYLLABLE table. The caller checks for null before each use.
    if (!place.remote || place.product || !session.Database(Aliases::Product).TableExists(u"SYLLABLE"_s))
        return nullptr;
    auto table = std::make_unique<lx::db::TTable>(Aliases::Product, u"SYLLABLE"_s);
    table->SetSession(session);
    table->Open();
    return table;
}

} // namespace

QList<TDemoSplit> DemoSplits()
{
    QList<TDemoSplit> rows;
    for (const TDeliveryLine &line : DeliveryLines(u":/demo/language/syllables.txt"_s)) {
        // Lines without '=' give no row. Only the first '=' splits, so "regenboog=re-gen-boog"
        // gives the word "regenboog" and the split "re-gen-boog".
        if (line.text.contains(u'='))
            rows.append({line.delivery, line.text.section(u'=', 0, 0), line.text.section(u'=', 1)});
    }
    return rows;
}

QHash<QString, QString> DemoSplitTable()
{
    QHash<QString, QString> table;
    // When a word appears twice, the later row overwrites the earlier one in the hash.
    for (const TDemoSplit &row : DemoSplits())
        table.insert(row.word, row.split);
    return table;
}

void AddDemoSplits(lx::db::TSession &session, const QString &productDir, bool newSchool, QStringList &report)
{
    lx::IniFile ini(productDir + u"/lx.ini"_s);
    // A new school starts from delivery 0 and gets every row. An older school without a note
    // counts as having delivery 1.
    const std::optional<int> delivered = DeliveryGot(ini, kKey, newSchool ? 0 : kFirstDelivery, report);
    if (!delivered)
        return;
    const QList<TDemoSplit> rows = DemoSplits();
    const int got = *delivered;
    int latest = got;
    QStringList added;
    const TSyllableTablePlace place = SyllableTablePlace(productDir);
    const std::unique_ptr<lx::db::TTable> table = OpenSplitTable(session, place);
    const std::unique_ptr<lx::db::TTable> misplaced = OpenMisplacedSplits(session, place);
    for (const TDemoSplit &row : rows) {
        // latest is taken over all rows, skipped ones included. With got 1 and rows in deliveries
        // 1 to 3, it ends at 3, and only rows of deliveries 2 and 3 are added.
        latest = std::max(latest, row.delivery);
        if (table->Locate(u"TextStr"_s, row.word))
            continue;
        const bool moved = misplaced && misplaced->Locate(u"TextStr"_s, row.word)
                           && misplaced->FieldByName(u"InSyllables"_s).AsString() == row.split;
        // Rows of deliveries the school already got are skipped, so a row the school removed is
        // not brought back. A moved row is added whatever its delivery.
        if (row.delivery <= got && !moved)
            continue;
        table->Append();
        table->FieldByName(u"TextStr"_s).SetAsString(row.word);
        table->FieldByName(u"InSyllables"_s).SetAsString(row.split);
        table->Post();
        // The misplaced row is deleted only after its copy is posted, so a failed Post leaves it
        // in place.
        if (moved)
            misplaced->Delete();
        added.append(row.split);
    }
    table->Close();
    if (!added.isEmpty())
        report.append(u"Lettergreepverdelingen opgeslagen: %1."_s.arg(added.join(u", "_s)));
    NoteDelivery(ini, kKey, got, latest, report);
}

} // namespace lx::install
