/*
 * Writes a group's report into the rich-text control behind a TMakeRTF. The report has a bold
 * heading and an introduction, then, for each pupil with settings, a section with results, a
 * judged difficulty and the pupil's difficult words. The difficult words are laid out in two
 * columns: as tab-separated lines, or in HTML mode wrapped in control-character markers that
 * MailHtmlFromRtf later turns into table tags. Text accumulates in the order of the append calls.
 */
#include "foundation/reports/groupreport.h"

#include "foundation/print/makertf.h"
#include "platform/text/numbers.h"

#include <QTextEdit>

using namespace Qt::StringLiterals;
using lx::printing::TMakeRTF;

namespace Reports {

namespace {

// The marker characters of the difficult-words table in HTML mode.
const QChar TableStart(2);
const QChar TableEnd(3);
const QChar RowStart(5);
const QChar RowEnd(6);
// CellStart is 0x0E and CellEnd is 0x0F, the [$0E] and [$0F] markers that MailHtmlFromRtf
// replaces.
const QChar CellStart(14);
const QChar CellEnd(15);

QString difficultyText(int band, const QString &firstName)
{
    // Bands 0 to 3 pick increasingly positive sentences, and any higher band reads as easy.
    switch (band) {
    case 0: return u"De oefeningen of instellingen zijn te moeilijk voor "_s + firstName + u". "_s;
    case 1: return u"De oefeningen zijn moeilijk voor "_s + firstName + u". "_s;
    case 2: return firstName + u" kan de oefeningen met moeite aan. "_s;
    case 3: return firstName + u" kan de oefeningen goed aan. "_s;
    default: return u"De oefeningen gaan "_s + firstName + u" gemakkelijk af. "_s;
    }
}

void writeResults(TMakeRTF &rtf, const TPupilReport &pupil)
{
    const QString &name = pupil.firstName;
    const int turns = int(pupil.turns.size());
    const int passed = CountPassed(pupil.turns, pupil.dictationNorm);
    rtf.AppendLine(name + u" heeft de laatste "_s + QString::number(turns) + u" beurten "_s + PassedLevelsText(passed)
                   + u". "_s);
    // A negative band means no judgement, so the sentence is left out.
    if (const int band = JudgedDifficultyBand(pupil.turns, passed); band >= 0)
        rtf.AppendText(difficultyText(band, name));
    if (TypesFewDictationWords(pupil.turns)) {
        rtf.AppendText(name + u" typt weining woorden bij de oefening: \"Typ het woord dat de juffrow zegt\". "_s
                       u"Dit is een dicteeoefening die de training van spellingscategorie afrondt. "_s);
    }
}

void writePupil(TMakeRTF &rtf, const TPupilReport &pupil, const QDate &today, bool htmlMode)
{
    // A locked pupil gets one sentence without a line end, and the blank line the caller appends
    // ends it.
    if (pupil.locked) {
        rtf.AppendText(pupil.firstName + u" is op het ogenblik aan het oefenen."_s);
        return;
    }
    rtf.AppendStyledLine(pupil.fullName, lx::printing::fsUnderline);
    if (pupil.turns.isEmpty()) {
        rtf.AppendLine(pupil.firstName + u" heeft nog niet met de oefeningenmap \""_s + pupil.folderName
                       + u"\" gewerkt."_s);
    } else {
        writeResults(rtf, pupil);
        AddDifficultWords(rtf, pupil.firstName, pupil.personalWords, today, htmlMode);
    }
    rtf.AppendLine(QString());
}

QString entryText(const TDifficultWord &word)
{
    return word.word + u" ("_s + word.answer + u": "_s + QString::number(word.errorCount) + u')';
}

} // namespace

// For example, 0 gives "geen niveaus", 1 gives the singular "1 niveau" and 3 gives "3 niveaus".
QString PassedLevelsText(int passed)
{
    if (passed == 0)
        return u"geen niveaus voldoende gemaakt"_s;
    if (passed == 1)
        return u"1 niveau voldoende gemaakt"_s;
    return QString::number(passed) + u" niveaus voldoende gemaakt"_s;
}

void WriteGroupReport(TMakeRTF &rtf, const TGroupReport &group, const QDate &today, bool htmlMode)
{
    // Clearing first means the control holds only this group's report.
    rtf.RichEdit()->clear();
    rtf.AppendStyledLine(u"Rapportage Lexvane 3 "_s + group.groupName + u' ' + lx::shortDate(today), lx::printing::fsBold);
    rtf.AppendLine(QString());
    rtf.AppendText(u"Dit rapport heeft steeds betrekking op de resultaten in de huidige oefeningenmap van de leerling. "_s);
    rtf.AppendText(u"Verder gaat de rapportage uit van de huidige leerlinginstellingen."_s);
    rtf.AppendLine(QString());
    rtf.AppendLine(QString());
    for (const TPupilReport &pupil : group.pupils) {
        if (pupil.hasSettings)
            writePupil(rtf, pupil, today, htmlMode);
        // Runs for every pupil, so a pupil without settings still leaves an empty line.
        rtf.AppendLine(QString());
    }
}

void AddDifficultWords(TMakeRTF &rtf, const QString &firstName, const QString &personalWords, const QDate &today,
                       bool htmlMode)
{
    const QList<TDifficultWord> words = CurrentDifficultWords(personalWords, today);
    if (words.isEmpty())
        return;
    // SetTabs drops the last position, so this sets a single stop at 160 pt for the second column.
    rtf.SetTabs({160, 230});
    QStringList entries;
    for (const TDifficultWord &word : words)
        entries.append(entryText(word));
    // Padding to an even count gives both columns the same number of rows.
    if (entries.size() % 2 == 1)
        entries.append(QString());
    rtf.AppendText(u"De moeilijke-woordenlijst van "_s + firstName + u" bestaat uit "_s);
    // The count is of the words themselves, not of the padded entries.
    rtf.AppendText(QString::number(words.size()) + u" woorden. "_s);
    rtf.AppendText(u"De volgende woorden vindt "_s + firstName
                   + u" het moeilijkst (van boven naar beneden en van links naar rechts)."_s);
    rtf.AppendLine(QString());
    rtf.AppendLine(QString());

    // Entries fill the columns top to bottom. With 5 words, padding gives 6 entries and 3 rows,
    // and row i pairs entry i with entry 3 + i, so the right column holds words 4 and 5 and a
    // blank.
    const qsizetype rows = entries.size() / 2;
    if (htmlMode) {
        QString table(TableStart);
        for (qsizetype i = 0; i < rows; ++i) {
            // The tab before the right entry stays inside its cell.
            table += QString(RowStart) + CellStart + entries.at(i) + CellEnd + CellStart + u'\t' + entries.at(rows + i)
                     + CellEnd + RowEnd;
        }
        table += TableEnd;
        rtf.AppendText(table);
    } else {
        for (qsizetype i = 0; i < rows; ++i)
            rtf.AppendLine(entries.at(i) + u'\t' + entries.at(rows + i));
    }
    rtf.AppendLine(QString());
    rtf.AppendLine(u"Achter ieder woord ziet u tussen haakjes hoe vaak het woord fout gespeld is en welke fouten "_s
                   u"de leerling maakte. "_s);
}

} // namespace Reports
