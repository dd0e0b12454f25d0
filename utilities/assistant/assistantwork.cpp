#include "utilities/assistant/assistantwork.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/syllables.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/text/inifile.h"
#include "platform/ui/application.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Assistant {
namespace {

// Every table file starts with a header this long: a shorter file holds no table.
constexpr qint64 TableHeaderSize = 100;

// A trim commits at least this often, so that the launchers' new results are held up only briefly.
constexpr qint64 CommitEveryMs = 500;

bool isLockTable(const QString &name)
{
    return name.compare(u"gp.dat"_s, Qt::CaseInsensitive) == 0 || name.compare(u"gp"_s, Qt::CaseInsensitive) == 0;
}

// The repair keeps a damaged file under a name of its own, apart from the backups every run
// deletes: it may be the only copy of rows the repair could not read.
QString keepDamagedCopy(const QString &backupFile)
{
    return !backupFile.isEmpty() && QFile::exists(backupFile) ? backupFile : QString();
}

// The engine's backup files ("*.?up", "*.?bk"), but never a damaged file kept for its rows.
void deleteBackups(const QString &dataDir, const QList<TLostRows> &lost)
{
    QStringList spared;
    for (const TLostRows &table : lost)
        spared << QFileInfo(table.damagedCopy).fileName();
    const QDir dir(dataDir);
    for (const QString &name : dir.entryList({u"*.?up"_s, u"*.?bk"_s}, QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(u'.') && !spared.contains(name))
            QFile::remove(dir.filePath(name));
    }
}

} // namespace

int ParseMaxResults(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // A negative count would ask to delete more rows than a pupil has.
    if (!ok || n < 0)
        throw lx::ui::UserError(u"'%1' is geen geldig aantal beurten: vul een heel getal van 0 of meer in."_s.arg(text));
    return n;
}

bool IsDatFile(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower() == u"dat"_s;
}

qint64 TurnsToTrim(lx::db::TSession &session, int keep)
{
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(session);
    pupils.SetReadOnly(true);
    pupils.Open();
    qint64 turns = 0;
    for (pupils.First(); !pupils.Eof(); pupils.Next())
        turns += lx::db::RowsBeyondLast(product, u"Results"_s, u"PupilNo"_s, pupils.FieldByName(u"PupilNo"_s).AsInteger(),
                                        u"ResultNo"_s, keep);
    return turns;
}

QString TrimQuestion(int keep, qint64 turns)
{
    if (turns <= 0)
        return {};
    const QString what = keep == 0 ? u"Alle resultaten van alle leerlingen worden verwijderd."_s
                         : turns == 1
                             ? u"Er wordt 1 beurt verwijderd: van iedere leerling blijven de laatste %1 beurten bewaard."_s.arg(keep)
                             : u"Er worden %1 beurten verwijderd: van iedere leerling blijven de laatste %2 beurten bewaard."_s
                                   .arg(turns)
                                   .arg(keep);
    return what + u"\nWilt u doorgaan?"_s;
}

void TrimResults(lx::db::TSession &session, int keep, const TProgress &progress)
{
    progress.status(u"Ik bekijk de resultaten"_s);
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    lx::db::TTable settings(Aliases::Product, u"PSettings"_s);
    lx::db::TTable results(Aliases::Product, u"Results"_s); // held open (shared) while rows go
    for (lx::db::TTable *t : {&pupils, &settings, &results})
        t->SetSession(session);
    pupils.SetReadOnly(true);
    settings.SetMasterSource(&pupils);
    settings.SetMasterFields(u"PupilNo"_s);
    pupils.Open();
    settings.Open();
    results.Open();
    progress.start(pupils.RecordCount());
    const QStringList changed{u"Results"_s, u"PSettings"_s};
    // An error rolls back the slice since the last commit.
    std::optional<lx::db::TTransaction> transaction(std::in_place, product, changed);
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    for (pupils.First(); !pupils.Eof(); pupils.Next()) {
        if (!settings.IsEmpty()) {
            settings.Edit();
            settings.FieldByName(u"PersonalWords"_s).Clear();
            settings.Post();
        }
        progress.processMessages();
        // The newest turns are those with the highest ResultNo.
        lx::db::KeepLastRows(product, u"Results"_s, u"PupilNo"_s, pupils.FieldByName(u"PupilNo"_s).AsInteger(),
                             u"ResultNo"_s, keep);
        progress.step();
        if (sinceCommit.elapsed() >= CommitEveryMs) {
            transaction->Commit();
            transaction.emplace(product, changed);
            sinceCommit.restart();
        }
    }
    transaction->Commit();
}

QStringList TablesToTreat(lx::db::TSession &session, const QString &mainDir)
{
    QStringList names;
    if (session.SessionType() == lx::db::TSessionType::Remote) {
        names = session.Database(Aliases::Product).TableNames();
    } else {
        QStringList files;
        XDos::FindFiles(mainDir + u"/data"_s, files, false,
                        [](const QFileInfo &entry, bool, bool &) { return entry.isFile() && IsDatFile(entry.fileName()); });
        // The engine's table files are named in lower case; on a file system that tells case
        // apart, "EXER.DAT" is not the file of table "exer", and is left alone.
        for (const QString &file : std::as_const(files)) {
            const QString name = QFileInfo(file).fileName();
            if (name == name.toLower())
                names << name;
        }
    }
    names.removeIf(isLockTable);
    return names;
}

namespace {

// Runs `work`, then deletes the backup files of the local data folder, also when the work
// stops halfway, sparing the damaged files kept for their rows.
template <class Work>
void thenDeleteBackups(lx::db::TSession &session, const QString &mainDir, QList<TLostRows> &lost, Work work)
{
    const auto deleteThem = [&] {
        if (session.SessionType() == lx::db::TSessionType::Local)
            deleteBackups(mainDir + u"/data"_s, lost);
    };
    try {
        work();
    } catch (...) {
        deleteThem();
        throw;
    }
    deleteThem();
}

// The local data folder, where the tables are files; empty on the server.
QString localDataDir(lx::db::TSession &session, const QString &mainDir)
{
    return session.SessionType() == lx::db::TSessionType::Local ? mainDir + u"/data"_s : QString();
}

// Where a repair keeps what it found: beside the damaged copy, as the copy's name with ".txt".
const QString FindingsSection = u"Herstel"_s;

QString findingsOf(const QString &damagedCopy)
{
    return damagedCopy + u".txt"_s;
}

TLostRows lostRowsOf(const QString &table, const lx::db::TRepairResult &repair)
{
    TLostRows found{table, repair.rowsLost, repair.rowsLostKnown, keepDamagedCopy(repair.backupFile), true,
                    repair.rowsLostAtMost};
    found.rowsUnproven = repair.rowsUnproven;
    return found;
}

// Writes what the repair of `table` found beside its damaged copy, before the repaired table
// takes its place; throws, and the table stays as it was, when that cannot be kept.
QString keepFindings(const QString &table, const lx::db::TRepairResult &repair)
{
    TLostRows found = lostRowsOf(table, repair);
    found.damagedCopy = repair.backupFile;
    lx::IniFile findings;
    findings.writeString(FindingsSection, u"Tabel"_s, table);
    findings.writeString(FindingsSection, u"Datum"_s, QDateTime::currentDateTime().toString(u"d-M-yyyy H:mm"_s));
    findings.writeString(FindingsSection, u"Melding"_s, LostRowsReport({found}));
    findings.writeString(FindingsSection, u"Verloren"_s, QString::number(found.rows));
    findings.writeBool(FindingsSection, u"AantalBekend"_s, found.rowsKnown);
    findings.writeString(FindingsSection, u"Hoogstens"_s, QString::number(found.rowsAtMost));
    findings.writeString(FindingsSection, u"NietNagegaan"_s, QString::number(found.rowsUnproven));
    findings.writeString(FindingsSection, u"Hersteld"_s, QString::fromLatin1(repair.repairedDigest));
    findings.writeBool(FindingsSection, u"Gemeld"_s, false);
    QString error;
    const QString path = findingsOf(repair.backupFile);
    if (!findings.saveAs(path, &error))
        throw lx::ui::UserError(u"De tabel \"%1\" is beschadigd, maar wat de assistent vond kan niet worden bewaard: %2 "
                                u"De tabel is ongewijzigd gelaten."_s.arg(table, error));
    return path;
}

// The repaired table has taken its place: from now on the table may change (its compaction, new
// turns), and no longer tells by itself that it did. One that cannot be marked is still told by
// the table until then.
void markTookEffect(const QString &findingsFile)
{
    if (findingsFile.isEmpty())
        return;
    lx::IniFile findings(findingsFile);
    findings.writeBool(FindingsSection, u"Voltooid"_s, true);
    findings.save();
}

// Repairs one table; false when it is too damaged to be repaired, or its file holds no table,
// and it was left as it is.
bool repairTable(lx::db::TDatabase &product, const QString &table, const QString &dataDir, QList<TLostRows> &lost,
                 lx::db::TTableHold *held = nullptr)
{
    try {
        QString findings;
        lx::db::TKeepFindings keep;
        if (!dataDir.isEmpty())
            keep = [&](const lx::db::TRepairResult &repair) { return findings = keepFindings(table, repair); };
        // Built on the program's own definition of the table: a damaged structure loses no index.
        const lx::db::TTableDef *definition = lx::schema::FindTable(lx::schema::DatabaseKind::Product, table);
        const lx::db::TRepairResult repair =
            held ? held->Repair(definition, keep) : lx::db::RepairTable(product, table, definition, keep);
        if (repair.damaged) {
            lost << lostRowsOf(table, repair);
            lost.last().findings = findings;
            markTookEffect(findings);
        }
        return true;
    } catch (const lx::db::EDBEngineError &e) {
        if (e.ErrorCode() != lx::db::ErrorCodes::TableCorrupt)
            throw;
        TLostRows beyondRepair{table, 0, false, QString()};
        beyondRepair.repaired = false;
        if (!dataDir.isEmpty())
            beyondRepair.fileSize = QFileInfo(dataDir + u'/' + table).size();
        lost << beyondRepair;
        return false;
    }
}

} // namespace

void RepairTablesToTrim(lx::db::TSession &session, const QString &mainDir, const TProgress &progress,
                        QList<TLostRows> &lost)
{
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    const QStringList trimmed{u"results"_s, u"psettings"_s};
    thenDeleteBackups(session, mainDir, lost, [&] {
        for (const QString &table : TablesToTreat(session, mainDir)) {
            if (!trimmed.contains(lx::db::baseTableName(table)))
                continue;
            progress.processMessages();
            progress.status(u"Ik controleer de tabel \"%1\""_s.arg(table));
            try {
                if (repairTable(product, table, localDataDir(session, mainDir), lost))
                    continue;
            } catch (const lx::db::EDBEngineError &e) {
                // A launcher has the table open: it cannot be repaired now, and the trim works
                // beside the launchers as it always did.
                if (e.ErrorCode() != lx::db::ErrorCodes::TableInUse)
                    throw;
                continue;
            }
            lost.removeLast(); // told by the refusal itself
            throw lx::ui::UserError(u"De tabel \"%1\" is zo beschadigd dat ze niet kan worden hersteld; ze is ongewijzigd "
                                    u"gelaten en er zijn geen beurten verwijderd. Laat deze tabel terugzetten uit een "
                                    u"reservekopie (vraag dit aan wie uw computers beheert)."_s
                                        .arg(table));
        }
    });
}

void RepairLockTable(lx::db::TSession &session, const QString &mainDir, lx::db::TTableHold &hold,
                     const TProgress &progress, QList<TLostRows> &lost)
{
    const QString table = session.SessionType() == lx::db::TSessionType::Local ? u"gp.dat"_s : u"gp"_s;
    progress.processMessages();
    progress.status(u"Ik controleer de tabel \"%1\""_s.arg(table));
    // Beyond repair it is named with the others; the work needs only its lock.
    repairTable(session.Database(Aliases::Product), table, localDataDir(session, mainDir), lost, &hold);
}

void ReadSyllables(lx::db::TSession &session, const QString &mainDir, QList<TLostRows> &lost)
{
    const TSyllableTablePlace place = SyllableTablePlace(mainDir);
    const QString name = place.remote ? u"syllable.dat"_s : QDir::toNativeSeparators(place.file);
    const bool named = std::any_of(lost.cbegin(), lost.cend(), [&](const TLostRows &table) {
        return !table.repaired && place.product && table.table.compare(u"syllable.dat"_s, Qt::CaseInsensitive) == 0;
    });
    if (named)
        return;
    try {
        SetUpSyllables(mainDir, session);
        Syllables().Close();
    } catch (const lx::db::EDBEngineError &e) {
        // The server away, or the table in use, is no damage; the run's own error tells it.
        if (e.ErrorCode() == lx::db::ErrorCodes::ServerUnreachable || e.ErrorCode() == lx::db::ErrorCodes::LogOnRefused)
            throw;
        TLostRows unreadable{name, 0, false, QString()};
        unreadable.repaired = false;
        unreadable.stillUnreadable = true;
        lost << unreadable;
    }
}

void RepairAndOptimizeTables(lx::db::TSession &session, const QString &mainDir, const TProgress &progress,
                             QList<TLostRows> &lost)
{
    progress.status(u"Ik optimaliseer de tabellen"_s);
    const QStringList tables = TablesToTreat(session, mainDir);
    progress.start(int(tables.size()));
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    thenDeleteBackups(session, mainDir, lost, [&] {
        for (const QString &table : tables) {
            progress.processMessages();
            progress.status(u"Ik optimaliseer de tabel \"%1\""_s.arg(table));
            // A table too damaged to be repaired cannot be compacted either; the others still are.
            if (repairTable(product, table, localDataDir(session, mainDir), lost)) {
                progress.status(u"Ik optimaliseer de tabel \"%1\""_s.arg(table));
                lx::db::OptimizeTable(product, table);
            }
            progress.step();
        }
    });
}

void EarlierFindings(lx::db::TSession &session, const QString &mainDir, QList<TLostRows> &lost)
{
    const QString dataDir = localDataDir(session, mainDir);
    if (dataDir.isEmpty())
        return;
    const QDir data(dataDir);
    // "<base>-<date>-<time>[-<n>].beschadigd", as the repair names them.
    static const QRegularExpression copyName(u"^(.+)-\\d{8}-\\d{6}(-\\d+)?\\.beschadigd$"_s);
    const auto fileId = [](const QString &path, struct stat &st) {
        return ::stat(QFile::encodeName(path).constData(), &st) == 0;
    };
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    for (const QString &name : data.entryList({u"*.beschadigd"_s}, QDir::Files)) {
        const QRegularExpressionMatch match = copyName.match(name);
        if (!match.hasMatch())
            continue;
        const QString table = match.captured(1) + u".dat"_s;
        struct stat copy = {};
        struct stat file = {};
        const bool secondName = fileId(data.filePath(name), copy) && fileId(data.filePath(table), file)
                                && copy.st_dev == file.st_dev && copy.st_ino == file.st_ino;
        // A copy made by a run cut off before it kept what it found, of a table still as it was.
        const bool sameAsTable = !secondName && !QFileInfo::exists(findingsOf(data.filePath(name)))
                                 && lx::db::TableHolds(product, table, data.filePath(name));
        if (secondName || sameAsTable) {
            QFile::remove(data.filePath(name));
            QFile::remove(findingsOf(data.filePath(name)));
        }
    }
    for (const QString &name : data.entryList({u"*.beschadigd.txt"_s}, QDir::Files)) {
        const QString path = data.filePath(name);
        const lx::IniFile findings(path);
        if (findings.readBool(FindingsSection, u"Gemeld"_s, false))
            continue;
        const QString copy = path.chopped(4);
        TLostRows found;
        found.table = findings.readString(FindingsSection, u"Tabel"_s);
        if (found.table.isEmpty())
            found.table = copyName.match(QFileInfo(copy).fileName()).captured(1) + u".dat"_s;
        found.damagedCopy = QFileInfo::exists(copy) ? copy : QString();
        found.findings = path;
        found.foundAt = findings.readString(FindingsSection, u"Datum"_s, u"een eerdere dag"_s);
        // Findings are kept before the repaired table takes its place: the table tells whether it did.
        const QByteArray repaired = findings.readString(FindingsSection, u"Hersteld"_s).toLatin1();
        const lx::db::TEarlierRepair outcome =
            repaired.isEmpty() || findings.readBool(FindingsSection, u"Voltooid"_s, false)
                ? lx::db::TEarlierRepair::TookEffect
                : lx::db::EarlierRepair(product, found.table, found.damagedCopy, repaired);
        if (outcome == lx::db::TEarlierRepair::NeverBegan) {
            // The copy holds what the table still holds, and this run repairs it anew. Another
            // account's files that the sticky bit keeps are marked told instead.
            QFile::remove(copy);
            if (!QFile::remove(path)) {
                lx::IniFile told(path);
                told.writeBool(FindingsSection, u"Gemeld"_s, true);
                told.save();
            }
            continue;
        }
        if (outcome == lx::db::TEarlierRepair::Unknown) {
            found.cutOff = true;
            lost << found;
            continue;
        }
        bool counted = false;
        found.rows = findings.readString(FindingsSection, u"Verloren"_s).toLongLong(&counted);
        // Findings that cannot be read say only that rows may have gone.
        found.rowsKnown = counted && findings.readBool(FindingsSection, u"AantalBekend"_s, false);
        bool bounded = false;
        found.rowsAtMost = findings.readString(FindingsSection, u"Hoogstens"_s).toLongLong(&bounded);
        if (!bounded)
            found.rowsAtMost = -1;
        found.rowsUnproven = findings.readString(FindingsSection, u"NietNagegaan"_s).toLongLong();
        lost << found;
    }
}

void MarkTold(const QList<TLostRows> &lost)
{
    for (const TLostRows &table : lost) {
        if (table.findings.isEmpty())
            continue;
        lx::IniFile findings(table.findings);
        findings.writeBool(FindingsSection, u"Gemeld"_s, true);
        findings.save(); // one that cannot be marked is told again next time
    }
}

bool AnyRowsLost(const QList<TLostRows> &lost)
{
    return std::any_of(lost.cbegin(), lost.cend(), [](const TLostRows &table) { return table.lostRows(); });
}

QString LostRowsReport(const QList<TLostRows> &lost)
{
    QStringList lines;
    const QString putBack = u"Laat deze tabel terugzetten uit een reservekopie (vraag dit aan wie uw computers beheert)."_s;
    for (const TLostRows &table : lost) {
        if (table.stillUnreadable) {
            lines << u"De tabel \"%1\" kan ook na het herstel niet worden gelezen; de programma's van Lexvane kunnen zo "
                     u"niet starten. "_s.arg(table.table)
                         + putBack;
            continue;
        }
        if (!table.repaired && table.fileSize >= 0 && table.fileSize < TableHeaderSize) {
            lines << u"De tabel \"%1\" is verloren: het bestand is %2 (%3 bytes) en bevat geen tabel meer. Het is "
                     u"ongewijzigd gelaten. "_s
                             .arg(table.table, table.fileSize == 0 ? u"leeg"_s : u"korter dan de kop van een tabel"_s)
                             .arg(table.fileSize)
                         + putBack;
            continue;
        }
        if (!table.repaired) {
            lines << u"De tabel \"%1\" is zo beschadigd dat ze niet kan worden hersteld; ze is ongewijzigd gelaten. "_s.arg(
                         table.table)
                         + putBack;
            continue;
        }
        if (table.cutOff) {
            QString line = u"Op %1 werd de assistent onderbroken terwijl hij de tabel \"%2\" herstelde; of het herstel "
                           u"toen is voltooid, kan niet meer worden nagegaan."_s.arg(table.foundAt, table.table);
            if (!table.damagedCopy.isEmpty())
                line += u" De tabel zoals ze toen was is bewaard als \"%1\"."_s.arg(QDir::toNativeSeparators(table.damagedCopy));
            lines << line;
            continue;
        }
        const auto count = [](qint64 n) { return n == 1 ? u"1 rij kon"_s : u"%1 rijen konden"_s.arg(n); };
        QString rows;
        if (!table.lostRows())
            rows = u"Alle rijen zijn gered."_s;
        else if (table.rowsKnown && table.rows == 0)
            rows = QString(); // only rows kept without proof, said below
        else if (table.rowsKnown)
            rows = u"%1 niet worden gered."_s.arg(count(table.rows));
        else if (table.rowsAtMost > 0 && table.rows > 0)
            rows = u"Tussen %1 en %2 rijen konden niet worden gered."_s.arg(table.rows).arg(table.rowsAtMost);
        else if (table.rowsAtMost > 0)
            rows = u"Hoogstens %1 niet worden gered."_s.arg(count(table.rowsAtMost));
        else if (table.rows == 0)
            rows = u"Een onbekend aantal rijen kon niet worden gered."_s;
        else
            rows = u"Minstens %1 niet worden gered."_s.arg(count(table.rows));
        if (table.rowsUnproven > 0) {
            // The rows are in the table, but may not be as written: the kept copy holds what the file held.
            const QString unproven = table.rowsUnproven == 1
                                         ? u"1 rij is behouden, maar kon niet worden nagegaan en kan onjuist zijn."_s
                                         : u"%1 rijen zijn behouden, maar konden niet worden nagegaan en kunnen onjuist zijn."_s
                                               .arg(table.rowsUnproven);
            rows = rows.isEmpty() ? unproven : rows + u' ' + unproven;
        }
        QString line = u"De tabel \"%1\" was beschadigd en is hersteld. %2"_s.arg(table.table, rows);
        if (!table.damagedCopy.isEmpty())
            line += u" De beschadigde tabel is bewaard als \"%1\"."_s.arg(QDir::toNativeSeparators(table.damagedCopy));
        if (!table.foundAt.isEmpty())
            // The run may have been cut off after it said this, before it marked it said.
            line.prepend(u"Op %1 werd de assistent onderbroken; misschien is dit toen al gemeld: "_s.arg(table.foundAt));
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace Assistant
