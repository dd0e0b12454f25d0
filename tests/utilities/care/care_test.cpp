// The care overview on fixture installations: each product's section as whole texts for the
// cases that decide them, the frame around them (a product that cannot be read, no siblings,
// the last pupil remembered), and the window's own Varnix section and links.

#include "tests/utilities/care/carefixture.h"

#include "utilities/care/dmtmnet3.h"

#include "foundation/language/xstringlist.h"
#include "platform/desktop/launch.h"
#include "platform/text/cp1252.h"
#include "platform/text/numbers.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QHeaderView>
#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace lx::test;

namespace {

// Formats a date as day-month-year without leading zeros, the form written into the personal word
// and sum lists below; daysAgo 28 gives the date four weeks back, which is still inside the 28-day
// window, while 29 is just outside it.
QString today(int daysAgo = 0)
{
    const QDate d = QDate::currentDate().addDays(-daysAgo);
    return u"%1-%2-%3"_s.arg(d.day()).arg(d.month()).arg(d.year());
}

// Adds the helpers shared by all sections: each builder writes one row into a product's table, and
// the readers return the report as plain text or as one product's lines.
class CareOverview : public CareSchool
{
protected:
    // Shows a fresh form and moves its pupil table to the given pupil, then reads the report, so
    // the text returned is the one built for that pupil and not for the first pupil the form
    // opened on.
    QString reportFor(int pupilNo)
    {
        THalvetForm form;
        form.show();
        form.tbPupils().Locate(u"PupilNo"_s, pupilNo);
        return form.RichEdit1->toPlainText();
    }
    // The section comes back with its heading as the first element, so every expectation below
    // starts with the product name.
    QStringList sectionFor(int pupilNo, const QString &product) { return section(reportFor(pupilNo), product); }

    // This product: folder 5 "Spelling groep 6", the pupil's settings and his turns.
    void lexvanePupil(int no, const QString &name, const QString &words = {}, int norm = 80)
    {
        // Folder number 5 + no * 1000 gives each pupil a folder of his own, e.g. pupil 501 gets
        // 501005, so pupils added in one test never share a folder.
        addPupil(no, name);
        add(u"Lexvane"_s, u"EMAPS"_s, {{u"ExerciseMapNo"_s, 5 + no * 1000}, {u"OrderNo"_s, 1}, {u"Name"_s, u"Spelling groep 6"_s}});
        // Ex8PercCorrect is the norm a typing turn is measured by, 80 unless given; PersonalWords
        // holds the difficult-word list, one entry per line, fields split by '|'.
        add(u"Lexvane"_s, u"PSettings"_s,
            {{u"PupilNo"_s, no}, {u"ExerciseMapNo"_s, 5 + no * 1000}, {u"Ex8PercCorrect"_s, norm}, {u"PersonalWords"_s, words}});
    }
    void lexvaneTurn(int no, const QString &exercise, bool ok, int items = 10, int correct = 10)
    {
        // One Results row in the pupil's folder; by default all 10 items are correct, and
        // ResultsOK alone decides whether a non-typing turn counts as passed.
        add(u"Lexvane"_s, u"Results"_s,
            {{u"PupilNo"_s, no}, {u"ExerciseMapNo"_s, 5 + no * 1000}, {u"ExerciseName"_s, exercise},
             {u"ItemCount"_s, items}, {u"CorrectCount"_s, correct}, {u"ResultsOK"_s, ok}});
    }
};

// --- this product ------------------------------------------------------------------------

struct LexvaneCase
{
    // Labels the case; the remaining fields drive the turns and the expected text.
    const char *name;
    // How many turns are added; the first passed of them are marked ok and the rest not.
    int turns;
    int passed;
    QStringList expected; // the section's lines after the heading
};

class LexvaneSection : public CareOverview, public ::testing::WithParamInterface<LexvaneCase>
{
};

// With i < passed the passed turns come first, so the counts in the summary, not their order, are
// what each case checks.
TEST_P(LexvaneSection, SummaryAndAdviceFollowTheTurnsInTheCurrentFolder)
{
    lexvanePupil(501, u"Sanne"_s);
    for (int i = 0; i < GetParam().turns; ++i)
        lexvaneTurn(501, u"Hakken"_s, i < GetParam().passed);
    EXPECT_EQ(sectionFor(501, u"Lexvane"_s), QStringList{u"Lexvane"_s} + GetParam().expected);
}

// The cases mark the thresholds: seven turns give a summary but no advice line, while eight turns
// give advice by the number passed, 8 easy, 5 good, 4 hard, 1 and 0 too hard. One passed level is
// written in the singular and none as "geen"; the trailing blanks are part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexvaneSection,
    ::testing::Values(
        LexvaneCase{"NoTurns", 0, 0, {u"Sanne heeft nog niet met de oefeningenmap \"Spelling groep 6\" gewerkt."_s}},
        LexvaneCase{"SevenTurnsGiveNoAdvice", 7, 7, {u"Sanne heeft de laatste 7 beurten 7 niveaus voldoende gemaakt. "_s}},
        LexvaneCase{"EightTurnsAllPassed", 8, 8,
                    {u"Sanne heeft de laatste 8 beurten 8 niveaus voldoende gemaakt. "_s,
                     u"De oefeningen gaan Sanne gemakkelijk af. "_s}},
        LexvaneCase{"OneOfEightIsTooHard", 8, 1,
                    {u"Sanne heeft de laatste 8 beurten 1 niveau voldoende gemaakt. "_s,
                     u"De oefeningen of instellingen zijn te moeilijk voor Sanne. "_s}},
        LexvaneCase{"FourOfEightIsHard", 8, 4,
                    {u"Sanne heeft de laatste 8 beurten 4 niveaus voldoende gemaakt. "_s,
                     u"De oefeningen zijn moeilijk voor Sanne. "_s}},
        LexvaneCase{"FiveOfEightIsGood", 8, 5,
                    {u"Sanne heeft de laatste 8 beurten 5 niveaus voldoende gemaakt. "_s,
                     u"Sanne kan de oefeningen goed aan. "_s}},
        LexvaneCase{"NoneOfEight", 8, 0,
                    {u"Sanne heeft de laatste 8 beurten geen niveaus voldoende gemaakt. "_s,
                     u"De oefeningen of instellingen zijn te moeilijk voor Sanne. "_s}}),
    lx::test::RowName());

TEST_F(CareOverview, TypingTurnsCountByTheDictationNormAndFewWordsGiveTheTypingNote)
{
    // Norm 70 instead of the default 80, so a turn with 5 of 7 correct reaches it.
    lexvanePupil(502, u"Ravi"_s, {}, 70);
    for (int i = 0; i < 6; ++i)
        lexvaneTurn(502, u"Typ het woord dat de juffrouw zegt"_s, false, 7, 5); // 71 %: passed
    // All six turns are marked not ok, yet the summary counts six passed levels, so for this
    // exercise the percentage against the norm decides, not ResultsOK.
    EXPECT_EQ(sectionFor(502, u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Ravi heeft de laatste 6 beurten 6 niveaus voldoende gemaakt. "_s,
                           u"Ravi typt weining woorden bij de oefening: \"Typ het woord dat de juffrow zegt\". Dit is een "
                           u"dicteeoefening die de training van spellingscategorie afrondt. "_s}));
}

TEST_F(CareOverview, DifficultWordsOfTheLast28DaysStandInTwoColumnsAndBadDatesAreSkipped)
{
    // Field one of each entry is the count shown in brackets and field four the misspelling. Oud,
    // dated 29 days back, and raar, whose date has no year, drop out, so five words remain. Sorted
    // high to low they are school 5, graag 4, fiets 3, vlieg 2, boom 1, filled down the left
    // column first: three rows for five words, which leaves the last row's right cell empty after
    // its tab.
    const QString words = u"3|fiets|%1|fiest|5|\r\n1|boom|%1|bom|2|\r\n5|school|%2|skool|6|\r\n"
                          u"2|vlieg|%1|flieg|3|\r\n4|graag|%1|grag|4|\r\n9|oud|%3|out|9|\r\n7|raar|31-2|rar|7|\r\n"_s
                              .arg(today(1), today(28), today(29));
    lexvanePupil(503, u"Noor"_s, words);
    lexvaneTurn(503, u"Hakken"_s, true);
    // School, dated exactly 28 days back, is still listed, so the window includes its last day.
    EXPECT_EQ(sectionFor(503, u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Noor heeft de laatste 1 beurten 1 niveau voldoende gemaakt. "_s,
                           u"De moeilijke-woordenlijst van Noor bestaat uit 5 woorden. De volgende woorden vindt Noor het "
                           u"moeilijkst (van boven naar beneden en van links naar rechts)."_s,
                           QString(), QString(), u"school (skool: 5)\tvlieg (flieg: 2)"_s,
                           u"graag (grag: 4)\tboom (bom: 1)"_s, u"fiets (fiest: 3)\t"_s, QString(),
                           u"Achter ieder woord ziet u tussen haakjes hoe vaak het woord fout gespeld is en welke fouten "
                           u"de leerling maakte. "_s}));
}

TEST_F(CareOverview, WordsAllOlderThan28DaysGiveNoParagraph)
{
    // The only word is 40 days old, so after dropping it nothing is left and the paragraph with
    // its closing note is left out as a whole.
    lexvanePupil(504, u"Tim"_s, u"3|fiets|%1|fiest|5|\r\n"_s.arg(today(40)));
    lexvaneTurn(504, u"Hakken"_s, true);
    EXPECT_EQ(sectionFor(504, u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Tim heeft de laatste 1 beurten 1 niveau voldoende gemaakt. "_s}));
}

TEST_F(CareOverview, APupilWithoutSettingsGetsTheNoLevelLine)
{
    // Only the pupil row exists, no PSettings row, which gives the single no-level line instead of
    // the folder sentence.
    addPupil(505, u"Lot"_s);
    EXPECT_EQ(sectionFor(505, u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Er is in Lexvane nog geen niveau ingesteld voor Lot."_s}));
}


// --- Pelmo ---------------------------------------------------------------------------------

class PelmoSection : public CareOverview
{
protected:
    // One word-list folder with two lists on different pages; the page is the level the progress
    // is measured by, so going from list 11 on page 3 to list 16 on page 9 is a gain of 6.
    void SetUp() override
    {
        CareOverview::SetUp();
        installPelmo();
        add(u"Pelmo"_s, u"LMAPS"_s, {{u"WordListMapNo"_s, 1}, {u"Name"_s, u"Woorden 1"_s}});
        add(u"Pelmo"_s, u"LISTS"_s, {{u"WordListNo"_s, 11}, {u"Name"_s, u"Lijst 11"_s}, {u"Lines"_s, u"fiets boom"_s}, {u"Page"_s, 3}});
        add(u"Pelmo"_s, u"LISTS"_s, {{u"WordListNo"_s, 16}, {u"Name"_s, u"Lijst 16"_s}, {u"Lines"_s, u"de_kat loopt"_s}, {u"Page"_s, 9}});
    }
    // Durations are seconds and are printed with a decimal comma; the typing norm is fixed at 90
    // and the typing streak at 3, and the typing tests read these values back.
    void pupil(int no, int list, double pelmo, int norm, int mode, double pause = 0.5)
    {
        addPupil(no, u"Sanne"_s);
        add(u"Pelmo"_s, u"psettings"_s,
            {{u"PupilNo"_s, no}, {u"WordListMapNo"_s, 1}, {u"WordListNo"_s, list}, {u"PelmoDuurOplezen"_s, pelmo},
             {u"PauzeDuurOplezen"_s, pause}, {u"PelmoDuurNaTypen"_s, 0.3}, {u"NormOplezen"_s, norm}, {u"NormNatypen"_s, 90},
             {u"TypeCorrectNorm"_s, 3}, {u"ToonWijze"_s, mode}});
    }
    // StandardList non-zero marks a turn on reading texts, as the reading test below expects;
    // TypeOver marks a typing turn.
    void turn(int no, int list, bool typeOver = false, int standard = 0)
    {
        add(u"Pelmo"_s, u"RESULTS"_s,
            {{u"PupilNo"_s, no}, {u"WordListMapNo"_s, 1}, {u"WordListNo"_s, list},
             {u"TypeOver"_s, typeOver}, {u"StandardList"_s, standard}});
    }
};

// Eight turns on the same list mean no page was gained, which gives the too-hard verdict; the
// advice then raises the duration from 0,9 to 1,00 and lowers the norm from 33 to 30.
TEST_F(PelmoSection, NoGainIsTooHardAndSuggestsMoreTimeAndALowerNorm)
{
    pupil(601, 11, 0.9, 33, 13); // show mode 13 has no name
    for (int i = 0; i < 8; ++i)
        turn(601, 11);
    EXPECT_EQ(sectionFor(601, u"Pelmo"_s),
              (QStringList{u"Pelmo"_s,
                           u"Sanne heeft nu 8 keer met de woordenlijstmap \"Woorden 1\" gewerkt. De toonwijze is \"\", de "
                           u"pelmoduur 0,9 sec. "_s,
                           u"Sanne is de laatste 8 beurten niet vooruit gegaan. De woordenlijsten of instellingen zijn te "
                           u"moeilijk voor Sanne."_s,
                           u"U kunt proberen om Sanne wat meer tijd geven door de pelmoduur in te stellen op 1,00. Later "
                           u"kunt u deze woordenlijsten dan nog eens oefenen met een kortere pelmoduur (tussen de 0,2 en "
                           u"0,3 sec.). U kunt de norm voor de volgende lijst misschien verlagen naar 30. "_s}));
}

TEST_F(PelmoSection, GainedPagesOverEightTurnsAreTooEasyAndSuggestAShorterDuration)
{
    // Show mode 2 is printed as "in lettergrepen".
    pupil(602, 16, 0.25, 50, 2);
    turn(602, 11); // eight turns back: page 3; now page 9
    for (int i = 0; i < 7; ++i)
        turn(602, 16);
    // The eighth turn back lies on page 3 and the latest on page 9, so 9 - 3 = 6 levels gained,
    // which reads as too easy and suggests lowering 0,25 to 0,10.
    EXPECT_EQ(sectionFor(602, u"Pelmo"_s),
              (QStringList{u"Pelmo"_s,
                           u"Sanne heeft nu 8 keer met de woordenlijstmap \"Woorden 1\" gewerkt. De toonwijze is \"in "
                           u"lettergrepen\", de pelmoduur 0,25 sec. "_s,
                           u"Sanne is de laatste 8 beurten 6 niveaus vooruit gegegaan. De woordenlijsten of instellingen "
                           u"zijn te gemakkelijk voor Sanne."_s,
                           u"U zou de pelmoduur kunnen verlagen naar 0,10. "_s}));
}

TEST_F(PelmoSection, TypingAListShowsTheWordsStillBelowTheNorm)
{
    // Reading duration 0.5, but the typing sentence shows 0,3, the PelmoDuurNaTypen value, because
    // the last turn is a typing turn.
    pupil(603, 11, 0.5, 40, 1);
    turn(603, 11, true);
    // Boom has 1 in a row against the streak of 3 and stays in the table; fiets has reached 3 and
    // is left out, so the table ends after boom.
    add(u"Pelmo"_s, u"TYPELIST"_s, {{u"PupilNo"_s, 603}, {u"WordStr"_s, u"boom"_s}, {u"CTypedCorrect"_s, 1}, {u"CTotalTyped"_s, 4}});
    add(u"Pelmo"_s, u"TYPELIST"_s, {{u"PupilNo"_s, 603}, {u"WordStr"_s, u"fiets"_s}, {u"CTypedCorrect"_s, 3}, {u"CTotalTyped"_s, 3}});
    EXPECT_EQ(sectionFor(603, u"Pelmo"_s),
              (QStringList{u"Pelmo"_s,
                           u"Sanne heeft het laatst gewerkt aan het natypen van de woordenlijst. Sanne werkt nu aan de "
                           u"lijst: Lijst 11. De toonwijze is \"in letters\", de pelmoduur 0,3 sec. "_s,
                           QString(), QString(), u"Typlijst"_s,
                           u"Hier ziet u de woorden waar Sanne nog aan werkt. Ieder woord moet 3 achter elkaar goed zijn "
                           u"geschreven voor het wordt afgevinkt. "_s,
                           u"Sanne moet zo 90% goed hebben geschreven voordat Pelmo de volgende lijst aanbiedt. "_s,
                           QString(), QString(), u"Sanne is nog bezig met de volgende woorden in de lijst:"_s, QString(),
                           u"Woord\tAchtereen correct\tTotaal nagetypt"_s, u"boom\t1\t4"_s}));
}

TEST_F(PelmoSection, ReadingTextsAndTooFewTurns)
{
    pupil(604, 16, 0.5, 40, 0);
    // A single turn marked as reading texts gives only the line naming the text, with no count
    // gate.
    turn(604, 16, false, 2);
    EXPECT_EQ(sectionFor(604, u"Pelmo"_s),
              (QStringList{u"Pelmo"_s, u"Sanne heeft het laatst gewerkt met aan snellezen van teksten. Sanne werkt nu "
                                       u"aan de tekst: Lijst 16. "_s}));
    // A second pupil in the same test: three ordinary turns fall below the count needed for a
    // judgement.
    pupil(605, 16, 0.5, 40, 0);
    for (int i = 0; i < 3; ++i)
        turn(605, 16);
    EXPECT_EQ(sectionFor(605, u"Pelmo"_s),
              (QStringList{u"Pelmo"_s, u"Sanne heeft pas 3 keer met de woordenlijstmap \"Woorden 1\" gewerkt. Daar kan "
                                       u"ik nog niets over zeggen."_s}));
}


// --- Tormina -------------------------------------------------------------------------------

class TorminaSection : public CareOverview
{
protected:
    // Two folders: only folder 3 is the pupil's, and folder 2 is there to show its heading is
    // never taken over. In folder 3, Tag 1 marks a sub-heading and Tag 0 plain exercises, with
    // ExercisePageNo 7 on the one the pupils work on.
    void SetUp() override
    {
        CareOverview::SetUp();
        installTormina();
        add(u"Tormina"_s, u"emaps"_s, {{u"ExerciseMapNo"_s, 3}, {u"Name"_s, u"Tormina groep 3-8"_s}});
        add(u"Tormina"_s, u"emaps"_s, {{u"ExerciseMapNo"_s, 2}, {u"Name"_s, u"Andere map"_s}});
        // Folder 2 ends with a main heading, right before folder 3's own sub-heading.
        exercise(40, 2, 99, 1, u"Hoofdstuk van een andere map"_s, 2, 1);
        exercise(31, 3, 1, 1, u"Optellen"_s, 1, 1);
        exercise(32, 3, 2, 2, u"Sommen tot 10"_s, 0, 7);
        exercise(33, 3, 3, 3, u"Tafels oefenen"_s, 0, 5);
    }
    void exercise(int no, int folder, int order, int page, const QString &name, int tag, int pageNo)
    {
        add(u"Tormina"_s, u"exer"_s,
            {{u"ExerciseNo"_s, no}, {u"ExerciseMapNo"_s, folder}, {u"OrderNo"_s, order}, {u"Page"_s, page},
             {u"Name"_s, name}, {u"Tag"_s, tag}, {u"ExercisePageNo"_s, pageNo}});
    }
    // Every pupil works in folder 3 and is set back from exercise 33, with norms for exercises 39
    // and 44 that the level lines read.
    void pupil(int no, int exerciseNo, const QString &status = u"Oefenen"_s, const QString &sums = {}, int teruggezet = 0)
    {
        addPupil(no, u"Daan"_s);
        add(u"Tormina"_s, u"psettings"_s,
            {{u"PupilNo"_s, no}, {u"ExerciseMapNo"_s, 3}, {u"ExerciseNo"_s, exerciseNo}, {u"Status"_s, status},
             {u"PersonalSums"_s, sums}, {u"Teruggezet"_s, teruggezet}, {u"Teruggezet1VanExerciseNo"_s, 33},
             {u"Ex39PercCorrect"_s, 100}, {u"Ex39SumCorrectNorm"_s, 2}, {u"Ex44PercCorrect"_s, 90},
             {u"Ex44SumCorrectNorm"_s, 2}});
    }
    // The last passed entries are marked ok, e.g. 8 names with passed 3 mark entries 5, 6 and 7;
    // each turn carries the same fixed date, which the first test below expects back in
    // day-month-year form.
    void turns(int no, const QStringList &names, int passed, const QString &status = u"Oefenen"_s, int pageNo = 7)
    {
        for (int i = 0; i < names.size(); ++i)
            add(u"Tormina"_s, u"results"_s,
                {{u"PupilNo"_s, no}, {u"ExerciseMapNo"_s, 3}, {u"ExerciseName"_s, names.at(i)}, {u"ExercisePageNo"_s, pageNo},
                 {u"ItemCount"_s, 10}, {u"ResultsOK"_s, i >= names.size() - passed}, {u"Status"_s, status},
                 {u"Date"_s, QDate(2026, 3, 2)}});
    }
    // Returns the lines after the level heading, or an empty list when the section has none, so a
    // missing heading fails the comparison instead of crashing.
    QStringList levelLines(const QStringList &section)
    {
        const int at = int(section.indexOf(u"Automatiseringsniveaus"_s));
        return at < 0 ? QStringList() : section.mid(at + 1);
    }
};

// Eight lines: the introduction, a blank, then one not-started line for each of the six levels, in
// the order the section prints them.
const QStringList NoLevels{
    u"De leerling komt de automatiseringstrainingen automatisch tegen als hij/zij werkt in de oefeningenmap \"Tormina "
    u"groep 3-8\". U kunt de automatiseringstrainingen ook apart toewijzen aan een kind."_s,
    QString(),
    u"Daan is nog niet aan de eindtraining van de sommen tot 5 begonnen (of de leerkracht heeft dit niveau overgeslagen)."_s,
    u"Daan is nog niet aan de eindtraining van de sommen tot 10 begonnen (of de leerkracht heeft dit niveau overgeslagen)."_s,
    u"Daan is nog niet aan de eindtraining van de sommen tot 20 begonnen (of de leerkracht heeft dit niveau overgeslagen)."_s,
    u"Daan is nog niet aan de eindtraining van de sommen tot 20 (over het tiental) begonnen (of de leerkracht heeft dit "
    u"niveau overgeslagen)."_s,
    u"Daan is nog niet aan de eindtraining van de sommen tot 100 begonnen (of de leerkracht heeft dit niveau overgeslagen)."_s,
    u"Daan is nog niet aan de eindtraining van de tafels begonnen (of de leerkracht heeft dit niveau overgeslagen)."_s};

TEST_F(TorminaSection, EightPassedTurnsGiveTheBestImpressionAndTheTestModeHint)
{
    pupil(701, 32);
    // Three copies of "Sommen tot 10", four other names, then "Sommen tot 10" again: eight turns,
    // with that exercise four times and also the last one.
    turns(701, QStringList(8, u"Sommen tot 10"_s).mid(0, 3) + QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"Sommen tot 10"_s}, 8);
    const QStringList lines = sectionFor(701, u"Tormina"_s);
    // The checks below index up to element 7, so the size is asserted first.
    ASSERT_GE(lines.size(), 8);
    // All eight passed give "zeer goed"; the position names the sub-heading above exercise 32.
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList{u"Tormina"_s, u"algemene indruk: zeer goed "_s,
                           u"Plaats binnen de oefeningenmap: Optellen"_s,
                           u"Daan heeft nu 8 keer gewerkt in de oefeningenmap \"Tormina groep 3-8\". De huidige status is "
                           u"\"Oefenen\". Daan heeft de laatste 8 beurten 8 oefeningen met voldoende resultaat gemaakt. "_s,
                           u"Daan heeft het laatst gewerkt op 2-3-2026. "_s}));
    // An exercise met four times that is still the current one is named as still giving problems,
    // even though every turn passed.
    EXPECT_EQ(lines.at(5),
              u"Daan heeft erg veel moeite met oefening \"Sommen tot 10\". Deze oefening is nu 4 keer geoefend, maar geeft "
              u"nog steeds veel problemen. "_s);
    // The last turn being on this exercise adds the hint about the test mode.
    EXPECT_EQ(lines.at(6),
              u"Daan heeft het laatste gewerkt met oefening \"Sommen tot 10\", de resulaten zijn van dien aard dat Daan "
              u"wellicht in de toetsstand kan worden gezet  (Tormina kan dit ook zelfstandig beslissen. Zie "
              u"lerarenmodule: Instellingen aanpassen > Algemeen > Automatische toetsstand). "_s);
    // No level files exist, so every level is reported as not started.
    EXPECT_EQ(levelLines(lines), NoLevels);
}

TEST_F(TorminaSection, TheOldestOfTwoFourfoldExercisesIsNamed)
{
    pupil(702, 32);
    // Both names occur four times and the last turn is on "nieuw"; the one that appeared first,
    // "oud", is named as overcome.
    turns(702, {u"oud"_s, u"oud"_s, u"nieuw"_s, u"oud"_s, u"nieuw"_s, u"oud"_s, u"nieuw"_s, u"nieuw"_s}, 4);
    const QStringList lines = sectionFor(702, u"Tormina"_s);
    EXPECT_TRUE(lines.contains(u"Daan heeft erg veel moeite gehad met oefening \"oud\", maar is daar nu, na 4 "
                               u"oefenbeurten, doorheen. "_s))
        << lines.join(u'\n').toStdString();
    // Four passed out of eight gives "matig tot voldoende".
    EXPECT_EQ(lines.at(1), u"algemene indruk: matig tot voldoende "_s);
}

TEST_F(TorminaSection, TheGatesStopTheBody)
{
    pupil(703, 32);
    // Five turns are too few: only the count line follows the heading.
    turns(703, QStringList(5, u"x"_s), 5);
    EXPECT_EQ(sectionFor(703, u"Tormina"_s),
              (QStringList{u"Tormina"_s, u"Daan heeft pas 5 keer met de oefeningenmap \"Tormina groep 3-8\" gewerkt. Daar "
                                         u"kan ik nog niets over zeggen."_s}));
    pupil(704, 32);
    turns(704, QStringList(4, u"x"_s), 4);
    // Eight turns in all, but only four under the current status "Oefenen", which stops the body
    // at the settings line after a blank.
    turns(704, QStringList(4, u"x"_s), 4, u"Herhalen"_s);
    EXPECT_EQ(sectionFor(704, u"Tormina"_s),
              (QStringList{u"Tormina"_s, QString(),
                           u"Daan heeft nog geen 8 keer met de instellingen gewerkt. Daar kan ik nog niks over zeggen."_s}));
    // No turns at all give the not-yet-worked line.
    pupil(705, 32);
    EXPECT_EQ(sectionFor(705, u"Tormina"_s),
              (QStringList{u"Tormina"_s, u"Daan heeft nog niet met de oefeningenmap \"Tormina groep 3-8\" gewerkt."_s}));
}

TEST_F(TorminaSection, HardestSumsStandLowestFirstInTwoColumnsAndBadDatesAreSkipped)
{
    // Sum lists use the same layout as the word lists; 5+5 has no readable date and 2+2 is 40 days
    // old, so both drop out.
    const QString sums = u"5|3+4|%1|7|5|\r\n2|6+2|%1|8|2|\r\n3|9+1|%1|10|3|\r\n1|1+1|%1|2|1|\r\n8|5+5|3-x-2026|10|8|\r\n"
                         u"9|2+2|%2|4|9|\r\n"_s.arg(today(2), today(40));
    pupil(706, 32, u"Oefenen"_s, sums);
    turns(706, QStringList(8, u"x"_s), 3);
    const QStringList lines = sectionFor(706, u"Tormina"_s);
    const int at = int(lines.indexOf(u"De moeilijkste sommen voor Daan in de afgelopen periode zijn:"_s));
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    // Three sums are listed by count ascending, 6+2 (2), 9+1 (3) and 3+4 (5), two in the left
    // column and one in the right. Each row is printed as the left entry and then a tab with the
    // right entry, with blank lines between rows; the last right cell is empty.
    EXPECT_EQ(lines.mid(at + 1),
              (QStringList{QString(), u"6+2 (2)"_s, u"\t3+4 (5)"_s, QString(), u"9+1 (3)"_s, u"\t"_s, QString(), QString(),
                           u"Achter iedere som staat tussen haakjes hoe vaak de som is aangeboden en foutief is gemaakt."_s}));
}

TEST_F(TorminaSection, LevelFilesGiveProgressOrDoneAndUnreadableLinesAreNotCounted)
{
    pupil(707, 32);
    turns(707, QStringList(8, u"x"_s), 8);
    QStringList full, partial;
    // 132 sums, each with 2 correct in time, the norm of 2 for this level, so the sums to 10 count
    // as done.
    for (int i = 0; i < 132; ++i)
        full << u"%1+1|2|%2|0|3|"_s.arg(i).arg(i + 1);
    for (int i = 0; i < 42; ++i)
        partial << (i < 20 ? u"%1+0|3|%1|0|3|"_s.arg(i) : i == 20 ? u"x|twee|x|0|3|"_s : u"%1+0|1|%1|0|3|"_s.arg(i));
    // The level files are named after the level and the pupil number, here 707.
    QDir().mkpath(root.path() + u"/tmnet3/lst"_s);
    // Written in Windows-1252, one line per sum.
    ASSERT_TRUE(lx::cp1252::writeLines(root.path() + u"/tmnet3/lst/sltot10707.lst"_s, full));
    ASSERT_TRUE(lx::cp1252::writeLines(root.path() + u"/tmnet3/lst/sltot5707.lst"_s, partial));
    const QStringList levels = levelLines(sectionFor(707, u"Tormina"_s));
    ASSERT_EQ(levels.size(), NoLevels.size());
    // 20 / 42 = 47.6, printed rounded as 48.
    EXPECT_EQ(levels.at(2), u"Van de sommen tot 5 is nu 48% klaar. Het doel is 90%."_s); // 20 of 42
    EXPECT_EQ(levels.at(3), u"De automatisering van de sommen tot 10 is afgerond."_s);
    // No file for the sums to 20, so its line stays the not-started one.
    EXPECT_EQ(levels.at(4), NoLevels.at(4));
}

TEST_F(TorminaSection, ThePositionNamesTheFoldersOwnMainHeading)
{
    // A Tag 2 main heading placed first in folder 3 is prefixed to the sub-heading, while folder
    // 2's main heading is still ignored.
    exercise(30, 3, 0, 0, u"Rekenen"_s, 2, 1);
    pupil(708, 33);
    turns(708, QStringList(8, u"x"_s), 2);
    const QStringList lines = sectionFor(708, u"Tormina"_s);
    ASSERT_GE(lines.size(), 3);
    // Two passed out of eight give "zwak".
    EXPECT_EQ(lines.at(1), u"algemene indruk: zwak "_s);
    EXPECT_EQ(lines.at(2), u"Plaats binnen de oefeningenmap: Rekenen: Optellen"_s);
}

// The header line names the fields, so cCorrectInTime is read by name.
TEST(TorminaLevels, LevelProgressCountsTheSumsAtTheNormOutOfTheLevelsTotal)
{
    TXStringList list(u"SumStr|cCorrectInTime|UitkomstStr|IsPlanned|CAangeboden|"_s);
    // An empty list gives 0 for any total.
    EXPECT_EQ(Care::Tdmtm::LevelProgress(list, 2, 132), 0);
    list << u"1+1|2|2|0|3|"_s << u"1+2|1|3|0|3|"_s << u"1+3|5|4|0|3|"_s;
    // Of 2, 1 and 5 correct, two reach the norm 2: 2 * 100 / 4 = 50.
    EXPECT_EQ(Care::Tdmtm::LevelProgress(list, 2, 4), 50);
    // The same two sums against a total of 40: 2 * 100 / 40 = 5.
    EXPECT_EQ(Care::Tdmtm::LevelProgress(list, 2, 40), 5);
}

// --- the frame -------------------------------------------------------------------------------

TEST_F(CareOverview, WithoutSiblingsOnlyThisProductIsListedAndOffered)
{
    lexvanePupil(510, u"Bo"_s);
    THalvetForm form;
    form.show();
    // Only Lexvane data exists, so only its action is shown.
    EXPECT_TRUE(form.Lexvane31->isVisible());
    EXPECT_FALSE(form.Tormina31->isVisible());
    EXPECT_FALSE(form.Pelmo31->isVisible());
    EXPECT_FALSE(form.Varnix31->isVisible());
    const QStringList lines = form.RichEdit1->toPlainText().split(u'\n');
    // The header holds the pupil's full name and today's short date.
    EXPECT_EQ(lines.first(), u"Halvet Bo Jansen %1"_s.arg(lx::shortDate(QDate::currentDate())));
    EXPECT_EQ(lines.mid(1, 4),
              (QStringList{QString(),
                           u"Dit rapport heeft steeds betrekking op de resultaten in de huidige oefenmap van de leerling. "
                           u"Het betreft steeds de laatste 8 beurten van de leerling. Verder gaat de rapportage uit van "
                           u"de huidige leerlinginstellingen. "_s,
                           QString(), u"Lexvane"_s}));
    EXPECT_FALSE(lines.contains(u"Tormina"_s));
    // The labels above the grids name them: no column title, least of all a field name.
    for (QTableView *grid : {form.DBGrid3, form.DBGrid4}) {
        // Both the header and the model's header data are checked, so a column title cannot come
        // back through either.
        EXPECT_FALSE(grid->horizontalHeader()->isVisible()) << grid->objectName().toStdString();
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            EXPECT_FALSE(grid->model()->headerData(c, Qt::Horizontal).isValid());
    }
}

TEST_F(CareOverview, AProductThatCannotBeReadIsNamedAndTheOtherSectionsFollow)
{
    installPelmo();
    lexvanePupil(511, u"Mees"_s);
    // The session is made inactive before the settings file is overwritten, so the report opens
    // the tables again and meets a file that is not a table.
    lx::db::TSession::Default().SetActive(false);
    touch(root.path() + u"/pelmonet3/data/psettings.dat"_s, QByteArray("geen tabel").repeated(100));
    const QString report = reportFor(511);
    const QStringList pelmo = section(report, u"Pelmo"_s);
    // Heading, a blank and the error line: the rest of the Pelmo section is left out.
    ASSERT_EQ(pelmo.size(), 3);
    EXPECT_TRUE(pelmo.at(2).startsWith(u"De gegevens van Pelmo kunnen niet worden gelezen: "_s)) << pelmo.at(2).toStdString();
    // Lexvane's section is complete despite Pelmo's error.
    EXPECT_EQ(section(report, u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Mees heeft nog niet met de oefeningenmap \"Spelling groep 6\" gewerkt."_s}));
}

TEST_F(CareOverview, AGroupWithoutPupilsShowsTheHeaderOnly)
{
    THalvetForm form;
    form.show();
    EXPECT_EQ(form.RichEdit1->toPlainText().split(u'\n').first(),
              u"Halvet  %1"_s.arg(lx::shortDate(QDate::currentDate())));
    EXPECT_FALSE(form.RichEdit1->toPlainText().contains(u"Lexvane"_s));
}

// Group 20 sorts after the fixture's own group, so a first start shows the first group's pupil
// 520.
TEST_F(CareOverview, TheLastGroupAndPupilAreShownAgainAndAStaleOneFallsBackToTheFirst)
{
    add(u"CDBZANDOR"_s, u"pmaps"_s, {{u"PupilMapNo"_s, 20}, {u"OrderNo"_s, 2}, {u"Name"_s, u"Groep 7"_s}});
    addPupil(520, u"Anna"_s);
    add(u"CDBZANDOR"_s, u"pupils"_s, {{u"PupilNo"_s, 521}, {u"PupilMapNo"_s, 20}, {u"FirstName"_s, u"Bas"_s}});
    add(u"CDBZANDOR"_s, u"pupils"_s, {{u"PupilNo"_s, 522}, {u"PupilMapNo"_s, 20}, {u"FirstName"_s, u"Cor"_s}});
    {
        THalvetForm form;
        form.show();
        EXPECT_EQ(form.tbPupils().FieldByName(u"PupilNo"_s).AsInteger(), 520); // first start: first group, first pupil
        ASSERT_TRUE(form.tbPupilMaps().Locate(u"PupilMapNo"_s, 20));
        ASSERT_TRUE(form.tbPupils().Locate(u"PupilNo"_s, 522));
        EXPECT_TRUE(form.RichEdit1->toPlainText().startsWith(u"Halvet Cor "_s));
    }
    {
        THalvetForm form;
        form.show();
        EXPECT_EQ(form.tbPupils().FieldByName(u"PupilNo"_s).AsInteger(), 522);
        EXPECT_TRUE(form.RichEdit1->toPlainText().startsWith(u"Halvet Cor "_s));
    }
    auto registry = lx::desktop::openRegistrySection(u"Halvet"_s);
    // The stored group is still 20, so pupil 999, which does not exist, falls back to that group's
    // first pupil and not to the first group.
    registry->setValue(u"LastPupilNo"_s, 999);
    // Synced so the next form reads the new value.
    registry->sync();
    THalvetForm form;
    form.show();
    EXPECT_EQ(form.tbPupils().FieldByName(u"PupilNo"_s).AsInteger(), 521); // the group's first pupil
}

TEST_F(CareOverview, TheReportFollowsEachPupilAlsoAfterAnEmptyFirstGroup)
{
    // Making group 20 the fixture's group puts the pupils added below into it, which leaves the
    // first group empty.
    group = add(u"CDBZANDOR"_s, u"pmaps"_s, {{u"PupilMapNo"_s, 20}, {u"OrderNo"_s, 2}, {u"Name"_s, u"Groep 7"_s}});
    lexvanePupil(550, u"Aron"_s);
    lexvanePupil(551, u"Britt"_s);
    lexvaneTurn(551, u"Hakken"_s, true);
    THalvetForm form;
    form.show();
    // The form opens on the empty first group, so no product section is built.
    EXPECT_FALSE(form.RichEdit1->toPlainText().contains(u"Lexvane"_s)); // group 6 has no pupils
    ASSERT_TRUE(form.tbPupilMaps().Locate(u"PupilMapNo"_s, 20));
    EXPECT_EQ(section(form.RichEdit1->toPlainText(), u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Aron heeft nog niet met de oefeningenmap \"Spelling groep 6\" gewerkt."_s}));
    // Moving to a second pupil rebuilds the report: Britt's turn now shows up and Aron's text does
    // not.
    ASSERT_TRUE(form.tbPupils().Locate(u"PupilNo"_s, 551));
    EXPECT_EQ(section(form.RichEdit1->toPlainText(), u"Lexvane"_s),
              (QStringList{u"Lexvane"_s, u"Britt heeft de laatste 1 beurten 1 niveau voldoende gemaakt. "_s}));
}

TEST_F(CareOverview, APupilWhoseRegisterRowIsHeldElsewhereIsReportedAsPractising)
{
    installTormina();
    lexvanePupil(560, u"Yara"_s);
    lexvaneTurn(560, u"Hakken"_s, true);
    add(u"Tormina"_s, u"psettings"_s, {{u"PupilNo"_s, 560}, {u"ExerciseMapNo"_s, 3}});
    // A second session on the same data directory stands for another program holding the pupil's
    // row.
    lx::db::TSession manager(u"manager"_s);
    manager.Database(u"CDBZANDOR"_s).SetDirectory(root.path() + u"/cdbzandor/data"_s);
    lx::db::TTable pupils(u"CDBZANDOR"_s, u"pupils"_s);
    pupils.SetSession(manager);
    pupils.Open();
    ASSERT_TRUE(pupils.Locate(u"PupilNo"_s, 560));
    // Edit puts the row under a lock for as long as it is held; both sections then report the
    // pupil as practising instead of reading results.
    pupils.Edit();
    const QString report = reportFor(560);
    EXPECT_EQ(section(report, u"Lexvane"_s), (QStringList{u"Lexvane"_s, u"Yara is op het ogenblik aan het oefenen."_s}));
    EXPECT_EQ(section(report, u"Tormina"_s), (QStringList{u"Tormina"_s, u"Yara is op het ogenblik aan het oefenen."_s}));
    // Releases the row so the fixture can tear down.
    pupils.Cancel();
}

TEST_F(CareOverview, NaarStartsTheProductsProgramAndClosesTheOverview)
{
    lexvanePupil(570, u"Olaf"_s);
    const QString program = root.path() + u"/lxnet3/lxadmin"_s;
    // The script marks its start by writing a file next to itself, which the wait below looks for.
    touch(program, "#!/bin/sh\necho gestart > \"$(dirname \"$0\")/started.txt\"\n");
    QFile(program).setPermissions(QFile(program).permissions() | QFileDevice::ExeOwner);
    THalvetForm form;
    form.show();
    ASSERT_TRUE(form.Lexvane31->isVisible());
    // Triggering the action closes the form first; the program may start later, hence the longer
    // wait.
    form.Lexvane31->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(root.path() + u"/lxnet3/started.txt"_s); }, 20000));
}

TEST_F(CareOverview, CopyPutsTheWholeFormattedReportOnTheClipboard)
{
    lexvanePupil(530, u"Jip"_s);
    THalvetForm form;
    form.show();
    // The copy button, not a keyboard shortcut, is what is tested.
    QTest::mouseClick(form.btCopy, Qt::LeftButton);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), form.RichEdit1->toPlainText());
    EXPECT_TRUE(copied->hasHtml());
    // Bold headings survive in the HTML, so the copy keeps the formatting and not just the text.
    EXPECT_TRUE(copied->html().contains(u"font-weight"_s));
}

// --- Varnix --------------------------------------------------------------------------------

TEST_F(CareOverview, VarnixListsThePupilsTextsAndAClickHandsThePathToTheTool)
{
    lexvanePupil(540, u"Fenna"_s);
    const QString tool = root.path() + u"/varnix3/vxtool"_s;
    // The script writes to a temporary file and then renames it, so the wait below never sees a
    // half-written argument.
    touch(tool, "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s' \"$1\" > \"$d/arg.tmp\"; mv \"$d/arg.tmp\" \"$d/arg.txt\"\n");
    QFile(tool).setPermissions(QFile(tool).permissions() | QFileDevice::ExeOwner);
    const QString texts = root.path() + u"/varnix3/gebruikers/540/teksten"_s;
    touch(texts + u"/mijn vakantie.txt"_s, "Op vakantie");

    THalvetForm form;
    form.show();
    EXPECT_TRUE(form.Varnix31->isVisible());
    // The report lists the path cleaned and with native separators.
    const QString listed = QDir::toNativeSeparators(QDir::cleanPath(texts + u"/mijn vakantie.txt"_s));
    EXPECT_EQ(section(form.RichEdit1->toPlainText(), u"Varnix"_s),
              (QStringList{u"Varnix"_s, u"Fenna heeft de volgende teksten gemaakt."_s, QString(), listed}));

    // The header line does nothing; the listed path goes to the tool with "$" for each blank.
    QTextCursor cursor(form.RichEdit1->document()->firstBlock());
    form.RichEdit1->setTextCursor(cursor);
    // A click on the header line, with the cursor kept on the first block before and after, must
    // not start the tool.
    QTest::mouseClick(form.RichEdit1->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
    form.RichEdit1->setTextCursor(cursor);
    // Gives a tool started by mistake time to write its file.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(root.path() + u"/varnix3/arg.txt"_s));
    // Each paragraph is one line of the plain text, so the line index of the path is its block
    // number.
    const QTextBlock block = form.RichEdit1->document()->findBlockByNumber(
        int(form.RichEdit1->toPlainText().split(u'\n').indexOf(listed)));
    form.RichEdit1->setTextCursor(QTextCursor(block));
    // A release over the path line alone is enough to start the tool.
    QTest::mouseRelease(form.RichEdit1->viewport(), Qt::LeftButton, {},
                        form.RichEdit1->cursorRect(QTextCursor(block)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(root.path() + u"/varnix3/arg.txt"_s); }, 20000));
    QFile arg(root.path() + u"/varnix3/arg.txt"_s);
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    // Blanks in the path arrive as '$', so "mijn vakantie.txt" comes through as one argument.
    EXPECT_EQ(QString::fromLocal8Bit(arg.readAll()), QString(listed).replace(u' ', u'$'));
}

TEST_F(CareOverview, APupilWithoutTextsAndOneWithoutAFolder)
{
    addPupil(541, u"Gijs"_s);
    addPupil(542, u"Hidde"_s);
    // An empty tool file is enough to show the Varnix section.
    touch(root.path() + u"/varnix3/vxtool"_s);
    QDir().mkpath(root.path() + u"/varnix3/gebruikers/541/teksten"_s);
    // An existing but empty texts folder gives the no-texts line.
    EXPECT_EQ(sectionFor(541, u"Varnix"_s), (QStringList{u"Varnix"_s, u"Gijs heeft geen teksten gemaakt."_s}));
    // Without a folder the section shows only its heading.
    EXPECT_EQ(sectionFor(542, u"Varnix"_s), QStringList{u"Varnix"_s});
}

} // namespace
