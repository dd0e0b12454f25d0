/*
 * Tests the message box layer in two ways. While a ScriptedBoxes object lives, it answers
 * questions from its queue and records each box's kind, title, text and default answer. When the
 * script is destroyed, the one before it is put back. With no script, the real modal QMessageBox
 * or QInputDialog is shown. A zero-delay timer fires once that box's modal loop runs, then
 * inspects the box and clicks it as a user would.
 */
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::ui::Answer;
using lx::ui::BoxKind;

// The two queued answers go to the two questions in order. The information box between them takes
// none, and all three texts land in one list.
TEST(ScriptedBoxes, AnswersQuestionsInOrderAndRecordsTexts)
{
    lx::ui::ScriptedBoxes boxes;
    boxes.queue(Answer::Yes);
    boxes.queue(Answer::No);
    EXPECT_TRUE(lx::ui::askYesNo(u"Eerste vraag?"_s));
    lx::ui::information(u"Even ter info."_s);
    EXPECT_FALSE(lx::ui::askYesNo(u"Tweede vraag?"_s));
    EXPECT_EQ(boxes.texts(), (QStringList{u"Eerste vraag?"_s, u"Even ter info."_s, u"Tweede vraag?"_s}));
    // shown() holds one entry per box, whether it is a question or not, so there are three here.
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Question);
    EXPECT_EQ(boxes.shown()[1].kind, BoxKind::Information);
    // Every question found a queued answer waiting, so the flag stays clear.
    EXPECT_FALSE(boxes.unansweredQuestion());
}

// A box with only OK takes nothing from the queue, so the queued Yes is still there for the
// question after it.
TEST(ScriptedBoxes, OkBoxDoesNotTakeTheAnswerOfALaterQuestion)
{
    lx::ui::ScriptedBoxes boxes;
    boxes.queue(Answer::Yes);
    lx::ui::warning(u"Let op."_s);
    EXPECT_TRUE(lx::ui::askYesNo(u"Doorgaan?"_s));
}

// With an empty queue the question gets No, and unansweredQuestion() records that a question had
// no scripted answer.
TEST(ScriptedBoxes, QuestionWithoutQueuedAnswerIsNoAndFlagged)
{
    lx::ui::ScriptedBoxes boxes;
    EXPECT_FALSE(lx::ui::askYesNo(u"Verwijderen?"_s));
    EXPECT_TRUE(boxes.unansweredQuestion());
}

// The inner script takes every box shown in its scope. Once it is destroyed, the outer one
// receives boxes again and has seen none of the inner ones.
TEST(ScriptedBoxes, NestedScriptsRestoreThePreviousOne)
{
    lx::ui::ScriptedBoxes outer;
    {
        lx::ui::ScriptedBoxes inner;
        lx::ui::error(u"binnen"_s);
        EXPECT_EQ(inner.texts(), QStringList{u"binnen"_s});
    }
    lx::ui::plain(u"buiten"_s);
    EXPECT_EQ(outer.texts(), QStringList{u"buiten"_s});
    EXPECT_EQ(outer.shown()[0].kind, BoxKind::Plain);
}

TEST(ScriptedBoxes, TitleIsTheApplicationName)
{
    // The display name is process-wide, so it is put back right after the box is recorded and
    // later tests see the old name.
    const QString old = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(u"Lexvane leraar"_s);
    lx::ui::ScriptedBoxes boxes;
    lx::ui::information(u"x"_s);
    QGuiApplication::setApplicationDisplayName(old);
    EXPECT_EQ(boxes.shown()[0].title, u"Lexvane leraar"_s);
}

// The real boxes: a modal QMessageBox with Dutch buttons, clicked as a user would.
struct RealBoxRow
{
    // Text of the button the timer clicks; it also names the test row.
    const char *button;
    Answer expected;
    // True shows a question with Ja and Nee, false an information box with OK only.
    bool question;
};

class RealBoxes : public ::testing::TestWithParam<RealBoxRow>
{};

TEST_P(RealBoxes, ShowsDutchButtonsAndReturnsTheClickedOne)
{
    const RealBoxRow row = GetParam();
    QStringList buttonTexts;
    bool clicked = false;
    // A zero-delay timer fires only after show() has entered the box's modal loop, so
    // activeModalWidget() is the box. All button texts are collected before any click, because the
    // click closes the box.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *button : box->buttons())
            buttonTexts << button->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QString::fromUtf8(row.button)) {
                QTest::mouseClick(button, Qt::LeftButton);
                clicked = true;
                return;
            }
        }
        // If no text matched, rejecting closes the box so show() returns and the test fails on
        // clicked instead of hanging.
        box->reject();
    });
    const Answer answer = lx::ui::messageBoxes().show(nullptr,
        row.question ? BoxKind::Question : BoxKind::Information, u"Lexvane"_s, u"Tekst"_s);
    // On failure the message lists the buttons the box really had.
    EXPECT_TRUE(clicked) << buttonTexts.join(u',').toStdString();
    EXPECT_EQ(answer, row.expected);
    const QStringList expectedButtons = row.question ? QStringList{u"Ja"_s, u"Nee"_s} : QStringList{u"OK"_s};
    EXPECT_EQ(buttonTexts, expectedButtons);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealBoxes,
    ::testing::Values(RealBoxRow{"Ja", Answer::Yes, true}, RealBoxRow{"Nee", Answer::No, true},
                      RealBoxRow{"OK", Answer::Ok, false}),
    lx::test::NamedBy(&RealBoxRow::button));

// Escape on a Ja/Nee question must come back from askYesNo as No.
TEST(RealBoxesEscape, EscapeOnAQuestionAnswersNo)
{
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(lx::ui::askYesNo(u"Stoppen?"_s));
}

// The default button (the one Enter presses) is "Ja" unless the question names "Nee", as one
// whose "Ja" cannot be undone does.
TEST(RealBoxesDefault, TheDefaultButtonIsTheOneAsked)
{
    // For each requested default, the timer clicks whichever button is the default, as Enter
    // would. Both the returned answer and that button's text must follow the request.
    for (const Answer defaultAnswer : {Answer::Yes, Answer::No}) {
        QString defaultText;
        QTimer::singleShot(0, [&defaultText] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->defaultButton(), nullptr);
            defaultText = box->defaultButton()->text();
            box->defaultButton()->click(); // what Enter does

        });
        const bool yes = lx::ui::askYesNo(u"Alles verwijderen?"_s, nullptr, defaultAnswer);
        EXPECT_EQ(yes, defaultAnswer == Answer::Yes);
        EXPECT_EQ(defaultText, defaultAnswer == Answer::Yes ? u"Ja"_s : u"Nee"_s);
    }
    // Under a script the default is only recorded and does not decide the answer: the queued Yes
    // wins over a No default, and a call with no default argument records Yes.
    lx::ui::ScriptedBoxes boxes;
    boxes.queue(Answer::Yes);
    EXPECT_TRUE(lx::ui::askYesNo(u"Alles verwijderen?"_s, nullptr, Answer::No));
    EXPECT_FALSE(lx::ui::askYesNo(u"Nog een keer?"_s));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].defaultAnswer, Answer::No);
    EXPECT_EQ(boxes.shown()[1].defaultAnswer, Answer::Yes);
}

// A queued string is written into value. A queued nullopt cancels and leaves value as it was. With
// the queue empty, the call returns false and sets the unanswered flag.
TEST(InputBoxes, ScriptedAnswersTypeOrCancelAndTheRealBoxReturnsWhatWasTyped)
{
    {
        lx::ui::ScriptedBoxes boxes;
        boxes.queueInput(u"juf@school.nl"_s);
        boxes.queueInput(std::nullopt);
        QString value = u"vorige"_s;
        EXPECT_TRUE(lx::ui::inputQuery(u"Titel"_s, u"Vraag?"_s, value));
        EXPECT_EQ(value, u"juf@school.nl"_s);
        EXPECT_FALSE(lx::ui::inputQuery(u"Titel"_s, u"Vraag?"_s, value));
        EXPECT_EQ(value, u"juf@school.nl"_s);
        EXPECT_FALSE(boxes.unansweredQuestion());
        EXPECT_FALSE(lx::ui::inputQuery(u"Titel"_s, u"Nog een?"_s, value));
        EXPECT_TRUE(boxes.unansweredQuestion());
        ASSERT_EQ(boxes.shown().size(), 3u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Input);
        EXPECT_EQ(boxes.shown()[0].title, u"Titel"_s);
        EXPECT_EQ(boxes.texts().last(), u"Nog een?"_s);
    }
    // On the real dialog the timer reads the text it opened with, replaces it and accepts. This
    // shows inputQuery both fills the dialog from value and writes the typed text back.
    QString shownDefault;
    QTimer::singleShot(0, [&shownDefault] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownDefault = box->textValue();
        box->setTextValue(u"nieuw"_s);
        box->accept();
    });
    QString value = u"standaard"_s;
    EXPECT_TRUE(lx::ui::inputQuery(u"Titel"_s, u"Vraag?"_s, value));
    EXPECT_EQ(shownDefault, u"standaard"_s);
    EXPECT_EQ(value, u"nieuw"_s);
}
