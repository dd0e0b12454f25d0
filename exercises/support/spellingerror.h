#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// What kind of spelling mistake a typed word holds, and where: the typed word comes back with
// the wrong part between "*" (kind 1 inserts "*  *" where a letter unit is missing).
namespace lx::exercise {

enum class TSpellingError : std::uint8_t {
    seNoMistake = 0,
    seLetterTooFew = 1,
    seLetterTooMany = 2,
    seLettersTurned = 3,
    seLetterWrong = 4,
    seUnrecognizedMistake = 5,
};

// Cuts a word into its letter units; joining them gives the word back.
using UnitSplitter = std::function<QStringList(const QString &)>;

// The letter units of the program's letter lists.
QStringList LetterUnits(const QString &word);

// Classifies typed against expected; when the kind is not 0, typed becomes the marked answer.
TSpellingError ClassifySpellingError(QString &typed, const QString &expected,
                                     const UnitSplitter &units = LetterUnits);

QString JoinStrings(const QStringList &list);

// The typed word of a marked answer: "*  *" and then every "*" removed.
QString UnmarkedAnswer(const QString &marked);
// Key of the SPELLING table: expected word, separator, the typed word without marking.
QString SpellingKey(const QString &expected, const QString &marked, QChar separator = u'=');

// Where the explanation of a mistake comes from: the remark tied to this very mistake when the
// teacher wrote one, else the general remark of its kind; nullopt when neither exists.
struct RemarkSource
{
    std::function<std::optional<int>(const QString &key)> spellingRemark;  // SPELLING.Remark by key
    std::function<std::optional<QString>(int remark)> remarkText;          // REMARKS.RemarkStr
};
std::optional<QString> LookUpRemark(const RemarkSource &source, const QString &key,
                                    TSpellingError kind);

// The marked part of an answer: text before the first "*", between it and the next "*".
struct MarkedParts
{
    QString shown;   // the answer with every "*" removed
    QString before;  // the characters before the first "*"
    QString marked;  // the characters between the first and the second "*"
};
MarkedParts SplitMarkedAnswer(const QString &marked);

} // namespace lx::exercise
