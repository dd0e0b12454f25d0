/*
 * Holds the widget-free rules of lxhome. Fixed tables map each kind (7, 9, 12, 14, 15) to its
 * heading name, page, successor, norm and skip count. NextKind, KindNorm and KindSkipCount treat
 * any other kind as 15, while KindName and KindPage give "" and 0 for it. RunScore turns
 * first-attempt rights into a percentage, and PlayableWords turns the word-list lines into a
 * sheet. For kinds 12 and 14, SyllablePattern and VowelMask produce the pattern that
 * AcceptedSheetWord compares.
 */
#include "pupil/home/homework.h"

#include "foundation/language/fonemparser.h"
#include "platform/text/numbers.h"

using namespace Qt::StringLiterals;

namespace lx::home {

QString KindName(int kind)
{
    switch (kind) {
    case 7: return u"Op en neer"_s;
    case 9: return u"Zoek het woord"_s;
    case 12: return u"Waar is de lettergreep"_s;
    case 14: return u"Vul de klinkers in"_s;
    case 15: return u"Typ de woorden na"_s;
    default: return {};
    }
}

int KindPage(int kind)
{
    switch (kind) {
    case 7: return 1;
    case 9: return 2;
    case 12: return 3;
    case 14: return 4;
    case 15: return 5;
    default: return 0;
    }
}

// 14 and any kind not listed go to 15.
int NextKind(int kind)
{
    switch (kind) {
    case 7: return 9;
    case 9: return 12;
    case 12: return 14;
    default: return 15;
    }
}

// Kind 15 reads the Ex8 fields, as does any kind not listed.
int KindNorm(const PupilDat::TPupilRecord &r, int kind)
{
    switch (kind) {
    case 7: return r.Ex7PercCorrect;
    case 9: return r.Ex9PercCorrect;
    case 12: return r.Ex12PercCorrect;
    case 14: return r.Ex14PercCorrect;
    default: return r.Ex8PercCorrect;
    }
}

int KindSkipCount(const PupilDat::TPupilRecord &r, int kind)
{
    switch (kind) {
    case 7: return r.Ex7SkipWordCount;
    case 9: return r.Ex9SkipWordCount;
    case 12: return r.Ex12SkipWordCount;
    case 14: return r.Ex14SkipWordCount;
    default: return r.Ex8SkipWordCount;
    }
}

// No right answers or an empty sheet give 0 without calling percentage; for example, 7 right of 10
// gives 70.
int RunScore(int rightFirst, int sheetSize)
{
    if (rightFirst <= 0 || sheetSize <= 0)
        return 0;
    return lx::percentage(rightFirst, sheetSize);
}

// A name with no blank comes back whole, and a leading blank gives "".
QString FirstName(const QString &name)
{
    const qsizetype blank = name.indexOf(u' ');
    return blank < 0 ? name : name.left(blank);
}

// Only the first line matching the word counts. Example: line "ap-pel-moes", word "appelmoes", n 2
// splits into ap, pel, moes, becomes ap, -, moes and joins to "ap-moes". A line without hyphens is
// one syllable, so n 1 gives "-".
QString SyllablePattern(const QStringList &wordList, const QString &word, int n)
{
    for (const QString &line : wordList) {
        if (QString(line).remove(u'-') != word)
            continue;
        QStringList syllables = line.split(u'-');
        if (n < 1 || n > syllables.size())
            return {};
        syllables[n - 1] = u"-"_s;
        return syllables.join(QString());
    }
    return {};
}

// "ij" is replaced first so its i is not masked on its own, and a negative ijWidth gives no
// glyphs. Example with ijWidth 2 and '.': "fijn" gives "f..n" and "boot" gives "b..t". Capitals
// and accented vowels stay as they are.
QString VowelMask(const QString &word, const lx::exercise::TVowelGlyphs &glyphs)
{
    QString mask = word;
    mask.replace(u"ij"_s, QString(std::max(0, glyphs.ijWidth), glyphs.VowelCharacter));
    for (QChar &c : mask) {
        if (c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u')
            c = glyphs.VowelCharacter;
    }
    return mask;
}

// An empty typed word or one not on the sheet is refused. An empty pattern for the shown word
// accepts nothing but the word itself, so a failed lookup cannot make two words match.
bool AcceptedSheetWord(const QStringList &sheet, const QString &shown, const QString &typed,
                       const std::function<QString(const QString &)> &pattern)
{
    if (typed == shown)
        return true;
    if (typed.isEmpty() || !sheet.contains(typed))
        return false;
    const QString shownPattern = pattern(shown);
    return !shownPattern.isEmpty() && pattern(typed) == shownPattern;
}

// Other kinds use every line. Kind 7 counts units with Fonems::GetFonemCount on the word without
// its hyphens.
QStringList PlayableWords(const QStringList &wordList, int kind)
{
    if (kind != 7)
        return wordList;
    QStringList words;
    for (const QString &line : wordList) {
        if (Fonems::GetFonemCount(QString(line).remove(u'-')) <= MaxKind7Units)
            words << line;
    }
    return words;
}

} // namespace lx::home
