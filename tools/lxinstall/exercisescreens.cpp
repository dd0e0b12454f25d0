/*
 * Fills the EXERPAGE table from a pipe-separated list compiled into the program. deliveredScreens
 * parses each line into a TScreen, and AddExerciseScreens appends the screens whose page number is
 * not yet in the table, adding one report line for each. Rows already present are never changed,
 * so a second run adds only what is missing.
 */
#include "tools/lxinstall/exercisescreens.h"

#include "foundation/settings/databases.h"
#include "platform/db/table.h"

#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The rows are compiled in with the demo school's content.
static void initScreenResources()
{
    // Registers the compiled-in resource set so that the ":/demo/..." paths can be opened. It is
    // called before each read of the list.
    Q_INIT_RESOURCE(demoschool);
}

namespace lx::install {

namespace {

struct TScreen
{
    int pageNo = 0;
    int type = 0;
    QString name;
    QString remark;
};

// "page|type|name|remark" a line.
QList<TScreen> deliveredScreens()
{
    initScreenResources();
    QFile file(u":/demo/language/exerpage.txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("De oefenschermen ontbreken in lxinstall: bouw het programma opnieuw.");
    QList<TScreen> screens;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Lines that do not split into exactly four fields are skipped, such as blank lines or the
        // empty piece after a final newline. A page or type that is not a number becomes 0.
        const QStringList fields = line.trimmed().split(u'|');
        if (fields.size() == 4)
            screens.append({fields[0].toInt(), fields[1].toInt(), fields[2], fields[3]});
    }
    return screens;
}

} // namespace

void AddExerciseScreens(lx::db::TSession &session, const QString &where, QStringList &report)
{
    lx::db::TTable pages(Aliases::Product, u"EXERPAGE"_s);
    pages.SetSession(session);
    pages.Open();
    for (const TScreen &screen : deliveredScreens()) {
        if (pages.Locate(u"ExercisePageNo"_s, screen.pageNo))
            continue;
        pages.Append();
        pages.FieldByName(u"ExercisePageNo"_s).SetAsInteger(screen.pageNo);
        pages.FieldByName(u"ExerciseType"_s).SetAsInteger(screen.type);
        pages.FieldByName(u"Name"_s).SetAsString(screen.name);
        pages.FieldByName(u"Remark"_s).SetAsString(screen.remark);
        pages.Post();
        report << u"oefenscherm toegevoegd: %1 %2 in %3"_s.arg(screen.pageNo).arg(screen.name, where);
    }
    pages.Close();
}

} // namespace lx::install
