// Words per second of the syllable rule (with stored splits), the letter units and a word
// pattern over a Dutch word list, and of libhyphen hyphenating the same words with its Dutch
// dictionary: the yardstick. Prints each figure and its ratio to libhyphen (above 1 is faster).
//
//   language_bench [word list] [hyphenation dictionary] [rounds]

#include "bench/benchargs.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/language/wordpattern.h"
#include "platform/text/cp1252.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <hyphen.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Best of the rounds, in words per second; the checksum keeps the work from being optimised away.
double WordsPerSecond(size_t words, int rounds, const std::function<size_t()> &pass)
{
    // The fastest round decides: 200,000 words in 0.5 s is 400,000 words/s. Every round's result
    // is added to the checksum, and "(no output)" is printed only when all of them were 0.
    double best = 0;
    size_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        checksum += pass();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, double(words) / seconds);
    }
    if (checksum == 0)
        std::printf("(no output)\n");
    return best;
}

// Each line of the form word = split adds one entry, split at the first '=' with both sides
// trimmed. Lines without '=', or starting with it, are skipped, and an unreadable file gives an
// empty table.
QHash<QString, QString> StoredSplits(const QString &path)
{
    QHash<QString, QString> splits;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return splits;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            splits.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return splits;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const char *usage = "language_bench [word list] [hyphenation dictionary] [rounds]";
    if (bench::WantsHelp(args))
        return bench::Usage(usage, true);
    // More than three arguments, or any option, prints the usage.
    if (args.size() > 3 || std::any_of(args.begin(), args.end(), bench::IsOption))
        return bench::Usage(usage, false);
    // The arguments are positional and read straight from argv; each one that is missing falls
    // back to its default.
    const QString wordFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/usr/share/dict/nederlands"_s;
    const char *dictFile = argc > 2 ? argv[2] : "/usr/share/hyphen/hyph_nl_NL.dic";
    // A count that is not a number makes atoi return 0, which max raises to one round.
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    QStringList lines;
    if (!lx::cp1252::readLines(wordFile, lines)) {
        std::fprintf(stderr, "Kan de woordenlijst %s niet lezen.\n", qPrintable(wordFile));
        return 1;
    }
    std::vector<QString> words;
    // Lowercased, one entry per kept word, in the same order as words.
    std::vector<std::string> latin1; // the dictionary is ISO-8859-1, as the word list
    for (const QString &line : std::as_const(lines)) {
        const QString word = line.trimmed();
        if (word.isEmpty())
            continue;
        words.push_back(word);
        latin1.push_back(word.toLower().toLatin1().toStdString());
    }
    HyphenDict *dict = hnj_hyphen_load(dictFile);
    if (!dict) {
        std::fprintf(stderr, "Kan het afbreekwoordenboek %s niet laden.\n", dictFile);
        return 1;
    }

    // The letter units and the stored splits are loaded before any timing, so loading is never
    // measured.
    const QString source = QStringLiteral(LX_SOURCE_DIR);
    Fonems::ReadFonemStrings(QDir(source).filePath(u"content/letters"_s));
    Syllables().OpenWith(StoredSplits(QDir(source).filePath(u"content/language/syllables.txt"_s)));
    const QString pattern = u"*ei*"_s;

    const double hyphen = WordsPerSecond(words.size(), rounds, [&] {
        size_t out = 0;
        std::vector<char> hyphens;
        std::string result;
        for (const std::string &w : latin1) {
            // libhyphen wants the hyphens buffer at least five bytes longer than the word.
            hyphens.assign(w.size() + 5, '\0');
            char **rep = nullptr;
            int *pos = nullptr;
            int *cut = nullptr;
            // rep, pos and cut are only allocated for non-standard breaks; they are freed below
            // for each word.
            hnj_hyphen_hyphenate2(dict, w.c_str(), int(w.size()), hyphens.data(), nullptr, &rep, &pos, &cut);
            result.clear();
            for (size_t i = 0; i < w.size(); ++i) {
                result += w[i];
                // An odd value at position i marks a break after character i.
                if (hyphens[i] & 1)
                    result += '-';
            }
            // The checksum is the total length of the hyphenated words.
            out += result.size();
            if (rep) {
                for (size_t i = 0; i < w.size(); ++i)
                    std::free(rep[i]);
                std::free(rep);
                std::free(pos);
                std::free(cut);
            }
        }
        return out;
    });
    const double syllables = WordsPerSecond(words.size(), rounds, [&] {
        size_t out = 0;
        for (const QString &w : words)
            out += size_t(Syllables().Split(w).size());
        return out;
    });
    const double units = WordsPerSecond(words.size(), rounds, [&] {
        size_t out = 0;
        for (const QString &w : words)
            out += size_t(Fonems::SplitInFonems(w).size());
        return out;
    });
    const double matches = WordsPerSecond(words.size(), rounds, [&] {
        // Starts at 1, so a word list in which nothing matches still gives a nonzero checksum.
        size_t out = 1;
        for (const QString &w : words)
            out += StrMatch::MatchWordPattern(w, pattern, false) ? 1 : 0;
        return out;
    });
    hnj_hyphen_free(dict);

    std::printf("%zu words from %s, best of %d rounds\n", words.size(), qPrintable(wordFile), rounds);
    std::printf("%-34s %12.0f words/s\n", "libhyphen (yardstick)", hyphen);
    // Ratio to libhyphen: 600,000 words/s against 300,000 prints 2.00.
    const auto row = [&](const char *name, double rate) {
        std::printf("%-34s %12.0f words/s   ratio %.2f\n", name, rate, rate / hyphen);
    };
    row("syllables (stored splits + rule)", syllables);
    row("letter units", units);
    row(qPrintable(u"pattern \"%1\""_s.arg(pattern)), matches);
    return 0;
}
