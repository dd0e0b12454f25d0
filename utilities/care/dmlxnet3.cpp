/*
 * Writes this product's section of the care overview. OpenTables opens three read-only tables.
 * PSettings follows the pupils cursor by PupilNo, and Results follows PSettings by PupilNo and
 * ExerciseMapNo. EMAPS is only searched by key. WriteBody stops when the pupil is practising. With
 * no turns it names the folder. Otherwise it writes the summary, the typing note and, when
 * PersonalWords has text, the difficult words. The turn rules come from Reports, so PassedCount
 * and the summary count passed turns in the same way.
 */
#include "utilities/care/dmlxnet3.h"

#include "foundation/language/xstringlist.h"
#include "foundation/reports/resultrules.h"
#include "platform/db/table.h"

using namespace Qt::StringLiterals;

namespace Care {
namespace {

// The database alias that every table of this section opens under.
const QString Alias = u"Lexvane"_s;
const QString Quote = u"\""_s;

} // namespace

Tdmlx::Tdmlx(const TReportContext &context)
    : TCareSection(context)
{
}

Tdmlx::~Tdmlx() = default;

void Tdmlx::OpenTables()
{
    // The tables stay open from one pupil to the next, so the call from WriteSection after Open
    // returns here. If an earlier attempt threw before the settings table was active, all three
    // tables are built again.
    if (tbPupilSettings && tbPupilSettings->Active())
        return;
    tbPupilSettings = std::make_unique<lx::db::TTable>(Alias, u"PSettings"_s);
    tbPupilSettings->SetReadOnly(true);
    tbPupilSettings->SetMasterSource(m_context.pupils);
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbResults = std::make_unique<lx::db::TTable>(Alias, u"Results"_s);
    tbResults->SetReadOnly(true);
    tbResults->SetIndexName(u"ind_PupilNo_ExerciseMapNo"_s);
    tbResults->SetMasterSource(tbPupilSettings.get());
    tbResults->SetMasterFields(u"PupilNo;ExerciseMapNo"_s);
    tbExerciseMaps = std::make_unique<lx::db::TTable>(Alias, u"EMAPS"_s);
    tbExerciseMaps->SetReadOnly(true);
    tbPupilSettings->Open();
    tbResults->Open();
    tbExerciseMaps->Open();
}

int Tdmlx::SettingsRowCount()
{
    return tbPupilSettings->RecordCount();
}

QList<Reports::TTurnFacts> Tdmlx::Turns()
{
    QList<Reports::TTurnFacts> turns;
    // Walks the whole results cursor, which through its master link covers the current pupil and
    // folder. It leaves the cursor at Eof.
    for (tbResults->First(); !tbResults->Eof(); tbResults->Next())
        turns.append(Reports::TurnFacts(*tbResults));
    return turns;
}

int Tdmlx::PassedCount()
{
    // Uses the same threshold field, Ex8PercCorrect, as WriteSummary, so both report the same
    // passed count.
    return Reports::CountPassed(Turns(), tbPupilSettings->FieldByName(u"Ex8PercCorrect"_s).AsInteger());
}

void Tdmlx::WriteBody()
{
    if (PupilIsPractising())
        return;
    // Positions the exercise-map table on the pupil's current folder. Its Name is read only by the
    // no-turns sentence.
    tbExerciseMaps->FindKey({tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger()});
    const QList<Reports::TTurnFacts> turns = Turns();
    if (turns.isEmpty()) {
        Append(FirstName + u" heeft nog niet met de oefeningenmap "_s + Quote
               + tbExerciseMaps->FieldByName(u"Name"_s).AsString() + Quote + u" gewerkt."_s);
    } else {
        WriteSummary(turns);
        WriteTypingNote(turns);
        if (!tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString().isEmpty())
            WriteDifficultWords();
    }
    Line();
}

void Tdmlx::WriteSummary(const QList<Reports::TTurnFacts> &turns)
{
    const int passed = Reports::CountPassed(turns, tbPupilSettings->FieldByName(u"Ex8PercCorrect"_s).AsInteger());
    // The number announced is the count of all turns read. With 5 turns the sentence reads "de
    // laatste 5 beurten", not TurnsLooked.
    Append(u"%1 heeft de laatste %2 beurten "_s.arg(FirstName).arg(turns.size()));
    if (passed == 0)
        Append(u"geen niveaus voldoende gemaakt"_s);
    else if (passed == 1)
        Append(u"1 niveau voldoende gemaakt"_s);
    else
        Append(u"%1 niveaus voldoende gemaakt"_s.arg(passed));
    Line(u". "_s);
    // -1 writes no advice sentence. Any value above 3 falls to the default, the "easy" sentence.
    switch (Reports::JudgedDifficultyBand(turns, passed)) {
    case -1: break;
    case 0: Append(u"De oefeningen of instellingen zijn te moeilijk voor %1. "_s.arg(FirstName)); break;
    case 1: Append(u"De oefeningen zijn moeilijk voor %1. "_s.arg(FirstName)); break;
    case 2: Append(u"%1 kan de oefeningen met moeite aan. "_s.arg(FirstName)); break;
    case 3: Append(u"%1 kan de oefeningen goed aan. "_s.arg(FirstName)); break;
    default: Append(u"De oefeningen gaan %1 gemakkelijk af. "_s.arg(FirstName)); break;
    }
}

void Tdmlx::WriteTypingNote(const QList<Reports::TTurnFacts> &turns)
{
    if (Reports::TypesFewDictationWords(turns))
        Append(FirstName + u" typt weining woorden bij de oefening: "_s + Quote + u"Typ het woord dat de juffrow zegt"_s
               + Quote + u". Dit is een dicteeoefening die de training van spellingscategorie afrondt. "_s);
}

void Tdmlx::WriteDifficultWords()
{
    TXStringList words(u"ErrorCount|WordStr|Date|AnswerStr|CAangeboden|"_s);
    words.SetText(tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString());
    // Only the last 28 days count; a line whose date cannot be read is passed over.
    for (int i = int(words.size()) - 1; i >= 0; --i) {
        // The loop runs from the last index down, so removing line i never shifts a line still to
        // be visited. RP is set to i before each field is read.
        words.RP = i;
        const QDate date = ParseDashedDate(words.GetValueAsString(u"Date"_s));
        // DaysApart ignores direction, so a date 29 days away on either side is dropped and one 28
        // days away is kept.
        if (!date.isValid() || DaysApart(date, m_context.today) > 28)
            words.removeAt(i);
    }
    if (words.isEmpty())
        return;
    Tabs({160, 230});
    // The entries are then read from the last row to the first, the reverse of the order SortList
    // leaves.
    words.SortList(u"ErrorCount"_s);
    QStringList entries;
    for (int i = int(words.size()) - 1; i >= 0; --i) {
        words.RP = i;
        entries << u"%1 (%2: %3)"_s.arg(words.GetValueAsString(u"WordStr"_s), words.GetValueAsString(u"AnswerStr"_s),
                                       words.GetValueAsString(u"ErrorCount"_s));
    }
    Append(u"De moeilijke-woordenlijst van %1 bestaat uit "_s.arg(FirstName));
    // The count is taken after the 28-day filter, so it is the number of words listed below.
    Append(u"%1 woorden. "_s.arg(words.size()));
    Append(u"De volgende woorden vindt %1 het moeilijkst (van boven naar beneden en van links naar rechts)."_s.arg(FirstName));
    Line();
    Line();
    Line();
    // TwoColumns gives left and right strings in turn. Each left string is appended and its right
    // string, which starts with a tab, ends the line at the tab stops set above. For example, 5
    // words give 3 lines: words 1 to 3 run down the left and words 4 and 5 down the right.
    const QStringList columns = TwoColumns(entries);
    for (int i = 0; i < columns.size(); i += 2) {
        Append(columns.at(i));
        Line(columns.at(i + 1));
    }
    Line();
    Line(u"Achter ieder woord ziet u tussen haakjes hoe vaak het woord fout gespeld is en welke fouten de leerling maakte. "_s);
}

} // namespace Care
