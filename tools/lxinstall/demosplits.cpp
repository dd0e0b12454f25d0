#include "tools/lxinstall/demosplits.h"

#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

namespace {

const QString kSection = u"demo"_s;
const QString kKey = u"splits"_s;
// Every demo school made before lx.ini kept its delivery got the first one.
constexpr int kFirstDelivery = 1;

} // namespace

QList<TDemoSplit> DemoSplits()
{
    QFile file(u":/demo/language/syllables.txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Demo-inhoud ontbreekt: language/syllables.txt");
    QList<TDemoSplit> rows;
    int delivery = 0;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'#'))
            delivery = line.mid(1).trimmed().section(u' ', 0, 0).toInt();
        else if (line.contains(u'='))
            rows.append({delivery, line.section(u'=', 0, 0), line.section(u'=', 1)});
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
    if (!ini.loadError().isEmpty()) {
        report.append(ini.loadError());
        return;  // without the delivery the school got, a row it removed could come back
    }
    const QList<TDemoSplit> rows = DemoSplits();
    const int got = ini.readInteger(kSection, kKey, newSchool ? 0 : kFirstDelivery);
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
    if (latest == got)
        return;
    ini.writeInteger(kSection, kKey, latest);
    QString error;
    if (!ini.save(&error))
        report.append(error);
}

} // namespace lx::install
