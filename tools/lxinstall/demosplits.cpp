#include "tools/lxinstall/demosplits.h"
#include "tools/lxinstall/demodeliveries.h"

#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"


#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

namespace {

const QString kKey = u"splits"_s;
// Every demo school made before lx.ini kept its delivery got the first one.
constexpr int kFirstDelivery = 1;

} // namespace

QList<TDemoSplit> DemoSplits()
{
    QList<TDemoSplit> rows;
    for (const TDeliveryLine &line : DeliveryLines(u":/demo/language/syllables.txt"_s)) {
        if (line.text.contains(u'='))
            rows.append({line.delivery, line.text.section(u'=', 0, 0), line.text.section(u'=', 1)});
    }
    return rows;
}

QHash<QString, QString> DemoSplitTable()
{
    QHash<QString, QString> table;
    for (const TDemoSplit &row : DemoSplits())
        table.insert(row.word, row.split);
    return table;
}

void AddDemoSplits(lx::db::TSession &session, const QString &productDir, bool newSchool, QStringList &report)
{
    lx::IniFile ini(productDir + u"/lx.ini"_s);
    const std::optional<int> delivered = DeliveryGot(ini, kKey, newSchool ? 0 : kFirstDelivery, report);
    if (!delivered)
        return;
    const QList<TDemoSplit> rows = DemoSplits();
    const int got = *delivered;
    int latest = got;
    QStringList added;
    lx::db::TTable table(Aliases::Product, u"SYLLABLE"_s);
    table.SetSession(session);
    table.Open();
    for (const TDemoSplit &row : rows) {
        latest = std::max(latest, row.delivery);
        if (row.delivery <= got || table.Locate(u"TextStr"_s, row.word))
            continue;
        table.Append();
        table.FieldByName(u"TextStr"_s).SetAsString(row.word);
        table.FieldByName(u"InSyllables"_s).SetAsString(row.split);
        table.Post();
        added.append(row.split);
    }
    table.Close();
    if (!added.isEmpty())
        report.append(u"Lettergreepverdelingen opgeslagen: %1."_s.arg(added.join(u", "_s)));
    NoteDelivery(ini, kKey, got, latest, report);
}

} // namespace lx::install
