#include "utilities/assistant/assistantwork.h"

#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Assistant {
namespace {

// A trim commits at least this often, so that the launchers' new results are held up only briefly.
constexpr qint64 CommitEveryMs = 500;

bool isLockTable(const QString &name)
{
    return name.compare(u"gp.dat"_s, Qt::CaseInsensitive) == 0 || name.compare(u"gp"_s, Qt::CaseInsensitive) == 0;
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
    product.StartTransaction(changed);
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    try {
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
                product.Commit();
                product.StartTransaction(changed);
                sinceCommit.restart();
            }
        }
        product.Commit();
    } catch (...) {
        product.Rollback();
        throw;
    }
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

void RepairAndOptimizeTables(lx::db::TSession &session, const QString &mainDir, const TProgress &progress)
{
    progress.status(u"Ik optimaliseer de tabellen"_s);
    const QStringList tables = TablesToTreat(session, mainDir);
    progress.start(int(tables.size()));
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    for (const QString &table : tables) {
        progress.processMessages();
        progress.status(u"Ik optimaliseer de tabel \"%1\""_s.arg(table));
        lx::db::RepairTable(product, table);
        progress.status(u"Ik optmimaliseer de tabel \"%1\""_s.arg(table));
        lx::db::OptimizeTable(product, table);
        progress.step();
    }
    if (session.SessionType() == lx::db::TSessionType::Local) {
        XDos::DeleteFiles(mainDir + u"/data/*.?up"_s);
        XDos::DeleteFiles(mainDir + u"/data/*.?bk"_s);
    }
}

} // namespace Assistant
