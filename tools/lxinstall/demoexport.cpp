/*
 * Puts a single exercise file in the export folder under the product directory by turning a UTF-8
 * resource into cp1252 lines. An existing target ends the call at once. A missing resource or a
 * failed write throws, and on success the folder is reported in native separators.
 */
#include "tools/lxinstall/demoexport.h"

#include "platform/text/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

void WriteDemoExport(const InstallContext &context)
{
    const QString name = u"Klankgroepen van de buurschool"_s;
    const QString folder = context.productDir + u"/export"_s;
    const QString target = folder + u'/' + name + u".lxz"_s;
    if (QFileInfo::exists(target))
        return;
    QFile source(u":/demo/exchange/"_s + name + u".txt"_s);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("Demo-inhoud ontbreekt: exchange/" + name.toStdString());
    // Blank lines are dropped before the text is written.
    QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The export folder is created because it may not exist yet on a new installation.
    QDir().mkpath(folder);
    QString error;
    if (!lx::cp1252::writeLines(target, lines, &error))
        throw std::runtime_error(error.toStdString());
    context.report->append(u"Oefeningenbestand om te importeren in %1."_s.arg(QDir::toNativeSeparators(folder)));
}

} // namespace lx::install
