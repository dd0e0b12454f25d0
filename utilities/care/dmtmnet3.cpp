/*
 * Builds the care report section for one arithmetic product from four read-only tables chained to
 * the current pupil: pupil settings, results, exercise folders and exercises. OpenTables wires the
 * master/detail links once. WriteBody then reads the newest turns through LastTurns and stops
 * early when PassGates finds too little history. Otherwise it writes a fixed sequence of
 * paragraphs, each derived from that one turn list or from the settings row. Automation levels
 * come from per-pupil list files beside the data folder, and the hardest sums from a list stored
 * in a settings field.
 */
#include "utilities/care/dmtmnet3.h"

#include "foundation/language/xstringlist.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/numbers.h"

#include <QDir>
#include <QFile>

#include <set>

using namespace Qt::StringLiterals;

namespace Care {
namespace {

// Database alias under which every table of this section is opened.
const QString Alias = u"Tormina"_s;
const QString Quote = u"\""_s;
// Page numbers that mark an exercise as an automation training; WriteMostPractised and
// WriteTestModeHint test a turn's or exercise's page against this set.
const std::set<int> AutomationPages{5, 39, 40, 41, 44, 45};
// Page numbers whose turns run against a time limit; only turns on these pages feed the count in
// WriteTimeShort.
const std::set<int> TimedPages{2, 4, 5, 39, 40, 41, 44, 45, 52, 53, 56};

// One automation level: the stem of its list file, the settings fields holding the pupil's norm
// and goal, the number of sums the level has, and the three sentences for progress, finished and
// not begun.
struct Level
{
    QString baseName;
    QString normField;
    QString goalField;
    int total;
    QString progressText;
    QString doneText;
    QString notBegunText;
};

// %1 takes the level's name; the pupil's first name is put in front of the sentence when it is
// written.
const QString NotBegun = u" is nog niet aan de eindtraining van de %1 begonnen (of de leerkracht heeft dit niveau overgeslagen)."_s;

// The order of this list is the order of the level lines in the report. Being a function-local
// static, it is built on the first call.
const std::vector<Level> &levels()
{
    static const std::vector<Level> all{
        {u"sltot5"_s, u"Ex44SumCorrectNorm"_s, u"Ex44PercCorrect"_s, 42, u"Van de sommen tot 5 is nu "_s,
         u"De automatisering van de sommen tot 5 is afgerond."_s, NotBegun.arg(u"sommen tot 5"_s)},
        {u"sltot10"_s, u"Ex39SumCorrectNorm"_s, u"Ex39PercCorrect"_s, 132, u"Van de sommen tot 10 is nu "_s,
         u"De automatisering van de sommen tot 10 is afgerond."_s, NotBegun.arg(u"sommen tot 10"_s)},
        {u"sltot20"_s, u"Ex40SumCorrectNorm"_s, u"Ex40PercCorrect"_s, 100, u"Van de sommen tot 20 is nu "_s,
         u"De automatisering van de sommen tot 20 is afgerond."_s, NotBegun.arg(u"sommen tot 20"_s)},
        {u"slover10"_s, u"Ex41SumCorrectNorm"_s, u"Ex41PercCorrect"_s, 72, u"Van de sommen tot 20 is nu "_s,
         u"De automatisering van de sommen tot 20 is afgerond."_s, NotBegun.arg(u"sommen tot 20 (over het tiental)"_s)},
        {u"sltot100"_s, u"Ex45SumCorrectNorm"_s, u"Ex45PercCorrect"_s, 100, u"Van de sommen tot 100 is nu "_s,
         u"De automatisering van de sommen tot 100 is afgerond."_s, NotBegun.arg(u"sommen tot 100"_s)},
        // The tables' progress names the tables, as its other two sentences do.
        {u"tafels"_s, u"Ex5SumCorrectNorm"_s, u"Ex5PercCorrect"_s, 121, u"Van de tafels is nu "_s,
         u"De automatisering van de tafels is afgerond."_s, NotBegun.arg(u"tafels"_s)},
    };
    return all;
}

} // namespace

Tdmtm::Tdmtm(const TReportContext &context)
    : TCareSection(context)
{
}

Tdmtm::~Tdmtm() = default;

void Tdmtm::OpenTables()
{
    // A second call while the settings table is active keeps the existing tables and their cursors
    // instead of reopening them.
    if (tbPupilSettings && tbPupilSettings->Active())
        return;
    // Every table is read-only. The index set here decides which fields the master link matches
    // and which keys later FindKey calls take.
    auto table = [](const QString &name, const QString &index) {
        auto t = std::make_unique<lx::db::TTable>(Alias, name);
        t->SetReadOnly(true);
        t->SetIndexName(index);
        return t;
    };
    // The settings row follows the form's current pupil through the pupil number.
    tbPupilSettings = table(u"psettings"_s, u"ByPupilNo"_s);
    tbPupilSettings->SetMasterSource(m_context.pupils);
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    // Results are limited to the settings row's pupil and its current folder number.
    tbResults = table(u"results"_s, u"ByPupilNo&ExerciseMapNo"_s);
    tbResults->SetMasterSource(tbPupilSettings.get());
    tbResults->SetMasterFields(u"PupilNo;ExerciseMapNo"_s);
    // Shows only the one folder that the settings row points at, so IsEmpty here means that folder
    // was not found.
    tbExerciseMaps = table(u"emaps"_s, u"ind_ExerciseMapNo"_s);
    tbExerciseMaps->SetMasterSource(tbPupilSettings.get());
    tbExerciseMaps->SetMasterFields(u"ExerciseMapNo"_s);
    // Exercises have no master: they are only searched by key, and WritePosition switches their
    // index for a while.
    tbExercises = table(u"exer"_s, u"ind_ExerciseNo"_s);
    // Opened masters first, then their details.
    for (auto *t : {tbPupilSettings.get(), tbResults.get(), tbExerciseMaps.get(), tbExercises.get()})
        t->Open();
}

int Tdmtm::SettingsRowCount()
{
    // Number of settings rows for the current pupil, as seen through the master link.
    return tbPupilSettings->RecordCount();
}

int Tdmtm::Setting(const QString &field) const
{
    // Integer value of a field in the current settings row; most paragraphs read their settings
    // through this.
    return tbPupilSettings->FieldByName(field).AsInteger();
}

std::vector<Tdmtm::Turn> Tdmtm::LastTurns()
{
    std::vector<Turn> turns;
    // Walks backwards from the last record under the results index, so the first entry is the last
    // record. The walk stops after TurnsLooked turns, or earlier when the cursor passes the first
    // record.
    for (tbResults->Last(); !tbResults->Bof() && int(turns.size()) < TurnsLooked; tbResults->Prior()) {
        // Returns a pointer to the field, so each lookup reads the row the cursor is on now.
        const auto f = [this](const QString &name) { return &tbResults->FieldByName(name); };
        // This is aggregate initialisation, so the order of the values must match Turn's member
        // order.
        turns.push_back({f(u"ExerciseName"_s)->AsString(), f(u"ExerciseMapNo"_s)->AsInteger(),
                         f(u"ExercisePageNo"_s)->AsInteger(), f(u"BT"_s)->AsInteger(), f(u"ItemCount"_s)->AsInteger(),
                         f(u"Afgebroken"_s)->AsInteger(), f(u"Date"_s)->AsDate(), f(u"ResultsOK"_s)->AsBoolean(),
                         f(u"Status"_s)->AsString()});
    }
    return turns;
}

void Tdmtm::WriteBody()
{
    if (PupilIsPractising())
        return;
    const std::vector<Turn> last = LastTurns();
    // PassGates writes its own explanation when it refuses, so WriteBody only has to stop.
    if (!PassGates(last))
        return;
    // Counts the turns whose ResultsOK flag was set. WriteImpression, WriteSummary and
    // WriteTestModeHint all use this count.
    int passed = 0;
    for (const Turn &t : last)
        passed += t.ok ? 1 : 0;
    // The order of these calls is the order of the paragraphs in the report.
    WriteImpression(passed);
    WritePosition();
    // A Tag of 1 on the settings row leads to the sentence that the pupil is finished with this
    // folder.
    if (Setting(u"Tag"_s) == 1)
        Line(FirstName + u" is klaar met de oefeningen van deze oefeningenmap."_s);
    WriteSummary(last, passed);
    WriteTimeShort(last);
    WriteSetBack(last);
    WriteMostPractised(last);
    WriteTestModeHint(last, passed);
    WriteAborted(last);
    WriteAutomationLevels();
    // The hardest-sums list is only written when the personal-sums field holds text.
    if (!tbPupilSettings->FieldByName(u"PersonalSums"_s).AsString().isEmpty())
        WriteHardestSums();
}

bool Tdmtm::PassGates(const std::vector<Turn> &last)
{
    // m_turns keeps the count of all result rows, not just the ones looked at. WriteSummary
    // reports this count.
    m_turns = tbResults->RecordCount();
    // The gates are tried in order, and the first that fails writes its sentence and ends the
    // section. They are: folder missing, no turns, fewer turns than TurnsLooked, too few turns in
    // the set folder, and too few turns with a practise or test status.
    if (tbExerciseMaps->IsEmpty()) {
        Line();
        Append(u"Ik kan de oefeningenmap van %1 niet vinden, of er is nog geen niveau voor %1 ingesteld."_s.arg(FirstName));
        return false;
    }
    const QString name = tbExerciseMaps->FieldByName(u"Name"_s).AsString();
    if (m_turns == 0) {
        Italic(u"%1 heeft nog niet met de oefeningenmap \"%2\" gewerkt."_s.arg(FirstName, name));
        return false;
    }
    if (m_turns < TurnsLooked) {
        // These three Italic calls together form one sentence.
        Italic(u"%1 heeft pas %2 "_s.arg(FirstName).arg(m_turns));
        Italic(u"keer met de oefeningenmap \"%1\" "_s.arg(name));
        Italic(u"gewerkt. Daar kan ik nog niets over zeggen."_s);
        return false;
    }
    // inFolder counts turns made in the folder now set. withSettings counts turns whose status was
    // practising or testing.
    const int folder = Setting(u"ExerciseMapNo"_s);
    int inFolder = 0;
    int withSettings = 0;
    for (const Turn &t : last) {
        inFolder += t.exerciseMapNo == folder ? 1 : 0;
        withSettings += (t.status == u"Oefenen"_s || t.status == u"Toetsen"_s) ? 1 : 0;
    }
    // A single looked-at turn made in another folder is enough to stop here.
    if (inFolder < TurnsLooked) {
        Line(u"%1 heeft nog geen 8 keer met de ingestelde oefeningenmap \"%2\" gewerkt. Daar kan ik nog niks over zeggen."_s
                 .arg(FirstName, name));
        return false;
    }
    if (withSettings < TurnsLooked) {
        Line();
        Line(u"%1 heeft nog geen 8 keer met de instellingen gewerkt. Daar kan ik nog niks over zeggen."_s.arg(FirstName));
        return false;
    }
    return true;
}

void Tdmtm::WriteImpression(int passed)
{
    // The percentage is taken of TurnsLooked, not of the turns found; PassGates has made sure that
    // many exist. With eight turns looked at and 7 passed, 87.5 percent falls in the band up to
    // 90.
    const int p = lx::percentage(passed, TurnsLooked);
    QString text;
    if (p <= 20)
        text = u"algemene indruk: zwak tot zeer zwak "_s;
    else if (p <= 40)
        text = u"algemene indruk: zwak "_s;
    else if (p <= 60)
        text = u"algemene indruk: matig tot voldoende "_s;
    else if (p <= 80)
        text = u"algemene indruk: voldoende tot goed "_s;
    else if (p <= 90)
        text = u"algemene indruk: goed tot zeer goed "_s;
    else
        text = u"algemene indruk: zeer goed "_s;
    ItalicLine(text);
}

void Tdmtm::WritePosition()
{
    // Looks up the pupil's current exercise by number; without it, no position is written.
    if (!tbExercises->FindKey({Setting(u"ExerciseNo"_s)}))
        return;
    const int folder = Setting(u"ExerciseMapNo"_s);
    const int order = tbExercises->FieldByName(u"OrderNo"_s).AsInteger();
    // The folder-and-order index lets Prior walk back through the exercises before the current
    // one. The index is set back afterwards so that later FindKey calls by exercise number still
    // work.
    tbExercises->SetIndexName(u"ind_ExerciseMap_OrderNo"_s);
    QString main, sub;
    bool foundMain = false, foundSub = false;
    // The walk stays inside the pupil's folder: a heading of another folder is not his.
    if (tbExercises->FindKey({folder, order})) {
        // The walk starts at the current exercise itself and moves back. The first record with tag
        // 1 gives the sub heading; the first with tag 2 gives the main heading and ends the walk.
        for (; !tbExercises->Bof(); tbExercises->Prior()) {
            if (tbExercises->FieldByName(u"ExerciseMapNo"_s).AsInteger() != folder)
                break;
            const int tag = tbExercises->FieldByName(u"Tag"_s).AsInteger();
            if (tag == 1 && !foundSub) {
                sub = tbExercises->FieldByName(u"Name"_s).AsString();
                foundSub = true;
            } else if (tag == 2) {
                main = tbExercises->FieldByName(u"Name"_s).AsString();
                foundMain = true;
                break;
            }
        }
    }
    tbExercises->SetIndexName(u"ind_ExerciseNo"_s);
    // With both headings found the line reads "main: sub". A main heading alone leaves the line
    // open for whatever is appended next.
    if (foundMain || foundSub)
        Append(u"Plaats binnen de oefeningenmap: "_s);
    if (foundMain)
        Append(main + u": "_s);
    if (foundSub)
        Line(sub);
}

void Tdmtm::WriteSummary(const std::vector<Turn> &last, int passed)
{
    if (tbExerciseMaps->IsEmpty()) {
        Append(u"Ik kan de oefeningenmap van de leerling niet vinden. "_s);
        return;
    }
    const QString status = tbPupilSettings->FieldByName(u"Status"_s).AsString();
    Append(u"%1 heeft nu %2 keer gewerkt in de "_s.arg(FirstName).arg(m_turns));
    Append(u"oefeningenmap \"%1\". "_s.arg(tbExerciseMaps->FieldByName(u"Name"_s).AsString()));
    Append(u"De huidige status is \"%1\". "_s.arg(status));
    // In test mode, the test level count is reported and the pass count further on is left out.
    if (status == u"Toetsen"_s)
        Append(FirstName + u" is in de toetsstand %1 oefeningen vooruit gegaan. "_s.arg(Setting(u"TestLevelCount"_s)));
    // In repeat mode, the exercise to go back to is named, but only if its number is found.
    if (status == u"Herhalen"_s && tbExercises->FindKey({Setting(u"OrgExerciseNo"_s)}))
        Append(u"Na het herhalen ga ik door met de oefening \"%1\" "_s.arg(tbExercises->FieldByName(u"Name"_s).AsString()));
    if (status != u"Toetsen"_s) {
        Append(u"%1 heeft de laatste 8 beurten "_s.arg(FirstName));
        if (passed == 0)
            Append(u"geen oefeningen voldoende gemaakt"_s);
        else if (passed == 1)
            Append(u"1 oefening met voldoende resultaat gemaakt"_s);
        else
            Append(u"%1 oefeningen met voldoende resultaat gemaakt"_s.arg(passed));
        Line(u". "_s);
    }
    // The date comes from the first entry, the record LastTurns read first.
    Append(u"%1 heeft het laatst gewerkt op %2. "_s.arg(FirstName, lx::shortDate(last.front().date)));
}

void Tdmtm::WriteTimeShort(const std::vector<Turn> &last)
{
    int items = 0, shortOf = 0;
    for (const Turn &t : last) {
        // Only timed pages count: shortOf sums BT and items sums ItemCount over those turns.
        if (TimedPages.count(t.exercisePageNo)) {
            items += t.itemCount;
            shortOf += t.bt;
        }
    }
    // The product is only positive when both counts are, so the division has a nonzero items
    // count. For example, 12 short of 40 items is 30 percent and gets the sentence; 10 of 40 is 25
    // percent and does not.
    if (shortOf * items > 0 && lx::percentage(shortOf, items) > 25) {
        Append(FirstName + u" komt regelmatig tijd te kort voor de sommen "_s);
        // No table of this system holds the adaptive thinking-time switch: it is off.
        Append(u" (Tormina kan ook zelfstandig de denktijd aanpassen. Zie lerarenmodule: Instellingen aanpassen > Algemeen > Adaptieve aanpassing van de denktijd)"_s);
        Append(u". "_s);
    }
}

void Tdmtm::WriteSetBack(const std::vector<Turn> &last)
{
    // Nothing is written without a positive set-back count, or if the exercise from
    // Teruggezet1VanExerciseNo is not found. That exercise is reported as the first hard one.
    const int times = Setting(u"Teruggezet"_s);
    if (times <= 0 || !tbExercises->FindKey({Setting(u"Teruggezet1VanExerciseNo"_s)}))
        return;
    // Written as page number, a dot, then the name.
    const QString first = u"%1. %2"_s.arg(tbExercises->FieldByName(u"Page"_s).AsInteger())
                              .arg(tbExercises->FieldByName(u"Name"_s).AsString());
    // The current exercise is the one of the first turn in the list.
    const QString current = last.front().exerciseName;
    if (times == 1) {
        Line();
        Append(u"Omdat %1 veel moeite heeft met oefening \"%2\", "_s.arg(FirstName, first));
        Append(u"heb ik hem/haar tijdelijk naar oefening \"%1\" gezet. "_s.arg(current));
        Append(u"Als dat goed gaat dan probeer ik oefening \"%1\" "_s.arg(first));
        Append(u"opnieuw. "_s);
    } else if (times <= 5) {
        Line();
        Append(u"%1 heb ik nu %2 maal achtereen tijdelijk naar een lagere oefening gezet. "_s.arg(FirstName).arg(times));
        Append(u"De eerste oefening waar %1 moeite mee had was oefening \"%2\". "_s.arg(FirstName, first));
    }
}

void Tdmtm::WriteMostPractised(const std::vector<Turn> &last)
{
    QString chosen;
    int chosenCount = 0;
    bool automation = false;
    // For each turn, counts how many of the looked-at turns have the same exercise name.
    for (const Turn &t : last) {
        int count = 0;
        for (const Turn &other : last)
            count += other.exerciseName == t.exerciseName ? 1 : 0;
        // The bar is more than three of the turns. With names A,A,B,A,A,C,D,D, exercise A has
        // count 4 and is chosen. When several turns qualify, the last one in the list wins.
        if (count > 3) { // a later (older) position overwrites an earlier one
            chosen = t.exerciseName;
            chosenCount = count;
            automation = AutomationPages.count(t.exercisePageNo) > 0;
        }
    }
    if (chosenCount == 0)
        return;
    // same says whether the most practised exercise is still the current one. For automation pages
    // it chooses between finished and still at work; otherwise between got through and still
    // struggling.
    const bool same = chosen == last.front().exerciseName;
    Line();
    if (automation && !same) {
        Append(u"%1 heeft veel gewerkt gehad aan oefening \"%2\" "_s.arg(FirstName, chosen));
        Line(u"en is daar nu, na %1 oefenbeurten mee klaar. "_s.arg(chosenCount));
    } else if (automation) {
        Append(u"%1 heeft veel gewerkt aan oefening \"%2\". "_s.arg(FirstName, chosen));
        Line(u"Deze oefening is nu %1 gedaan, %2 is daar nu nog mee aan het werk. "_s.arg(chosenCount).arg(FirstName));
    } else if (!same) {
        Append(u"%1 heeft erg veel moeite gehad met oefening \"%2\", "_s.arg(FirstName, chosen));
        Append(u"maar is daar nu, na %1 oefenbeurten, "_s.arg(chosenCount));
        Line(u"doorheen. "_s);
    } else {
        Append(u"%1 heeft erg veel moeite met oefening \"%2\". "_s.arg(FirstName, chosen));
        Append(u"Deze oefening is nu %1 keer geoefend, maar "_s.arg(chosenCount));
        Line(u"geeft nog steeds veel problemen. "_s);
    }
}

void Tdmtm::WriteTestModeHint(const std::vector<Turn> &last, int passed)
{
    const QString status = tbPupilSettings->FieldByName(u"Status"_s).AsString();
    // Test mode is suggested only when practising, with at least 7 turns passed, and when the
    // current exercise is found and is not on an automation page.
    if (status == u"Oefenen"_s && passed >= 7 && tbExercises->FindKey({Setting(u"ExerciseNo"_s)})
        && !AutomationPages.count(tbExercises->FieldByName(u"ExercisePageNo"_s).AsInteger())) {
        Append(u"%1 heeft het laatste gewerkt met oefening \"%2\", "_s.arg(FirstName, last.front().exerciseName));
        Append(u"de resulaten zijn van dien aard dat %1 "_s.arg(FirstName));
        Append(u"wellicht in de toetsstand kan worden gezet "_s);
        // No table of this system holds the automatic test-mode switch: it is off.
        Append(u" (Tormina kan dit ook zelfstandig beslissen. Zie lerarenmodule: Instellingen aanpassen > Algemeen > Automatische toetsstand)"_s);
        Append(u". "_s);
    } else if (status == u"Herhalen"_s && passed == TurnsLooked) {
        Append(FirstName + u" heeft weinig moeite met de herhalingsoefeningen. "_s);
    }
}

void Tdmtm::WriteAborted(const std::vector<Turn> &last)
{
    int sum = 0;
    for (const Turn &t : last)
        sum += t.afgebroken;
    // A single abort is not mentioned. Afgebroken is summed as a number, not counted as a flag.
    if (sum > 1) {
        Append(u"Van de laatste 8 oefeningen, werd "_s);
        Append(u"%1 keer de beurt voortijdig afgebroken. "_s.arg(sum));
    }
}

int Tdmtm::LevelProgress(TXStringList &levelList, int norm, int total)
{
    // An empty list or a non-positive total gives 0, which also keeps the division away from zero.
    if (levelList.isEmpty() || total <= 0)
        return 0;
    int field = -1;
    // Finds the column index of CCorrectInTime in the schema, ignoring case. If the name is
    // absent, field stays -1, value(-1) yields an empty string, and no line counts.
    const QStringList names = levelList.Schema().split(u'|');
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(u"CCorrectInTime"_s, Qt::CaseInsensitive) == 0)
            field = i;
    }
    int reached = 0;
    for (const QString &line : std::as_const(levelList)) {
        bool ok = false;
        // For example, with norm 3, counts 5, 2 and 3, and total 42, two lines reach the norm: 2
        // of 42, about 5 percent.
        const int count = line.split(u'|').value(field).trimmed().toInt(&ok);
        reached += ok && count >= norm ? 1 : 0; // an unreadable count is not yet there
    }
    // Divides by the level's fixed total, not by the number of lines read, so sums not yet in the
    // file count as not reached.
    return lx::percentage(reached, total);
}

void Tdmtm::WriteAutomationLevels()
{
    Line();
    Line();
    BoldLine(u"Automatiseringsniveaus"_s);
    Append(u"De leerling komt de automatiseringstrainingen automatisch tegen als hij/zij werkt in de oefeningenmap \"Tormina groep 3-8\". "_s);
    Append(u"U kunt de automatiseringstrainingen ook apart toewijzen aan een kind."_s);
    Line();
    Line();
    // The list files are keyed by the number of the pupil selected on the form.
    const int pupilNo = m_context.pupils->FieldByName(u"PupilNo"_s).AsInteger();
    // The lists lie in a folder beside the main directory; the path is normalised.
    const QString folder = QDir::cleanPath(m_context.mainDir + u"/../tmnet3/lst"_s);
    for (const Level &level : levels()) {
        // The file name is the stem plus the pupil number: stem sltot10 with pupil 17 gives
        // sltot1017.lst.
        const QString path = u"%1/%2%3.lst"_s.arg(folder, level.baseName).arg(pupilNo);
        QString text;
        // A missing file, or one that cannot be read, is reported as a level not begun.
        if (!QFile::exists(path) || !lx::cp1252::readText(path, text)) {
            Line(FirstName + level.notBegunText);
            continue;
        }
        // The schema names the pipe-separated columns of each line, so LevelProgress can find its
        // column by name.
        TXStringList list(u"SumStr|CCorrectInTime|UitkomstStr|IsPlanned|CAangeboden|"_s);
        list.SetText(text);
        // Each level reads its norm and goal from its own settings fields.
        const int p = LevelProgress(list, Setting(level.normField), level.total);
        const int goal = Setting(level.goalField);
        // For example, progress 60 with goal 80 writes the progress sentence; 80 with goal 80
        // writes the finished sentence.
        if (p < goal)
            Line(u"%1%2% klaar. Het doel is %3%."_s.arg(level.progressText).arg(p).arg(goal));
        else
            Line(level.doneText);
    }
}

void Tdmtm::WriteHardestSums()
{
    TXStringList sums(u"ErrorCount|SumStr|Date|UitkomstStr|CAangeboden|"_s);
    // The personal sums are kept as text in the settings field and parsed with the schema above.
    sums.SetText(tbPupilSettings->FieldByName(u"PersonalSums"_s).AsString());
    if (sums.isEmpty())
        return;
    // Tab stops for the two-column layout below.
    Tabs({160, 230});
    // Only the last 28 days count; a line whose date cannot be read is passed over.
    for (int i = int(sums.size()) - 1; i >= 0; --i) {
        // The loop runs backwards, so removeAt does not shift rows still to be visited. RP selects
        // the row that the GetValue calls read.
        sums.RP = i;
        const QDate date = ParseDashedDate(sums.GetValueAsString(u"Date"_s));
        // An entry dated 29 days before today is dropped; one dated 28 days before is kept.
        if (!date.isValid() || DaysApart(date, m_context.today) > 28)
            sums.removeAt(i);
    }
    if (sums.isEmpty())
        return;
    // Sorted on the error count, in whatever direction SortList uses.
    sums.SortList(u"ErrorCount"_s);
    QStringList entries;
    for (int i = 0; i < sums.size(); ++i) {
        sums.RP = i;
        const int errors = sums.GetValueAsInteger(u"ErrorCount"_s);
        // Only sums answered wrongly more than once are listed, with the count in parentheses.
        if (errors > 1)
            entries << u"%1 (%2)"_s.arg(sums.GetValueAsString(u"SumStr"_s)).arg(errors);
    }
    if (entries.isEmpty())
        return;
    Line();
    Line();
    Line(u"De moeilijkste sommen voor %1 in de afgelopen periode zijn:"_s.arg(FirstName));
    Line();
    // TwoColumns returns its lines in pairs; each pair is written, followed by a blank line.
    const QStringList columns = TwoColumns(entries);
    for (int i = 0; i < columns.size(); i += 2) {
        Line(columns.at(i));
        Line(columns.at(i + 1));
        Line();
    }
    Line();
    Line(u"Achter iedere som staat tussen haakjes hoe vaak de som is aangeboden en foutief is gemaakt."_s);
}

} // namespace Care
