#include "foundation/homework/stickfiles.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickentries.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/streamparser.h"
#include "foundation/language/syllables.h"
#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"
#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace StickFiles {
namespace {

QString inFolder(const QString &stickFolder, const QString &name)
{
    return QDir(stickFolder).filePath(name);
}

// A missing file is no error; anything else that cannot be read gives its Dutch reason.
bool readStickLines(const QString &stickFolder, const QString &name, qint64 maxBytes, QStringList &lines,
                    QString *error)
{
    QString reason;
    switch (StickEntries::Entry(stickFolder, name)) {
    case StickEntries::TEntry::Missing:
        return false;
    case StickEntries::TEntry::Refused:
        reason = StickEntries::NotReadMessage(stickFolder, name);
        break;
    case StickEntries::TEntry::PlainFile:
        if (lx::cp1252::readLines(inFolder(stickFolder, name), lines, maxBytes, &reason))
            return true;
        break;
    }
    if (error)
        *error = reason;
    return false;
}

} // namespace

namespace {

// The words of a word list as the stick carries them. An item in brackets is a section heading
// (the "[ei]" of a sorting list), no word to practise: the exercises leave it out as well.
QStringList stickWords(const QString &wordListText)
{
    QStringList words;
    TStreamParser parser;
    parser.AddLetterSymbols(u"0123456789!&()-:;\",.[]"_s);
    for (QString item = parser.FindFirst(lx::cp1252::encode(wordListText)); parser.Found; item = parser.FindNext()) {
        if (item.startsWith(u'['))
            continue;
        item.replace(u'_', u' ');
        if (!item.trimmed().isEmpty())
            words << item;
    }
    return words;
}

} // namespace

QStringList WordListLines(const QString &wordListText, TSyllables &syllables)
{
    QStringList lines;
    for (const QString &item : stickWords(wordListText)) {
        const QString split = syllables.Split(item);
        lines << (split.contains(u'-') ? split : Fonems::SplitInFonems(split));
    }
    return lines;
}

bool HasWords(const QString &wordListText)
{
    return !stickWords(wordListText).isEmpty();
}

std::uint8_t WriteWordList(const QString &stickFolder, const QStringList &lines)
{
    StickEntries::CheckWritable(stickFolder, u"0.txt"_s);
    const QString path = inFolder(stickFolder, u"0.txt"_s);
    QString error;
    if (!lx::cp1252::writeLines(path, lines, &error))
        throw PupilDat::EStickFileError(error);
    return XDos::WordListChecksum(lines);
}

bool ReadWordList(const QString &stickFolder, QStringList &lines, QString *error)
{
    return readStickLines(stickFolder, u"0.txt"_s, WordListMaxBytes, lines, error);
}

std::uint16_t WordListCrc(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += lx::cp1252::encode(line) + "\r\n";
    return qChecksum(bytes, Qt::ChecksumIso3309);
}

bool BelongsTo(const QStringList &lines, const PupilDat::TPupilRecord &record)
{
    return XDos::WordListChecksum(lines) == record.Checksum
           && (!record.WordListCrc || *record.WordListCrc == WordListCrc(lines));
}

TWordListRead ReadWordListOf(const QString &stickFolder, const PupilDat::TPupilRecord &record, QStringList &lines,
                             QString *error)
{
    QStringList list;
    QString reason;
    const bool found = ReadWordList(stickFolder, list, &reason);
    if (found && BelongsTo(list, record)) {
        lines = list;
        return TWordListRead::Found;
    }
    QStringList kept;
    if (readStickLines(stickFolder, KeptWordListName, WordListMaxBytes, kept, nullptr) && BelongsTo(kept, record)) {
        lines = kept;
        return TWordListRead::Found;
    }
    if (!found && reason.isEmpty())
        return TWordListRead::Missing;
    if (!found) {
        if (error)
            *error = reason;
        return TWordListRead::Unreadable;
    }
    return Leftovers(stickFolder).isEmpty() ? TWordListRead::NotOfRecord : TWordListRead::Unfinished;
}

namespace {

// The names of the stick folder that the writers and lxhome write.
const QStringList &stickNames()
{
    static const QStringList names{u"0.txt"_s,        u"pupil.dat"_s,    u"results.txt"_s, u"info.ini"_s,
                                   u"lx.ini"_s,       u"consonan.fon"_s, u"vowels.fon"_s,  u"lxhome"_s,
                                   u"lxhome.exe"_s,   u"lxhome.hlp"_s,   KeptWordListName};
    return names;
}

bool isPlainFile(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

QStringList Leftovers(const QString &stickFolder)
{
    // As ReplacingFile names a file it writes beside its name: a dot, the name, a dot and six characters.
    static const QRegularExpression temporary(QRegularExpression::anchoredPattern(u"\\.(.+)\\.[A-Za-z0-9]{6}"_s));
    QStringList found;
    const QFileInfo info(stickFolder);
    if (info.isSymLink() || !info.isDir())
        return found;
    const QDir folder(stickFolder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QRegularExpressionMatch match = temporary.match(name);
        const bool leftover = (match.hasMatch() && stickNames().contains(match.captured(1))) || name == KeptWordListName;
        if (leftover && isPlainFile(folder.filePath(name)))
            found << name;
    }
    return found;
}

void RemoveLeftovers(const QString &stickFolder)
{
    PupilDat::TPupilRecord record;
    bool hasRecord = false;
    try {
        record = PupilDat::ReadPupilDat(stickFolder);
        hasRecord = true;
    } catch (const PupilDat::EStickFileError &) {
        // No record to keep a list for.
    }
    for (const QString &name : Leftovers(stickFolder)) {
        if (name == KeptWordListName && hasRecord) {
            QStringList kept;
            QStringList list;
            // The old stick reads it while "0.txt" is the list of the cut-off make.
            if (readStickLines(stickFolder, name, WordListMaxBytes, kept, nullptr) && BelongsTo(kept, record)
                && !(ReadWordList(stickFolder, list) && BelongsTo(list, record)))
                continue;
        }
        (void)::unlink(QFile::encodeName(QDir(stickFolder).filePath(name)).constData());
    }
}

TResultLine ParseResultLine(const QString &line)
{
    return Reports::ClassifyReportLine(line);
}

QString ResultLine(TResultTag tag, const QString &text)
{
    return Reports::ReportLine(tag, text);
}

void AppendResults(const QString &stickFolder, const QStringList &lines)
{
    StickEntries::CheckWritable(stickFolder, u"results.txt"_s);
    const QString path = inFolder(stickFolder, u"results.txt"_s);
    // The log with the new lines is written beside the old one and renamed over it: a stick pulled
    // meanwhile keeps the old log, and a hard link by that name is never written through.
    lx::ReplacingFile out(path, lx::FileRights::OwnerAndGroup);
    if (!out.open())
        throw PupilDat::EStickFileError(out.errorString(), out.systemError());
    QFile old(path);
    const auto unreadable = [&] {
        return PupilDat::EStickFileError(u"Ik kan \"%1\" op de usb-stick niet lezen (%2)."_s.arg(
            QDir::toNativeSeparators(path), old.errorString()));
    };
    char last = '\n';
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            throw unreadable();
        char buffer[4096];
        qint64 read = 0;
        while ((read = old.read(buffer, sizeof buffer)) > 0) {
            if (!out.write(buffer, read))
                throw PupilDat::EStickFileError(out.errorString(), out.systemError());
            last = buffer[read - 1];
        }
        if (read < 0)
            throw unreadable();
    }
    QByteArray bytes;
    // A log cut off in the middle of a line (a stick pulled while writing) keeps that line: the
    // new run starts on a line of its own.
    if (last != '\n' && last != '\r')
        bytes = "\r\n";
    for (const QString &line : lines)
        bytes += lx::cp1252::encode(line) + "\r\n";
    if (!out.write(bytes) || !out.commit())
        throw PupilDat::EStickFileError(out.errorString(), out.systemError());
}

bool ReadResults(const QString &stickFolder, QStringList &lines, QString *error)
{
    return readStickLines(stickFolder, u"results.txt"_s, ResultsMaxBytes, lines, error);
}

QString StickIdentity(const QString &stickFolder)
{
    if (StickEntries::Entry(stickFolder, u"info.ini"_s) != StickEntries::TEntry::PlainFile)
        return {};
    const lx::IniFile ini(inFolder(stickFolder, u"info.ini"_s));
    return ini.readString(u"info"_s, u"name"_s);
}

} // namespace StickFiles
