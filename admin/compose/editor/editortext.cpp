/*
 * Implements the editor's text operations on plain strings: find, replace, syllable splitting and
 * marking. FindText tries each start position in turn through matchesAt, which compares characters
 * with or without case and checks word boundaries. Replace calls FindText again and again on its
 * own growing output, moving the start position past each insertion. SplitIntoSyllables walks each
 * line with a TTextParser, copies the text between words unchanged and passes each word through
 * splitItem.
 */
#include "admin/compose/editor/editortext.h"

#include "admin/compose/editor/textstatistics.h"
#include "foundation/language/syllables.h"
#include "foundation/language/textparser.h"

using namespace Qt::StringLiterals;

namespace lx::admin::editor {

namespace {

// Only ASCII letters and digits count as word characters, so an accented letter ends a word for a
// whole-word search.
bool isDelimiter(QChar c)
{
    const char16_t u = c.unicode();
    return !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'));
}

// Without matchCase both sides go through toUpper, so "a" matches "A".
bool sameChar(QChar a, QChar b, bool matchCase)
{
    return matchCase ? a == b : a.toUpper() == b.toUpper();
}

// FindText never passes an at beyond text.size() - what.size(), so text[at + i] stays in range.
// Whole word, text "de kat": "kat" at 3 has a blank before it and the end after it, so it matches;
// "ka" at 3 is followed by 't', so it does not.
bool matchesAt(const QString &text, const QString &what, qsizetype at, const TFindOptions &options)
{
    for (qsizetype i = 0; i < what.size(); ++i) {
        if (!sameChar(text[at + i], what[i], options.MatchCase))
            return false;
    }
    if (!options.WholeWord)
        return true;
    // The short-circuit reads text[at - 1] only when at is above 0.
    const bool startsWord = at == 0 || isDelimiter(text[at - 1]);
    const qsizetype after = at + what.size();
    return startsWord && (after == text.size() || isDelimiter(text[after]));
}

// An item joined with "_" is split part by part: the rule would take the blank for a vowel and
// put a boundary in front of the next word. A split stored for the whole item still counts.
QString splitItem(const QString &item)
{
    // The caller has already turned "_" into blanks, so an item without a blank is a single word.
    if (!item.contains(u' '))
        return stats::SplitWord(item);
    TSyllables &syllables = Syllables();
    // A split stored for the whole item wins only when the syllable table is active and Split
    // reports Found.
    if (syllables.Active()) {
        const QString whole = syllables.Split(item);
        if (syllables.Found)
            return whole;
    }
    // Otherwise each blank-separated part is split on its own and the parts are joined again with
    // single blanks.
    QStringList parts = item.split(u' ');
    for (QString &part : parts)
        part = stats::SplitWord(part);
    return parts.join(u' ');
}

} // namespace

TMatch FindText(const QString &text, const QString &what, qsizetype selStart, qsizetype selEnd,
                const TFindOptions &options)
{
    // last is the final start at which what still fits; it is negative when what is longer than
    // the text, and then nothing can match.
    const qsizetype last = text.size() - what.size();
    if (what.isEmpty() || last < 0)
        return {};
    if (options.Down) {
        // Down begins at selEnd, clamped to 0. Text "aXa", "a" selected at 0..1: the search starts
        // at 1 and finds 2.
        for (qsizetype at = qMax<qsizetype>(selEnd, 0); at <= last; ++at) {
            if (matchesAt(text, what, at, options))
                return {at, what.size()};
        }
    } else {
        // Up begins at selStart - 1, so an occurrence starting at selStart is skipped; with
        // selStart 0 the loop does not run.
        for (qsizetype at = qMin(selStart - 1, last); at >= 0; --at) {
            if (matchesAt(text, what, at, options))
                return {at, what.size()};
        }
    }
    return {};
}

TReplaceOutcome Replace(const QString &text, qsizetype selStart, qsizetype selEnd, const QString &what,
                        const QString &replacement, const TFindOptions &options, bool all)
{
    TReplaceOutcome out;
    out.Text = text;
    // The search goes on from here: behind the last replacement going down, before it going up.
    qsizetype from = options.Down ? selEnd : selStart;
    // Going down, from moves past the inserted text. Replacing "a" by "aa" in "a a": after the
    // first step the text is "aa a" and from is 2, so the next match is at 3, not inside "aa".
    const auto replaceAt = [&](qsizetype start, qsizetype length) {
        out.Text.replace(start, length, replacement);
        out.Steps.append({start, length});
        from = options.Down ? start + replacement.size() : start;
    };
    const QString selected = text.mid(selStart, selEnd - selStart);
    // The selection test always ignores case, whatever MatchCase says. An empty what never
    // replaces anything.
    if (!what.isEmpty() && selected.compare(what, Qt::CaseInsensitive) == 0)
        replaceAt(selStart, selEnd - selStart);
    for (;;) {
        // from is passed as both selStart and selEnd, so the direction alone decides whether the
        // search looks after it or before it.
        out.Next = FindText(out.Text, what, from, from, options);
        // A single replace stops here with Next holding the occurrence to select. Replace all ends
        // only when nothing more is found, so Next is then not found.
        if (!all || !out.Next.Found())
            break;
        replaceAt(out.Next.Start, out.Next.Length);
    }
    out.Caret = from;
    return out;
}

QString NotFoundMessage(const QString &what)
{
    return u"Ik heb \""_s + what + u"\" niet gevonden."_s;
}

QStringList SplitIntoSyllables(const QStringList &lines)
{
    QStringList result;
    result.reserve(lines.size());
    TTextParser parser;
    // The line is taken by value, so removing hyphens leaves the input list untouched.
    for (QString line : lines) {
        // Hyphens go before parsing, so the parser's positions refer to the line without them.
        line.remove(u'-');
        QString split;
        qsizetype copied = 0;
        for (QString word = parser.FindFirst(line); parser.Found; word = parser.FindNext()) {
            // StartOfWord is used as 1-based, hence the -1; EndOfWord serves as the offset just
            // past the word.
            split += QStringView(line).mid(copied, parser.StartOfWord - 1 - copied);
            // "_" joins one item: the item comes back joined, never as two words.
            split += splitItem(word.replace(u'_', u' ')).replace(u' ', u'_');
            copied = parser.EndOfWord;
        }
        // Adds the text after the last word, or the whole line when it has no words.
        split += QStringView(line).mid(copied);
        result << split;
    }
    return result;
}

std::optional<QString> MarkSelection(const QString &selection)
{
    if (selection.size() >= 256)
        return std::nullopt;
    // Brackets inside the selection are removed so that the result holds exactly one pair: "a[b]c"
    // gives "[abc]".
    QString inner = selection;
    inner.remove(u'[');
    inner.remove(u']');
    return u"["_s + inner + u"]"_s;
}

} // namespace lx::admin::editor
