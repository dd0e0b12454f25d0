/*
 * Holds the three letter lists in one process-wide Lists object and splits words into letter units
 * by longest match against the joined vowel and consonant groups. The free functions read
 * lists().fonems on every call. TFonemParser keeps the shared_ptr it got when it was created, so a
 * later ReadFonemStrings swaps the pointer in lists() but leaves an existing parser on its old
 * groups.
 */
#include "foundation/language/fonemparser.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/xstr.h"
#include "platform/text/cp1252.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Fonems {
namespace {

constexpr int MaxSymbolsLength = 250;

struct Lists
{
    TLetterGroups consonants;
    TLetterGroups vowels;
    TLetterGroups userDefs;
    // Starts as an empty set, so FonemGroups never returns null and, before ReadFonemStrings,
    // every character is its own unit.
    std::shared_ptr<const TLetterGroups> fonems = std::make_shared<TLetterGroups>();
};

Lists &lists()
{
    static Lists l;
    return l;
}

QString readList(const QString &path)
{
    QStringList lines;
    if (!QFileInfo(path).isFile() || !lx::cp1252::readLines(path, lines))
        return {};
    // The leading blank lets the first group match as blank+group+blank: lines "oe" and "ie" give
    // " oe ie ".
    QString list = u" "_s;
    for (const QString &line : std::as_const(lines))
        list = (list + line + u' ').left(MaxListLength);
    return list;
}

} // namespace

void ReadFonemStrings()
{
    ReadFonemStrings(XDos::MainDir());
}

void ReadFonemStrings(const QString &folder)
{
    const QDir dir(folder);
    Lists &l = lists();
    l.consonants = TLetterGroups(readList(dir.filePath(u"consonan.fon"_s)));
    l.vowels = TLetterGroups(readList(dir.filePath(u"vowels.fon"_s)));
    l.userDefs = TLetterGroups(readList(dir.filePath(u"userdef.fon"_s)));
    // The vowel text ends with a blank and the consonant text starts with one, so the join has a
    // double blank between them.
    l.fonems = std::make_shared<TLetterGroups>(
        (l.vowels.Text() + l.consonants.Text()).left(MaxSymbolsLength));
}

const QString &ConsonantStr() { return lists().consonants.Text(); }
const QString &VowelStr() { return lists().vowels.Text(); }
const QString &UserDefStr() { return lists().userDefs.Text(); }
const TLetterGroups &ConsonantGroups() { return lists().consonants; }
const TLetterGroups &VowelGroups() { return lists().vowels; }
const TLetterGroups &UserDefGroups() { return lists().userDefs; }
std::shared_ptr<const TLetterGroups> FonemGroups() { return lists().fonems; }

// With fewer than 3 characters left, n3 and n2 are both clamped, so the same text may be tested
// twice. A single character is never looked up: an unlisted one is still a unit of 1, so each
// caller's loop always advances.
int UnitLength(const TLetterGroups &groups, const QChar *s, int remaining)
{
    const int n3 = qMin(remaining, 3);
    if (groups.ListedLowered(s, n3))
        return n3;
    const int n2 = qMin(remaining, 2);
    if (groups.ListedLowered(s, n2))
        return n2;
    return 1;
}

int GetFonemCount(const QString &word)
{
    const TLetterGroups &groups = *lists().fonems;
    const QChar *s = word.constData();
    const int n = int(word.size());
    int count = 0;
    for (int i = 0; i < n; i += UnitLength(groups, s + i, n - i))
        ++count;
    return count;
}

QString GetFonemByIndex(const QString &word, int index)
{
    if (index < 1)
        return {};
    const TLetterGroups &groups = *lists().fonems;
    const QChar *s = word.constData();
    const int n = int(word.size());
    int count = 0;
    for (int i = 0; i < n;) {
        const int len = UnitLength(groups, s + i, n - i);
        if (++count == index)
            return word.mid(i, len);
        i += len;
    }
    return {};
}

QString SplitInFonems(const QString &word)
{
    const TLetterGroups &groups = *lists().fonems;
    QString plain = word;
    // Hyphens go first so an already split word is not split again; with "oe" listed, "b-oek" and
    // "boek" both give "b-oe-k".
    plain.remove(u'-');
    const QChar *s = plain.constData();
    const int n = int(plain.size());
    QString result;
    result.reserve(n * 2);
    for (int i = 0; i < n;) {
        const int len = UnitLength(groups, s + i, n - i);
        if (i > 0)
            result += u'-';
        result.append(s + i, len);
        i += len;
    }
    return result;
}

} // namespace Fonems

TFonemParser::TFonemParser()
    : m_groups(Fonems::FonemGroups())
{
    FonemSymbols = m_groups->Text();
}

QString TFonemParser::FindFirst(const QString &word)
{
    Found = false;
    LastFound.clear();
    StartOfFonem = 0;
    EndOfFonem = 0;
    OrgTextStr = word;
    // Matching runs on TextStr, but units are cut from OrgTextStr at the same positions, so they
    // keep the word's case.
    TextStr = XStr::LowerAZ(word);
    LengthTextStr = int(TextStr.size());
    if (LengthTextStr != 0)
        FindFonem();
    // Set to 1 even for an empty word, where nothing was found.
    cFonemAsked = 1;
    return LastFound;
}

QString TFonemParser::FindNext()
{
    FindFonem();
    ++cFonemAsked;
    return LastFound;
}

// Counts the word again on every call, with the lists in force now.
bool TFonemParser::IsLast() const
{
    return Fonems::GetFonemCount(OrgTextStr) == cFonemAsked;
}

void TFonemParser::FindFonem()
{
    LastFound.clear();
    Found = false;
    // EndOfFonem is 0 after FindFirst, so the first unit starts at 1; past the end Found stays
    // false and LastFound empty.
    StartOfFonem = EndOfFonem + 1;
    if (StartOfFonem > LengthTextStr)
        return;
    const int len = Fonems::UnitLength(*m_groups, TextStr.constData() + StartOfFonem - 1,
                                       LengthTextStr - StartOfFonem + 1);
    LastFound = OrgTextStr.mid(StartOfFonem - 1, len);
    // With "oe" listed, "Boek" gives "B" (1 to 1), "oe" (2 to 3), then "k" (4 to 4).
    EndOfFonem = StartOfFonem + len - 1;
    Found = true;
}
