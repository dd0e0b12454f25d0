/*
 * Copies the story compiled into the program's resources to teksten/verhaal.txt under the product
 * folder, writing it through the cp1252 line writer. A target that already exists is left
 * untouched, so running the installer again changes nothing there.
 */
#include "tools/lxinstall/demotexts.h"

#include "platform/text/cp1252.h"
#include "tools/lxinstall/installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

void WriteDemoTexts(const InstallContext &context)
{
    const QString folder = context.productDir + u"/teksten"_s;
    const QString target = folder + u"/verhaal.txt"_s;
    if (QFileInfo::exists(target))
        return;
    QFile source(u":/demo/texts/verhaal.txt"_s);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("Demo-inhoud ontbreekt: texts/verhaal.txt");
    // Trailing blank lines are dropped before writing, including the empty piece that split leaves
    // after a final newline, so the written file does not end in empty lines.
    QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString error;
    if (!QDir().mkpath(folder))
        throw std::runtime_error(u"Ik kan de map %1 niet maken."_s.arg(QDir::toNativeSeparators(folder)).toStdString());
    if (!lx::cp1252::writeLines(target, lines, &error))
        throw std::runtime_error(error.toStdString());
    context.report->append(u"Voorbeeldtekst %1 geschreven."_s.arg(QDir::toNativeSeparators(target)));
}

} // namespace lx::install
