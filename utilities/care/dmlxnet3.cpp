#include "utilities/care/dmlxnet3.h"

#include "foundation/language/xstringlist.h"
#include "foundation/reports/resultrules.h"
#include "platform/db/table.h"
#include "platform/text/numbers.h"

using namespace Qt::StringLiterals;

namespace Care {
namespace {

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

int Tdmlx::PassedCount()
{
    const int norm = tbPupilSettings->FieldByName(u"Ex8PercCorrect"_s).AsInteger();
    int passed = 0;
    for (tbResults->First(); !tbResults->Eof(); tbResults->Next())
        passed += Reports::CountsAsPassed(Reports::TurnFacts(*tbResults), norm) ? 1 : 0;
    return passed;
}

void Tdmlx::WriteBody()
{
    if (PupilIsPractising())
        return;
    tbExerciseMaps->FindKey({tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger()});
    const int turns = tbResults->RecordCount();
    if (turns == 0) {
        Append(FirstName + u" heeft nog niet met de oefeningenmap "_s + Quote
               + tbExerciseMaps->FieldByName(u"Name"_s).AsString() + Quote + u" gewerkt."_s);
    } else {
        WriteSummary(turns);
        WriteTypingNote();
        if (!tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString().isEmpty())
            WriteDifficultWords();
    }
    Line();
}

void Tdmlx::WriteSummary(int turns)
{
    const int passed = PassedCount();
    Append(u"%1 heeft de laatste %2 beurten "_s.arg(FirstName).arg(turns));
    if (passed == 0)
        Append(u"geen niveaus voldoende gemaakt"_s);
    else if (passed == 1)
        Append(u"1 niveau voldoende gemaakt"_s);
    else
        Append(u"%1 niveaus voldoende gemaakt"_s.arg(passed));
    Line(u". "_s);
    if (turns < TurnsLooked)
        return;
    const int p = lx::percentage(passed, turns);
    if (p <= 20)
        Append(u"De oefeningen of instellingen zijn te moeilijk voor %1. "_s.arg(FirstName));
    else if (p <= 50)
        Append(u"De oefeningen zijn moeilijk voor %1. "_s.arg(FirstName));
    else if (p <= 60)
        Append(u"%1 kan de oefeningen met moeite aan. "_s.arg(FirstName));
    else if (p <= 80)
        Append(u"%1 kan de oefeningen goed aan. "_s.arg(FirstName));
    else
        Append(u"De oefeningen gaan %1 gemakkelijk af. "_s.arg(FirstName));
}

void Tdmlx::WriteTypingNote()
{
    int typing = 0;
    int few = 0;
    for (tbResults->First(); !tbResults->Eof(); tbResults->Next()) {
        if (!Reports::IsDictation(tbResults->FieldByName(u"ExerciseName"_s).AsString()))
            continue;
        ++typing;
        few += tbResults->FieldByName(u"ItemCount"_s).AsInteger() <= 7 ? 1 : 0;
    }
    if (typing > 5 && lx::percentage(few, typing) > 40)
        Append(FirstName + u" typt weining woorden bij de oefening: "_s + Quote + u"Typ het woord dat de juffrow zegt"_s
               + Quote + u". Dit is een dicteeoefening die de training van spellingscategorie afrondt. "_s);
}

void Tdmlx::WriteDifficultWords()
{
    TXStringList words(u"ErrorCount|WordStr|Date|AnswerStr|CAangeboden|"_s);
    words.SetText(tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString());
    // Only the last 28 days count; a line whose date cannot be read is passed over.
    for (int i = int(words.size()) - 1; i >= 0; --i) {
        words.RP = i;
        const QDate date = ParseDashedDate(words.GetValueAsString(u"Date"_s));
        if (!date.isValid() || DaysApart(date, m_context.today) > 28)
            words.removeAt(i);
    }
    if (words.isEmpty())
        return;
    Tabs({160, 230});
    words.SortList(u"ErrorCount"_s);
    QStringList entries;
    for (int i = int(words.size()) - 1; i >= 0; --i) {
        words.RP = i;
        entries << u"%1 (%2: %3)"_s.arg(words.GetValueAsString(u"WordStr"_s), words.GetValueAsString(u"AnswerStr"_s),
                                       words.GetValueAsString(u"ErrorCount"_s));
    }
    Append(u"De moeilijke-woordenlijst van %1 bestaat uit "_s.arg(FirstName));
    Append(u"%1 woorden. "_s.arg(words.size()));
    Append(u"De volgende woorden vindt %1 het moeilijkst (van boven naar beneden en van links naar rechts)."_s.arg(FirstName));
    Line();
    Line();
    Line();
    const QStringList columns = TwoColumns(entries);
    for (int i = 0; i < columns.size(); i += 2) {
        Append(columns.at(i));
        Line(columns.at(i + 1));
    }
    Line();
    Line(u"Achter ieder woord ziet u tussen haakjes hoe vaak het woord fout gespeld is en welke fouten de leerling maakte. "_s);
}

} // namespace Care
