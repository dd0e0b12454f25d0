/*
 * Reads the two fixed-column EDEX export files of a folder and turns their lines into what the
 * import dialog and the register need. ReadFolder reads each file within EdexMaxBytes, decodes it
 * with DecodeEdexText, splits it into lines, drops blank ones, sorts the group lines and, when
 * there are none, builds them from the pupils' group codes. Every field is cut out by Columns, so
 * all column positions live in the small accessors, EdexDisplayName and ParsePupilLine.
 * ParsePupilLines then turns one group's raw lines into TEdexPupil values, all or none, with dates
 * read by ParseBornDate.
 */
#include "utilities/manager/edexfiles.h"

#include "platform/text/boundedread.h"
#include "platform/text/cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Zandor::Edex {

QString Columns(const QString &line, int from, int to)
{
    // Columns count from 1, so a field that starts past the end is empty, while QString::mid clips
    // one that runs past it: a group line of 33 characters gives columns 32-36 as its last two
    // characters.
    if (from > line.size())
        return {};
    return line.mid(from - 1, to - from + 1);
}

QString GroupName(const QString &groupLine)
{
    return Columns(groupLine, 1, 30).trimmed();
}

QString GroupCode(const QString &groupLine)
{
    return Columns(groupLine, 32, 36).trimmed();
}

QString PupilGroupCode(const QString &pupilLine)
{
    return Columns(pupilLine, 86, 90).trimmed();
}

void SortGroupLines(QStringList &groupLines)
{
    // The stable sort keeps lines that differ only in case in their file order and makes them
    // adjacent, which std::unique needs because it only removes neighbours; it keeps the first of
    // each run.
    std::stable_sort(groupLines.begin(), groupLines.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Whole lines are compared, so two groups with the same name but different codes both stay.
    auto last = std::unique(groupLines.begin(), groupLines.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    });
    // std::unique only moves the kept lines forward; the leftover tail has to be erased.
    groupLines.erase(last, groupLines.end());
}

namespace {

// The file's lines, or false with the Dutch message. `what` names the file in the message.
bool readEdexLines(const QString &path, const QString &what, QStringList &lines, QStringList *errors)
{
    // The path in the messages uses the platform's separators.
    const QString shown = QDir::toNativeSeparators(path);
    // A missing file is said in one sentence; a file that is there but refused gets its reason.
    QByteArray bytes;
    QString reason;
    if (!lx::readFileBounded(path, EdexMaxBytes, bytes, &reason)) {
        QString message = u"Ik kan het %1 (%2) niet openen."_s.arg(what, shown);
        if (QFileInfo::exists(path))
            message += u' ' + reason;
        errors->append(message);
        // Returns before touching lines, so the caller's fresh list stays empty.
        return false;
    }
    QString text;
    if (!DecodeEdexText(bytes, &text)) {
        errors->append(u"Het %1 (%2) is geen tekstbestand dat ik kan lezen (Windows-1252, UTF-8 of UTF-16). "
                       u"Ik heb er niets uit overgenomen."_s.arg(what, shown));
        return false;
    }
    // Accepts Windows, Unix and old Mac line ends alike; the alternation tries \r\n first, so a
    // CRLF pair is one break and not an empty line between two.
    lines = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    // A file that ends in a line end gives one empty last piece; only that one is dropped here,
    // and ReadFolder removes other blank lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes, QString *text)
{
    // Invalid sequences still come out as replacement characters, but hasError turns them into a
    // false result, so no file with broken bytes is accepted.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Whether the bytes hold a character of more than one byte in UTF-8 and nothing that is not.
bool looksLikeUtf8(QByteArrayView bytes)
{
    // Plain ASCII gives false and falls to Windows-1252, which reads it the same way; only a byte
    // of 0x80 or more that also forms valid UTF-8 makes the text UTF-8. A lone Windows-1252 é is
    // byte 0xE9, which fails strict UTF-8, so that file is read as Windows-1252.
    bool multiByte = false;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            multiByte = true;
            break;
        }
    }
    QString ignored;
    return multiByte && decodeStrict(QStringConverter::Utf8, bytes, &ignored);
}

} // namespace

QString JoinAddress(const QString &street, const QString &houseNumber)
{
    const QString s = street.trimmed();
    const QString n = houseNumber.trimmed();
    // No blank is put in when either part is empty: ("Dorpsstraat", "") gives "Dorpsstraat" and
    // ("", "12") gives "12".
    return s.isEmpty() || n.isEmpty() ? s + n : s + u' ' + n;
}

bool DecodeEdexText(const QByteArray &bytes, QString *text)
{
    // ok stays true only for the Windows-1252 branch, which accepts any byte; every other branch
    // takes it from a strict decode, and the UTF-16 branches also need an even byte count, since
    // an odd one cannot be whole 16-bit units.
    bool ok = true;
    // Checks go from most to least certain: a byte-order mark first (and it is not decoded), then
    // a NUL in one of the first two bytes as the sign of UTF-16 without a mark, then UTF-8, and
    // Windows-1252 last.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        ok = decodeStrict(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), text);
    else if (bytes.startsWith("\xFF\xFE"))
        ok = bytes.size() % 2 == 0 && decodeStrict(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2), text);
    else if (bytes.startsWith("\xFE\xFF"))
        ok = bytes.size() % 2 == 0 && decodeStrict(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2), text);
    else if (bytes.size() >= 2 && bytes.at(0) != 0 && bytes.at(1) == 0) // "G\0r\0": UTF-16 without a mark
        ok = bytes.size() % 2 == 0 && decodeStrict(QStringConverter::Utf16LE, bytes, text);
    else if (bytes.size() >= 2 && bytes.at(0) == 0 && bytes.at(1) != 0)
        ok = bytes.size() % 2 == 0 && decodeStrict(QStringConverter::Utf16BE, bytes, text);
    else if (looksLikeUtf8(bytes))
        ok = decodeStrict(QStringConverter::Utf8, bytes, text);
    else
        *text = lx::cp1252::decode(bytes);
    // Old DOS programs close a text file with Ctrl-Z.
    while (ok && text->endsWith(QChar(0x1A)))
        text->chop(1);
    // Text has no NUL and no control characters but tabs and line ends: such bytes mean the
    // file is of another kind, and its names would be garbage.
    if (ok) {
        // Runs after the Ctrl-Z characters at the end are chopped, so those pass, but a Ctrl-Z
        // inside the text makes the file fail.
        for (const QChar c : std::as_const(*text)) {
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
                ok = false;
        }
    }
    // A refused file gives an empty text, so no half-decoded names reach the caller.
    if (!ok)
        text->clear();
    return ok;
}

TEdexFiles ReadFolder(const QString &folder, QStringList *errors)
{
    TEdexFiles files;
    // The second file is read even when the first fails, so errors may end up with two messages.
    readEdexLines(folder + u'/' + PupilFileName, u"edex-leerlingenbestand"_s, files.AllPupilLines, errors);
    readEdexLines(folder + u'/' + GroupFileName, u"edex-groepenbestand"_s, files.GroupLines, errors);
    // Blank lines are no groups or pupils.
    files.AllPupilLines.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
    // A group line counts when it has a name or a code; a pupil line counts when it has any
    // character that is not blank.
    files.GroupLines.removeIf([](const QString &l) { return GroupName(l).isEmpty() && GroupCode(l).isEmpty(); });
    // Sorted before BuildGroupsFromPupils, which only acts on an empty list, and that includes a
    // group file that could not be read.
    SortGroupLines(files.GroupLines);
    BuildGroupsFromPupils(files);
    return files;
}

void BuildGroupsFromPupils(TEdexFiles &files)
{
    // Group lines from the file always win; without pupils there is nothing to build from.
    if (!files.GroupLines.isEmpty() || files.AllPupilLines.isEmpty())
        return;
    for (const QString &line : std::as_const(files.AllPupilLines)) {
        const QString code = PupilGroupCode(line);
        // The code goes in the name columns, padded to 31, and again from column 32, so GroupName
        // and GroupCode both read it: code 5A becomes "5A", 29 blanks and "5A". One line is
        // appended per pupil, and SortGroupLines then folds them to one per code, ignoring case.
        if (!code.isEmpty())
            files.GroupLines.append(code.leftJustified(31, u' ') + code);
    }
    SortGroupLines(files.GroupLines);
}

QStringList PupilLinesOf(const TEdexFiles &files, const QString &code)
{
    QStringList lines;
    for (const QString &line : files.AllPupilLines) {
        // Exact, case-sensitive match on the trimmed code; a pupil without a code only matches an
        // empty code.
        if (PupilGroupCode(line) == code)
            lines.append(line);
    }
    return lines;
}

QHash<QString, QStringList> PupilLinesByGroup(const TEdexFiles &files)
{
    QHash<QString, QStringList> byGroup;
    for (const QString &line : files.AllPupilLines)
        byGroup[PupilGroupCode(line)].append(line);
    return byGroup;
}

QString EdexDisplayName(const QString &pupilLine)
{
    QString name;
    // Fields are taken untrimmed, each padded to its width on a full line, and the loop below
    // folds the runs: "Jan" with 17 blanks, "van" with 7 and "Dijk" with 36 give "Jan van Dijk "
    // with one blank left at the end, which callers trim.
    const QString first = Columns(pupilLine, 51, 70);
    const QString particle = Columns(pupilLine, 41, 50);
    if (!first.trimmed().isEmpty())
        name += first + u' ';
    if (!particle.trimmed().isEmpty())
        name += particle + u' ';
    name += Columns(pupilLine, 1, 40);
    // Each replace only halves a run of blanks, so a run of 36 needs several passes.
    while (name.contains(u"  "_s))
        name.replace(u"  "_s, u" "_s);
    return name;
}

QStringList GroupChoiceTexts(const QStringList &groupLines)
{
    // The first pass counts every name, the second uses the counts: two lines named "Groep 5" with
    // codes 5A and 5B give "Groep 5 (5A)" and "Groep 5 (5B)", while a name used once is shown
    // alone. Names are counted case-sensitively.
    QHash<QString, int> uses;
    for (const QString &line : groupLines)
        ++uses[GroupName(line)];
    QStringList texts;
    for (const QString &line : groupLines) {
        const QString name = GroupName(line);
        texts.append(uses.value(name) > 1 ? u"%1 (%2)"_s.arg(name, GroupCode(line)) : name);
    }
    return texts;
}

namespace {

bool allDigits(const QString &text)
{
    // An empty text is not all digits, so an empty part such as the middle one of "1--2012" fails
    // below.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool ParseBornDate(const QString &text, const QDate &today, QDate *date)
{
    *date = QDate();
    QString t = text.trimmed();
    static const QRegularExpression separators(u"[-/.]"_s);
    // Blank, or only separators such as "--", counts as no date: true with the invalid date set
    // above.
    if (QString(t).remove(separators).trimmed().isEmpty())
        return true;
    if (allDigits(t))
        t = t.mid(0, 2) + u'-' + t.mid(2, 2) + u'-' + t.mid(4, 4);
    const QStringList parts = t.split(separators);
    // Only the year is limited in length; impossible days and months are left for QDate to reject.
    if (parts.size() != 3 || !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2])
        || parts[2].size() > 4)
        return false;
    const int day = parts[0].toInt();
    const int month = parts[1].toInt();
    int year = parts[2].toInt();
    if (year < 100) {
        // Pupils are children: a year of two digits that would lie ahead is of the last century.
        const QDate thisCentury(2000 + year, month, day);
        // Two digits 12 give 2012 unless that day and month of 2012 still lie after today, and
        // then 1912. An impossible date in this century falls to 2000 + year here and is refused
        // just below.
        year = thisCentury.isValid() && thisCentury > today ? 1900 + year : 2000 + year;
    }
    // QDate refuses day or month 0, month 13, day 31 of a 30-day month and 29 February outside
    // leap years.
    const QDate result(year, month, day);
    if (!result.isValid())
        return false;
    *date = result;
    return true;
}

std::optional<TEdexPupil> ParsePupilLine(const QString &line, int lineNo, const QDate &today, QString *error)
{
    TEdexPupil pupil;
    pupil.LastName = Columns(line, 1, 40).trimmed();
    pupil.InBetween = Columns(line, 41, 50).trimmed();
    pupil.FirstName = Columns(line, 51, 70).trimmed();
    pupil.Address = JoinAddress(Columns(line, 91, 130), Columns(line, 131, 140));
    pupil.PostCode = Columns(line, 141, 147).trimmed();
    pupil.City = Columns(line, 148, 188).trimmed();
    // Trimmed first, so a blank field reaches ParseBornDate as empty and gives an invalid BornDate
    // rather than an error.
    const QString born = Columns(line, 71, 78).trimmed();
    // *error is only written on failure. The first arg fills %1 and %2, the second fills %3 with
    // the place of the line.
    if (!ParseBornDate(born, today, &pupil.BornDate)) {
        *error = u"De geboortedatum \"%1\" van %2 (leerling %3 van de groep) is geen datum. Er is niets "
                 u"geïmporteerd; verbeter het bestand en importeer de groep opnieuw."_s
                     .arg(born, EdexDisplayName(line).trimmed())
                     .arg(lineNo);
        return std::nullopt;
    }
    return pupil;
}

std::optional<QList<TEdexPupil>> ParsePupilLines(const QStringList &lines, const QDate &today, QString *error)
{
    QList<TEdexPupil> pupils;
    pupils.reserve(lines.size());
    // lineNo is the place among the lines given, here one group's lines, counting from 1, not the
    // line of the file.
    for (int i = 0; i < lines.size(); ++i) {
        auto pupil = ParsePupilLine(lines.at(i), i + 1, today, error);
        // The first wrong line ends the loop, and the pupils read so far are dropped with it.
        if (!pupil)
            return std::nullopt;
        pupils.append(*pupil);
    }
    return pupils;
}

} // namespace Zandor::Edex
