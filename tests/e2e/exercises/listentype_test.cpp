#include "tests/e2e/exercises/exerciseturn.h"

#include "platform/base/clock.h"
#include "platform/text/numbers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using lx::test::ExerciseTurn;

QStringList plainLines(const QStringList &report)
{
    QStringList plain;
    for (const QString &line : report) {
        if (!line.startsWith(u'{'))
            plain << line;
    }
    return plain;
}

// Listening syllable cards with speech: the pupil hears the word (the test reads the hidden
// panel), starts with the balloon and clicks the syllables; the first word gets one wrong click.
TEST_F(ExerciseTurn, ListeningSyllableCardsPlayedWhole)
{
    const int daan = prepare(10, u"beloven tafel appel olifant banaan konijn paraplu tomaat"_s, true,
                             {{u"Ex10MaxItems"_s, 4}, {u"Ex10PercCorrect"_s, 75}}, u"Daan"_s);
    QStringList wordsSeen;
    QString clicked;
    bool wrongDone = false;
    PupilDriver driver(u"TExercise_10Form"_s, [&](QWidget *form) {
        auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
        auto *help = form->findChild<QWidget *>(u"btHelpExercise"_s);
        if (!help->isEnabled()) {
            if (balloon->isVisible())
                click(balloon);  // the start
            return;
        }
        const QString word = form->findChild<QLabel *>(u"SelectedWordPanel"_s)->text();
        if (wordsSeen.isEmpty() || wordsSeen.last() != word) {
            wordsSeen << word;
            clicked.clear();
        }
        QList<QWidget *> cards;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (w->objectName().startsWith(u"WordBankCell"_s) && !w->property("CellText").toString().isEmpty()
                && w->objectName() != u"WordBankCell2"_s && w->property("CellText").toString() != u"Stop"_s)
                cards << w;
        }
        const QString rest = word.mid(clicked.size());
        if (!wrongDone) {
            for (QWidget *card : cards) {
                if (!rest.startsWith(textOf(card))) {
                    wrongDone = true;
                    click(card);
                    return;
                }
            }
        }
        for (QWidget *card : cards) {
            const QString text = textOf(card);
            if (rest.startsWith(text)) {
                clicked += text;
                click(card);
                return;
            }
        }
    });
    turn(daan, driver);
    EXPECT_TRUE(driver.boxesShown.isEmpty()) << driver.boxesShown.join(u" / "_s).toStdString();
    ASSERT_EQ(wordsSeen.size(), 4);
    const auto rows = results(daan);
    ASSERT_EQ(rows.size(), 1);
    const auto &row = rows.first();
    EXPECT_EQ(row.itemCount, 4);
    EXPECT_EQ(row.correctCount, 4);
    EXPECT_TRUE(row.resultsOK);
    EXPECT_EQ(plainLines(row.report), wordsSeen);
    EXPECT_EQ(row.report.first(), u"{h}Luister en klik de lettergrepen - "_s + lx::shortDate(lx::Clock::today()));
}

} // namespace
