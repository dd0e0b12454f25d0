/*
 * Reads demo content files that are divided into numbered deliveries, and keeps in lx.ini, under
 * section "demo", the last delivery a school received. Callers first read the received number with
 * DeliveryGot, then apply only the lines whose delivery is higher, and finally pass the highest
 * number to NoteDelivery.
 */
#include "tools/lxinstall/demodeliveries.h"

#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

namespace {
const QString kSection = u"demo"_s;
} // namespace

QList<TDeliveryLine> DeliveryLines(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Demo-inhoud ontbreekt: " + QString(resource).remove(u":/demo/"_s).toStdString());
    QList<TDeliveryLine> lines;
    int delivery = 0;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'#'))
            delivery = line.mid(1).trimmed().section(u' ', 0, 0).toInt();
        else if (!line.isEmpty())
            lines.append({delivery, line});
    }
    return lines;
}

std::optional<int> DeliveryGot(const lx::IniFile &ini, const QString &key, int fallback, QStringList &report)
{
    // When lx.ini failed to load, its error goes to the report and no number is returned.
    if (!ini.loadError().isEmpty()) {
        report.append(ini.loadError());
        return std::nullopt;
    }
    return ini.readInteger(kSection, key, fallback);
}

void NoteDelivery(lx::IniFile &ini, const QString &key, int got, int latest, QStringList &report)
{
    // An equal or earlier number writes nothing and does not save the file.
    if (latest <= got)
        return;
    ini.writeInteger(kSection, key, latest);
    QString error;
    // A failed save is only reported; it does not throw.
    if (!ini.save(&error))
        report.append(error);
}

} // namespace lx::install
