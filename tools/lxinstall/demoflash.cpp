/*
 * Records the flashed parts of the words of the speaking exercises on page 6 into the VOICE table,
 * where TextStr is the key. flashWords gathers those words from Exer and LISTS. AddFlashRecordings
 * loads the phoneme strings and the stored syllable splits, then splits each word into parts. For
 * every step it records one part with RecordWord, unless that key has already been recorded in
 * this run or is already in the table.
 */
#include "tools/lxinstall/demoflash.h"
#include "tools/lxinstall/demoschool.h"

#include "exercises/support/flashing.h"
#include "exercises/support/spellingerror.h"
#include "exercises/support/wordlistrules.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace lx::install {

namespace {

constexpr int kFlashPage = 6;

// The words of every speaking exercise of the page, as the module reads them.
QStringList flashWords(lx::db::TSession &session)
{
    // Exer is walked in full; for each matching exercise, LISTS is searched by WordListNo.
    lx::db::TTable exer(Aliases::Product, u"Exer"_s);
    exer.SetSession(session);
    exer.Open();
    lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetSession(session);
    lists.Open();
    QStringList words;
    for (exer.First(); !exer.Eof(); exer.Next()) {
        // Only exercises on kFlashPage that have UseVoice set are used.
        if (exer.FieldByName(u"ExercisePageNo"_s).AsInteger() != kFlashPage || !exer.FieldByName(u"UseVoice"_s).AsBoolean())
            continue;
        // An exercise whose word list cannot be found adds no words. The same word may come from
        // several exercises.
        if (lists.Locate(u"WordListNo"_s, exer.FieldByName(u"WordListNo"_s).AsInteger()))
            words << lx::exercise::WordListItems(lists.FieldByName(u"Lines"_s).AsString(),
                                                 lx::exercise::RulesForModule(kFlashPage));
    }
    return words;
}

} // namespace

void AddFlashRecordings(lx::db::TSession &session, const QString &productDir,
                        const QHash<QString, QString> &storedSplits, QStringList &report)
{
    // Without espeak-ng the call returns without adding a report line.
    if (QStandardPaths::findExecutable(u"espeak-ng"_s).isEmpty())
        return;  // the word recordings already said so
    Fonems::ReadFonemStrings(productDir);
    TSyllables syllables;
    syllables.OpenWith(storedSplits);

    QTemporaryDir temp;
    lx::db::TTable voice(Aliases::Speech, u"VOICE"_s);
    voice.SetSession(session);
    voice.Open();
    QSet<QString> done;
    int recorded = 0;
    for (const QString &word : flashWords(session)) {
        const auto parts = lx::exercise::flashing::PartsOf(word, syllables.Split(word), lx::exercise::LetterUnits(word));
        // Steps run from 1 to the number of parts. RecordingText gives the key for the step, and
        // part step-1 is the audio that gets recorded.
        for (int step = 1; step <= parts.parts.size(); ++step) {
            const QString key = lx::exercise::flashing::RecordingText(parts, step);
            // The done set stops repeated words in this run from being recorded twice; Locate
            // skips recordings from earlier runs.
            if (done.contains(key) || voice.Locate(u"TextStr"_s, key))
                continue;
            // The key is marked before recording, so a part that fails to record is not tried
            // again for a later word.
            done.insert(key);
            // Every part reuses the same temporary file, and the directory is removed when temp
            // goes out of scope.
            const QString wav = temp.filePath(u"deel.wav"_s);
            QFile file(wav);
            // If recording or reading the wav fails, the part is skipped and not counted.
            if (!RecordWord(parts.parts.at(step - 1), wav) || !file.open(QIODevice::ReadOnly))
                continue;
            voice.Append();
            voice.FieldByName(u"TextStr"_s).SetAsString(key);
            voice.FieldByName(u"Sound"_s).SetAsBytes(file.readAll());
            voice.Post();
            ++recorded;
        }
    }
    voice.Close();
    // Only the recordings added in this run are counted.
    report.append(u"%1 lettergrepen en klanken van flitswoorden ingesproken."_s.arg(recorded));
}

} // namespace lx::install
