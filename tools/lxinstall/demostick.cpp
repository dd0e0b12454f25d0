#include "tools/lxinstall/demostick.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickentries.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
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
QStringList firstPupilFields()
{
    const QStringList lines = demoText(u"school/pupils.txt"_s).split(u'\n', Qt::SkipEmptyParts);
    QStringList fields = lines.isEmpty() ? QStringList() : lines.first().split(u'|');
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

QString firstPupilName()
{
    return firstPupilFields().value(1);
}

// The numbers of the first demo pupil as the school's stick writer stores them: hers from the
// central register, her level from her settings. All 0 when the school has no such pupil.
void setPupilNumbers(lx::db::TSession &session, PupilDat::TPupilRecord &record)
{
    const QStringList fields = firstPupilFields();
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(session);
    pupils.SetReadOnly(true);
    pupils.Open();
    lx::db::TTable settings(Aliases::Product, u"PSettings"_s);
    settings.SetSession(session);
    settings.SetReadOnly(true);
    settings.SetIndexFieldNames(u"PupilNo"_s);
    settings.Open();
    for (pupils.First(); !pupils.Eof(); pupils.Next()) {
        if (pupils.FieldByName(u"FirstName"_s).AsString() != fields.value(1)
            || pupils.FieldByName(u"InBetween"_s).AsString() != fields.value(2)
            || pupils.FieldByName(u"LastName"_s).AsString() != fields.value(3))
            continue;
        const int pupilNo = pupils.FieldByName(u"PupilNo"_s).AsInteger();
        if (!settings.FindKey({pupilNo}))
            continue;
        record.PupilMapNo = pupils.FieldByName(u"PupilMapNo"_s).AsInteger();
        record.PupilNo = pupilNo;
        record.ExerciseMapNo = settings.FieldByName(u"ExerciseMapNo"_s).AsInteger();
        record.ExerciseNo = settings.FieldByName(u"ExerciseNo"_s).AsInteger();
        return;
    }
}

// The record of the demo stick with its word list's checksum, before her numbers are set.
PupilDat::TPupilRecord demoRecord(std::uint8_t checksum)
{
    PupilDat::TPupilRecord record;
    record.Name = firstPupilName();
    record.Checksum = checksum;
    record.Ex7PercCorrect = record.Ex9PercCorrect = record.Ex12PercCorrect = record.Ex14PercCorrect =
        record.Ex8PercCorrect = 70;
    record.Ex7SkipWordCount = record.Ex9SkipWordCount = record.Ex12SkipWordCount =
        record.Ex14SkipWordCount = record.Ex8SkipWordCount = 3;
    record.Ex7ShowCompliments = record.Ex12ShowCompliments = record.Ex14ShowCompliments = true;
    record.Ex9MaxItems = 10;
    record.Ex8FlashTime = 2.0;
    record.HomeKind = 7;
    return record;
}

// Earlier runs wrote the demo stick's record without the pupil's numbers, so the launcher took
// the stick for another pupil's. Such a record gets them, as long as it is as that run wrote it
// and the stick holds no results: a stick somebody practised on or changed is left alone.
void mendPupilNumbers(const QString &stick, lx::db::TSession &session, QStringList &report)
{
    PupilDat::TPupilRecord record;
    try {
        record = PupilDat::ReadPupilDat(stick);
    } catch (const PupilDat::EStickFileError &) {
        return;
    }
    if (record != demoRecord(record.Checksum)
        || StickEntries::Entry(stick, u"results.txt"_s) != StickEntries::TEntry::Missing)
        return;
    setPupilNumbers(session, record);
    if (record.PupilNo == 0)
        return;
    PupilDat::WritePupilDat(stick, record);
    report << u"Leerlingnummer van %1 op de demo-usb-stick gezet."_s.arg(record.Name);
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

void WriteDemoStick(const InstallContext &context, lx::db::TSession &session)
{
    NameDemoStation(context);
    const QString root = QDir(context.productDir).absoluteFilePath(u"../usb-stick"_s);
    const QString stick = PupilDat::StickFolder(QDir::cleanPath(root));
    const QString program = QDir(context.productDir).filePath(u"lxhome"_s);
    // A run cut off while it wrote left its hidden files beside the stick's: they would fill the stick.
    StickFiles::RemoveLeftovers(stick);
    if (QFileInfo::exists(QDir(stick).filePath(u"pupil.dat"_s))) {
        // The pupil's work stays, and with the files an earlier run copied it is kept from other
        // accounts; a rebuilt lxhome replaces the stick's copy.
        mendPupilNumbers(stick, session, *context.report);
        for (const QString &name : {u"pupil.dat"_s, u"results.txt"_s, u"0.txt"_s, u"info.ini"_s, u"lx.ini"_s,
                                    u"consonan.fon"_s, u"vowels.fon"_s, u"lxhome"_s})
            lx::withholdFromOthers(QDir(stick).filePath(name));
        const QFileInfo built(program);
        const QFileInfo copy(QDir(stick).filePath(u"lxhome"_s));
        if (built.isFile() && (!copy.exists() || copy.lastModified() < built.lastModified()))
            copyInto(program, stick, *context.report);
        return;
    }
    if (!lx::makeSchoolFolder(stick))
        throw std::runtime_error(QStringLiteral("De map %1 kan niet worden gemaakt.")
                                     .arg(QDir::toNativeSeparators(stick)).toStdString());

    Fonems::ReadFonemStrings(context.productDir);
    TSyllables syllables;
    syllables.SetTableName(context.productDir + u"/data/syllable.dat"_s);
    if (!syllables.Active())
        syllables.OpenWith({});
    const QStringList lines = StickFiles::WordListLines(wordListText(u"ei-ij.txt"_s), syllables);

    PupilDat::TPupilRecord record = demoRecord(StickFiles::WriteWordList(stick, lines));
    setPupilNumbers(session, record);

    for (const QString &name : {u"info.ini"_s, u"lx.ini"_s, u"consonan.fon"_s, u"vowels.fon"_s})
        copyInto(QDir(context.productDir).filePath(name), stick, *context.report);
    copyInto(program, stick, *context.report);
    // The stick counts as made once its record is there: it goes last, so a run cut off before
    // leaves a stick that the next run makes whole.
    PupilDat::WritePupilDat(stick, record);
    context.report->append(u"Demo-usb-stick gemaakt voor %1: %2"_s.arg(record.Name, QDir::toNativeSeparators(stick)));
}

} // namespace lx::install
