/*
 * Writes Pelmo's section of the care overview from five read-only tables. psettings and TYPELIST
 * follow the pupils cursor. RESULTS follows psettings by PupilNo and WordListMapNo. LMAPS and
 * LISTS are only searched by key. WriteBody looks at the newest result and writes one of three
 * statuses: reading texts, typing over with the typing list, or reading. Reading needs at least
 * TurnsLooked turns and adds a band and advice from the progress in pages. The LISTS and RESULTS
 * cursor positions are shared: GoToCurrentList, Gained and FirstListWord each move them before
 * reading. EnoughTurns stores m_turns for WriteStatus, which runs after it.
 */
#include "utilities/care/dmpelmonet3.h"

#include "foundation/language/streamparser.h"
#include "foundation/language/syllables.h"
#include "foundation/print/xrtf.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/numbers.h"

using namespace Qt::StringLiterals;

namespace Care {
namespace {

const QString Alias = u"Pelmo"_s;
const QString Quote = u"\""_s;
// Passed to WriteStatus as a plain int.
enum StatusKind { ReadingTexts, Typing, Reading };

} // namespace

Tdmpelmo::Tdmpelmo(const TReportContext &context)
    : TCareSection(context)
{
}

Tdmpelmo::~Tdmpelmo() = default;

// Turns a ToonWijze number into its name. There are 13 names, for 0 to 12, and any other number
// gives an empty string.
QString Tdmpelmo::ShowModeName(int toonWijze)
{
    static const QStringList names{u"het gehele woord"_s, u"in letters"_s, u"in lettergrepen"_s, u"half"_s,
                                   u"alleen de medeklinkers"_s, u"in clusters"_s, u"klank gebaren"_s,
                                   u"links pelmoen"_s, u"rechts pelmoen"_s, u"clusters van rechts naar links"_s,
                                   u"letters in willekeurige volgorde"_s, u"Lettergrepen in willekeurige volgorde"_s,
                                   u"Woorden in willekeurige volgorde"_s};
    return toonWijze >= 0 && toonWijze < names.size() ? names.at(toonWijze) : QString();
}

void Tdmpelmo::OpenTables()
{
    // As in the other sections, tables already open are kept, and a failed earlier attempt
    // rebuilds them all.
    if (tbPupilSettings && tbPupilSettings->Active())
        return;
    // Every table of this section is opened read-only.
    auto table = [](const QString &name) {
        auto t = std::make_unique<lx::db::TTable>(Alias, name);
        t->SetReadOnly(true);
        return t;
    };
    tbPupilSettings = table(u"psettings"_s);
    tbPupilSettings->SetMasterSource(m_context.pupils);
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbTypeLists = table(u"TYPELIST"_s);
    tbTypeLists->SetMasterSource(m_context.pupils);
    tbTypeLists->SetMasterFields(u"PupilNo"_s);
    tbResults = table(u"RESULTS"_s);
    tbResults->SetIndexName(u"byPupilNo&WordListMapNo"_s);
    tbResults->SetMasterSource(tbPupilSettings.get());
    tbResults->SetMasterFields(u"PupilNo;WordListMapNo"_s);
    tbWordListMaps = table(u"LMAPS"_s);
    tbWordLists = table(u"LISTS"_s);
    for (auto *t : {tbPupilSettings.get(), tbTypeLists.get(), tbResults.get(), tbWordListMaps.get(), tbWordLists.get()})
        t->Open();
}

int Tdmpelmo::SettingsRowCount()
{
    return tbPupilSettings->RecordCount();
}

void Tdmpelmo::WriteBody()
{
    if (PupilIsPractising())
        return;
    // Moves to the newest result. IsEmpty guards the field reads, so without turns only the
    // reading branch is tried. StandardList 2 is tested first, so a result that is also TypeOver
    // counts as reading texts.
    tbResults->Last();
    const bool anyTurn = !tbResults->IsEmpty();
    if (anyTurn && tbResults->FieldByName(u"StandardList"_s).AsInteger() == 2) {
        WriteStatus(ReadingTexts);
    } else if (anyTurn && tbResults->FieldByName(u"TypeOver"_s).AsBoolean()) {
        WriteStatus(Typing);
        WriteTypingList();
    } else if (EnoughTurns()) {
        // Progress as a percentage of the turns looked at, rounded half to even. A gain of 3 gives
        // 37.5, which rounds to 38. A gain of 5 gives 62.5, which rounds to 62.
        const int gainPercent = int(lx::roundHalfEven(Gained() * 100.0 / TurnsLooked));
        WriteStatus(Reading);
        WriteBand(gainPercent);
        WriteAdvice(gainPercent);
    }
}

bool Tdmpelmo::EnoughTurns()
{
    // Stored for WriteStatus, which announces the number of turns.
    m_turns = tbResults->RecordCount();
    tbWordListMaps->FindKey({tbPupilSettings->FieldByName(u"WordListMapNo"_s).AsInteger()});
    const QString name = tbWordListMaps->FieldByName(u"Name"_s).AsString();
    if (m_turns >= TurnsLooked)
        return true;
    if (m_turns > 0)
        Italic(u"%1 heeft pas %2 keer met de woordenlijstmap \"%3\" gewerkt. Daar kan ik nog niets over zeggen."_s
                   .arg(FirstName)
                   .arg(m_turns)
                   .arg(name));
    else
        Italic(u"%1 heeft nog niet met de woordenlijstmap \"%2\" gewerkt."_s.arg(FirstName, name));
    return false;
}

void Tdmpelmo::GoToCurrentList()
{
    tbWordLists->FindKey({tbPupilSettings->FieldByName(u"WordListNo"_s).AsInteger()});
}

int Tdmpelmo::Gained()
{
    GoToCurrentList();
    const int now = tbWordLists->FieldByName(u"Page"_s).AsInteger();
    tbResults->Last();
    // Steps back TurnsLooked rows from the newest result. With 10 turns this lands on the second
    // row, and that row's word list gives the earlier page.
    tbResults->MoveBy(-TurnsLooked);
    tbWordLists->FindKey({tbResults->FieldByName(u"WordListNo"_s).AsInteger()});
    const int before = tbWordLists->FieldByName(u"Page"_s).AsInteger();
    // For example, current page 14 and earlier page 11 give 3. A negative result means the current
    // list lies on an earlier page.
    return now - before;
}

void Tdmpelmo::WriteStatus(int kind)
{
    GoToCurrentList();
    const QString list = tbWordLists->FieldByName(u"Name"_s).AsString();
    const QString mode = ShowModeName(tbPupilSettings->FieldByName(u"ToonWijze"_s).AsInteger());
    auto duration = [this](const QString &field) {
        // Written with a decimal comma, so 0.3 appears as "0,3".
        return QString::number(tbPupilSettings->FieldByName(field).AsFloat()).replace(u'.', u',');
    };
    if (kind == ReadingTexts) {
        Append(FirstName + u" heeft het laatst gewerkt met aan snellezen van teksten. "_s);
        Append(u"%1 werkt nu aan de tekst: %2. "_s.arg(FirstName, list));
        return;
    }
    if (kind == Typing) {
        Append(FirstName + u" heeft het laatst gewerkt aan het natypen van de woordenlijst. "_s);
        Append(u"%1 werkt nu aan de lijst: %2. "_s.arg(FirstName, list));
        Line(u"De toonwijze is \"%1\", de pelmoduur %2 sec. "_s.arg(mode, duration(u"PelmoDuurNaTypen"_s)));
        return;
    }
    // Gained below moves the cursors again, so the map name is read here from a fresh key lookup.
    tbWordListMaps->FindKey({tbPupilSettings->FieldByName(u"WordListMapNo"_s).AsInteger()});
    Append(u"%1 heeft nu %2"_s.arg(FirstName).arg(m_turns));
    Append(u" keer met de woordenlijstmap \"%1\" gewerkt. "_s.arg(tbWordListMaps->FieldByName(u"Name"_s).AsString()));
    Line(u"De toonwijze is \"%1\", de pelmoduur %2 sec. "_s.arg(mode, duration(u"PelmoDuurOplezen"_s)));
    Append(u"%1 is de laatste 8 beurten "_s.arg(FirstName));
    // Gained is computed again here with the same cursor moves, so it matches the value WriteBody
    // used for the percentage.
    const int gained = Gained();
    if (gained == 0)
        Append(u"niet vooruit gegaan"_s);
    else if (gained == 1)
        Append(u"1 niveau vooruit gegegaan"_s);
    else if (gained >= 2)
        Append(u"%1 niveaus vooruit gegegaan"_s.arg(gained));
    else if (gained == -1)
        Append(u"1 niveau achteruitgegaan "_s);
    else
        Append(u"%1 niveaus achteruit gegaan "_s.arg(-gained));
    // A gain of more than TurnsLooked pages, or any loss, gets a note that the teacher probably
    // moved the pupil.
    if (gained > TurnsLooked) {
        Append(u" (als de vooruitgang groter is dan het aantal beurten, "_s);
        Append(u"dan is de leerling waarschijnlijk door de leerkracht vooruit gezet)"_s);
    } else if (gained < 0) {
        Append(u" (als de leerling achteruit is gegaan, "_s);
        Append(u"dan is de leerling waarschijnlijk door de leerkracht achteruit gezet)"_s);
    }
    Append(u". "_s);
}

void Tdmpelmo::WriteBand(int gainPercent)
{
    // 31 to 39 has no sentence of its own: it is read as part of "goed te doen".
    if (gainPercent < 0 || gainPercent > 100)
        return;
    // The bands are 0 to 20 too hard, 21 to 39 manageable, 40 to 60 handled well, and 61 to 100
    // too easy. For example, 38 gives "goed te doen".
    if (gainPercent <= 20)
        Append(u"De woordenlijsten of instellingen zijn te moeilijk voor %1."_s.arg(FirstName));
    else if (gainPercent <= 39)
        Append(u"De woordenlijsten zijn goed te doen voor %1."_s.arg(FirstName));
    else if (gainPercent <= 60)
        Append(u"%1 kan de woordenlijsten goed aan."_s.arg(FirstName));
    else
        Append(u"De woordenlijsten of instellingen zijn te gemakkelijk voor %1."_s.arg(FirstName));
}

QString Tdmpelmo::FirstListWord()
{
    GoToCurrentList();
    TStreamParser parser;
    parser.AddLetterSymbols(u"!&()-:;,.\""_s);
    // The list's Lines text is encoded to cp1252 before the parser looks for the first word. The
    // punctuation given above is added to the parser's letter symbols.
    return parser.FindFirst(lx::cp1252::encode(tbWordLists->FieldByName(u"Lines"_s).AsString()));
}

bool Tdmpelmo::ListHasSentences()
{
    // An underscore in the first word is what marks the list as made of sentences.
    return FirstListWord().contains(u'_');
}

bool Tdmpelmo::ListHasSeveralSyllables()
{
    const QString word = FirstListWord();
    // A sentence list never counts as having several syllables, so in mode 0 at most one of the
    // two list paragraphs is written.
    return !word.contains(u'_') && Syllables().GetSyllableCount(word) > 1;
}

void Tdmpelmo::WriteAdvice(int gainPercent)
{
    // Advice is given only in the lowest band (0 to 20) and the highest band (61 to 100), the same
    // edges WriteBand uses. Values from 21 to 60 get none.
    if (gainPercent >= 0 && gainPercent <= 20)
        WriteTooHard();
    else if (gainPercent >= 61 && gainPercent <= 100)
        WriteTooEasy();
}

void Tdmpelmo::WriteTooHard()
{
    const auto value = [this](const QString &field) { return tbPupilSettings->FieldByName(field); };
    const double pelmo = value(u"PelmoDuurOplezen"_s).AsFloat();
    const int norm = value(u"NormOplezen"_s).AsInteger();
    const int mode = value(u"ToonWijze"_s).AsInteger();
    if (pelmo < 1.0) {
        // Suggests 0.2 seconds more, capped at 1.0. For example, 0.5 becomes 0.7 and 0.9 becomes
        // 1.0.
        const double t = std::min(pelmo + 0.2, 1.0);
        Line();
        Append(u"U kunt proberen om %1 wat meer tijd geven door de pelmoduur "_s.arg(FirstName));
        Append(u"in te stellen op %1. "_s.arg(lx::dutchNumber(t, 2)));
        Append(u"Later kunt u deze woordenlijsten dan nog eens oefenen met een kortere pelmoduur "_s);
        Append(u"(tussen de 0,2 en 0,3 sec.). "_s);
    }
    if (norm > 30 && norm <= 60) {
        // Lowers the norm by 5 but not below 30. For example, 50 becomes 45 and 33 becomes 30. A
        // norm of 30 or less gets no sentence here.
        Append(u"U kunt de norm voor de volgende lijst misschien verlagen naar %1. "_s.arg(std::max(30, norm - 5)));
    } else if (norm > 60) {
        Line();
        Append(u"De door u ingestelde norm voor de volgende lijst van "_s);
        Append(u"%1 woorden per minuut, ligt erg hoog."_s.arg(norm));
        Append(u"Als vuistregel hanteert u als norm tot 45 als het om woorden gaat en "_s);
        Append(u"tot 60 als u letters pelmot. Dit zijn richtlijnen, u moet ze aanpassen "_s);
        Append(u"aan de individuele leerling."_s);
    }
    const QString whole = Quote + u"het gehele woord"_s + Quote;
    const QString setAhead = u"Als %1 de lijst een aantal malen geoefend heeft, dan kunt "_s.arg(FirstName);
    const QString byHand = u" u %1 met de hand een lijst vooruit zetten. "_s.arg(FirstName);
    // The cases follow ShowModeName: 0 whole word, 1 letters, 3 half, 4 consonants only, 5
    // clusters, and 7 and 8 left and right. Every other mode gets no paragraph.
    switch (mode) {
    case 0:
        if (ListHasSeveralSyllables()) {
            Line();
            Append(u"Ik zie dat de de huidige woordenlijst uit meerlettergrepige woorden "_s);
            Append(u"bestaat. U kunt de woorden dan misschien beter eerst in lettergrepen oefenen. "_s);
            Append(u"Als dat goed gaat, kunt u de woordenlijst nog eens oefenen zonder "_s);
            Append(u"lettergrepen. "_s);
        }
        if (ListHasSentences()) {
            Line();
            Append(u"Ik zie dat de huidige woordenlijst uit zinnen bestaat. "_s);
            Append(u"Hierbij is het resultaat van miner belang. Het gaat om de oefening op zich. "_s);
            Append(setAhead);
            Append(byHand);
        }
        break;
    case 1:
        Line();
        Append(u"Bij het pelmoen van woorden in letters is het al gauw moeilijk om de norm "_s);
        Append(u"te halen omdat het vrij langzaam gaat. Als u een lijst dus een aantal keren in "_s);
        Append(u"letters heeft geoefend, moet u daarom de lijst ook eens met "_s + whole + u" "_s);
        Append(u"(het woord komt dan in één keer) proberen. "_s);
        break;
    case 3:
        Line();
        Append(u"U kunt de woordenlijst misschien eerst beter pelmoen met "_s + whole + u" "_s);
        Append(u"en als dat goed gaat doet u de woordenlijst nog eens "_s + Quote + u"half"_s + Quote + u"."_s);
        break;
    case 4:
        Line();
        Append(u"U kunt de woordenlijst misschien eerst beter pelmoen met "_s + whole + u" "_s);
        Append(u"en als dat goed gaat doet u de woordenlijst nog eens "_s);
        Append(u"met "_s + Quote + u"alleen de medeklinkers"_s + Quote + u"."_s);
        break;
    case 5:
        // Suggested only while the cluster is not fixed, that is while Sticky is 0.
        if (value(u"Sticky"_s).AsInteger() == 0) {
            Line();
            Append(FirstName + u" pelmot in clusters, u kunt het wat gemakkelijker "_s);
            Append(u"maken door het cluster vast te zetten."_s);
        }
        break;
    case 7:
    case 8:
        Line();
        Append(u"Bij het "_s + Quote + u"links of rechts pelmoen"_s + Quote + u" is het aantal woorden dat "_s);
        Append(FirstName + u" per minuut leest "_s);
        Append(u"van minder belang. Het gaat hierbij meer om de oefening op zich. "_s);
        Append(setAhead);
        Append(byHand);
        break;
    default:
        break;
    }
    const double pause = value(u"PauzeDuurOplezen"_s).AsFloat();
    // For the letter, syllable and cluster modes (1, 2, 5 and 9), a pause under one second is
    // raised by 0.2, capped at 1.0. For example, 0.6 becomes 0.8.
    if ((mode == 1 || mode == 2 || mode == 5 || mode == 9) && pause < 1.0)
        Append(u"U kunt proberen om de pauzeduur te verhogen naar %1."_s.arg(lx::dutchNumber(std::min(pause + 0.2, 1.0), 2)));
}

void Tdmpelmo::WriteTooEasy()
{
    const auto value = [this](const QString &field) { return tbPupilSettings->FieldByName(field); };
    const double pelmo = value(u"PelmoDuurOplezen"_s).AsFloat();
    const int norm = value(u"NormOplezen"_s).AsInteger();
    if (pelmo >= 0.2) {
        Line();
        Append(u"U zou de pelmoduur kunnen verlagen naar "_s);
        // Lowers the duration by 0.2 but not below 0.1. For example, 0.5 becomes 0.3 and 0.25
        // becomes 0.1.
        Append(lx::dutchNumber(std::max(pelmo - 0.2, 0.1), 2) + u". "_s);
    }
    if (norm >= 45) {
        // At a norm of 45 or more, the set-ahead advice is given only in the whole-word mode.
        // Every other mode gets nothing here.
        if (value(u"ToonWijze"_s).AsInteger() == 0) {
            Line();
            Append(u"U kunt de leerling een aantal lijsten vooruit zetten of een andere "_s);
            Append(u"woordenlijstmap kiezen."_s);
            if (!ListHasSentences()) {
                Append(u"Verder zou u zinnen kunnen gaan pelmoen met %1, "_s.arg(FirstName));
                Append(u"of wijzigt u de toonwijze in "_s + Quote + u"half"_s + Quote + u" of "_s + Quote
                       + u"alleen de medeklinkers"_s + Quote + u"."_s);
            }
        }
    } else if (norm >= 35) {
        Append(u"U kunt de norm voor de volgende lijst wellicht verhogen naar "_s);
        // For every norm from 35 to 44, norm plus 10 is at least 45, so the suggestion is always
        // 45.
        Append(u"%1. "_s.arg(std::min(45, norm + 10)));
    } else {
        Line();
        Append(u"De door u ingestelde norm voor de volgende lijst van "_s);
        Append(u"%1 woorden per minuut, is erg laag."_s.arg(norm));
        Append(u"Als vuistregel hanteert u als norm tot 45 als het om woorden gaat en "_s);
        Append(u"tot 60 als u letters pelmot. Deze richtlijnen moet u aanpassen "_s);
        Append(u"aan de individuele leerling."_s);
    }
}

void Tdmpelmo::WriteTypingList()
{
    // Without typing-list rows for the pupil, no heading or table is written.
    if (tbTypeLists->IsEmpty())
        return;
    const int norm = tbPupilSettings->FieldByName(u"TypeCorrectNorm"_s).AsInteger();
    Line();
    Line();
    BoldLine(u"Typlijst"_s);
    Line(u"Hier ziet u de woorden waar %1 nog aan werkt. Ieder woord moet %2 achter elkaar goed zijn geschreven voor het wordt afgevinkt. "_s
             .arg(FirstName)
             .arg(norm));
    Line(u"%1 moet zo %2% goed hebben geschreven voordat Pelmo de volgende lijst aanbiedt. "_s.arg(FirstName).arg(
        tbPupilSettings->FieldByName(u"NormNatypen"_s).AsInteger()));
    Line();
    Line();
    Line(FirstName + u" is nog bezig met de volgende woorden in de lijst:"_s);
    Line();
    // Tab stops for the word column and the two count columns that follow it.
    Tabs({110, 230, 360});
    const lx::printing::TFontStyles heading = lx::printing::fsBold | lx::printing::fsUnderline;
    xrtf::AppendStyled(m_context.report, u"Woord"_s, heading);
    xrtf::AppendStyled(m_context.report, u"\tAchtereen correct"_s, heading);
    xrtf::AppendStyledLine(m_context.report, u"\tTotaal nagetypt"_s, heading);
    for (tbTypeLists->First(); !tbTypeLists->Eof(); tbTypeLists->Next()) {
        const int correct = tbTypeLists->FieldByName(u"CTypedCorrect"_s).AsInteger();
        // Words already typed correctly the norm number of times in a row are left out. For
        // example, with a norm of 3, a word with 2 is listed and a word with 3 is not.
        if (correct >= norm)
            continue;
        Append(tbTypeLists->FieldByName(u"WordStr"_s).AsString());
        Append(u"\t%1"_s.arg(correct));
        Append(u"\t%1"_s.arg(tbTypeLists->FieldByName(u"CTotalTyped"_s).AsInteger()));
        Line();
    }
}

} // namespace Care
