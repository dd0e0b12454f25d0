#include "tools/lxinstall/demostick.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "platform/text/cp1252.h"
#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {
namespace {

QString demoText(const QString &name)
{
    QFile file(u":/demo/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Demo-inhoud ontbreekt: " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// The first pupil of the demo school: "group|first name|in between|last name".
QString firstPupilName()
{
    const QStringList lines = demoText(u"school/pupils.txt"_s).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first().split(u'|').value(1).trimmed();
}

// The words of a demo word list, without its "# name" line.
QString wordListText(const QString &file)
{
    QStringList lines = demoText(u"wordlists/"_s + file).split(u'\n');
    if (!lines.isEmpty() && lines.first().startsWith(u'#'))
        lines.removeFirst();
    return lines.join(u"\r\n"_s);
}

void copyInto(const QString &from, const QString &folder, QStringList &report)
{
    if (!QFileInfo(from).isFile())
        return;
    const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
    if (!XDos::CopyFileWithBuffer(from, to))
        throw std::runtime_error(QStringLiteral("%1 kan niet naar de demo-usb-stick worden gekopieerd.")
                                     .arg(QDir::toNativeSeparators(from)).toStdString());
    report << u"op de demo-usb-stick gezet: %1"_s.arg(QFileInfo(from).fileName());
}

// Without a removable drive "Huiswerk" would find no station: the demo school names its stick
// folder in "stations.txt", relative to the program folder so a copied school keeps its own.
void NameDemoStation(const InstallContext &context)
{
    const QString stations = QDir(context.productDir).filePath(u"stations.txt"_s);
    QStringList lines;
    if (QFileInfo::exists(stations) && !lx::cp1252::readLines(stations, lines))
        return;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            return; // the school named its own stations
    }
    QString error;
    if (!lx::cp1252::writeLines(stations, {u"../usb-stick"_s}, &error))
        throw std::runtime_error(error.toStdString());
    context.report->append(u"Station van de demo-usb-stick in %1."_s.arg(QDir::toNativeSeparators(stations)));
}

} // namespace

void WriteDemoStick(const InstallContext &context)
{
    NameDemoStation(context);
    const QString root = QDir(context.productDir).absoluteFilePath(u"../usb-stick"_s);
    const QString stick = PupilDat::StickFolder(QDir::cleanPath(root));
    const QString program = QDir(context.productDir).filePath(u"lxhome"_s);
    if (QFileInfo::exists(QDir(stick).filePath(u"pupil.dat"_s))) {
        // The pupil's work stays, kept from other accounts; a rebuilt lxhome replaces the stick's copy.
        for (const QString &name : {u"pupil.dat"_s, u"results.txt"_s})
            lx::withholdFromOthers(QDir(stick).filePath(name));
        const QFileInfo built(program);
        const QFileInfo copy(QDir(stick).filePath(u"lxhome"_s));
        if (built.isFile() && (!copy.exists() || copy.lastModified() < built.lastModified()))
            copyInto(program, stick, *context.report);
        return;
    }
    if (!QDir().mkpath(stick))
        throw std::runtime_error(QStringLiteral("De map %1 kan niet worden gemaakt.")
                                     .arg(QDir::toNativeSeparators(stick)).toStdString());

    Fonems::ReadFonemStrings(context.productDir);
    TSyllables syllables;
    syllables.SetTableName(context.productDir + u"/data/syllable.dat"_s);
    if (!syllables.Active())
        syllables.OpenWith({});
    const QStringList lines = StickFiles::WordListLines(wordListText(u"ei-ij.txt"_s), syllables);

    PupilDat::TPupilRecord record;
    record.Name = firstPupilName();
    record.Checksum = StickFiles::WriteWordList(stick, lines);
    record.Ex7PercCorrect = record.Ex9PercCorrect = record.Ex12PercCorrect = record.Ex14PercCorrect =
        record.Ex8PercCorrect = 70;
    record.Ex7SkipWordCount = record.Ex9SkipWordCount = record.Ex12SkipWordCount =
        record.Ex14SkipWordCount = record.Ex8SkipWordCount = 3;
    record.Ex7ShowCompliments = record.Ex12ShowCompliments = record.Ex14ShowCompliments = true;
    record.Ex9MaxItems = 10;
    record.Ex8FlashTime = 2.0;
    record.HomeKind = 7;
    PupilDat::WritePupilDat(stick, record);

    for (const QString &name : {u"info.ini"_s, u"lx.ini"_s, u"consonan.fon"_s, u"vowels.fon"_s})
        copyInto(QDir(context.productDir).filePath(name), stick, *context.report);
    copyInto(program, stick, *context.report);
    context.report->append(u"Demo-usb-stick gemaakt voor %1: %2"_s.arg(record.Name, QDir::toNativeSeparators(stick)));
}

} // namespace lx::install
