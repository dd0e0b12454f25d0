/*
 * Checks the Zibrel helpers against fixed cases: range and min/max checks, rectangle overlap
 * areas, calendar-day differences, time to seconds, list search, message boxes, widget lookup by
 * tag, event-pumping pauses and painter-scale conversion. Parameterised suites run each row
 * through one TEST_P body, and NamedBy builds a readable case name from the row. The boxes test
 * relies on ScriptedBoxes recording every box shown and answering questions from its queue in
 * order. The pause tests share a fixture whose window must be exposed before timers inject clicks
 * and key presses into it.
 */
#include "foundation/helpers/zibrel.h"
#include "foundation/cells/wordbankcell.h"

#include "platform/ui/messagebox.h"
#include "tests/support/modal.h"
#include "tests/support/rowname.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// One case: value is checked against the bounds min and max, both of which count as inside, as the
// rows 1 in 1 to 5 and 5 in 5 to 5 show.
struct RangeRow
{
    int value, min, max;
    bool inRange;
};

class InRange : public ::testing::TestWithParam<RangeRow>
{};

TEST_P(InRange, Bounds)
{
    const RangeRow r = GetParam();
    EXPECT_EQ(Zibrel::InRange(r.value, r.min, r.max), r.inRange);
}

// Each row becomes its own case, named from value and bounds, so a failure reads like "0 in 1 to
// 5" instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, InRange, ::testing::Values(
    RangeRow{5, 5, 5, true}, RangeRow{6, 1, 5, false}, RangeRow{1, 1, 5, true}, RangeRow{0, 1, 5, false},
    RangeRow{-3, -5, -1, true}),
    lx::test::NamedBy([](const RangeRow &r) { return u"%1 in %2 to %3"_s.arg(r.value).arg(r.min).arg(r.max); }));

TEST(MinMax, PickTheRightOne)
{
    EXPECT_EQ(Zibrel::GetMax(3, -4), 3);
    EXPECT_EQ(Zibrel::GetMin(3, -4), -4);
    // Equal arguments must give that same value back.
    EXPECT_EQ(Zibrel::GetMax(7, 7), 7);
}

struct RectRow
{
    // area is the expected overlap in pixels; the body calls both argument orders, so the result
    // must not depend on which rect comes first.
    QRect a, b;
    int area;
};

class RectsIntersect : public ::testing::TestWithParam<RectRow>
{};

TEST_P(RectsIntersect, AreaOfTheOverlap)
{
    const RectRow r = GetParam();
    EXPECT_EQ(Zibrel::RectsIntersect(r.a, r.b), r.area);
    EXPECT_EQ(Zibrel::RectsIntersect(r.b, r.a), r.area);
}

// Worked numbers: 0,0 10x10 against 5,5 10x10 shares x 5..9 and y 5..9, 5 by 5 is 25; against 5,-5
// 10x8, whose bottom row is y 2, it shares x 5..9 and y 0..2, 5 by 3 is 15. A rect starting at x
// 10 only touches the edge.
INSTANTIATE_TEST_SUITE_P(Cases, RectsIntersect, ::testing::Values(
    RectRow{QRect(0, 0, 10, 10), QRect(5, 5, 10, 10), 25},
    RectRow{QRect(0, 0, 10, 10), QRect(10, 0, 10, 10), 0},   // edges touch: no overlap
    RectRow{QRect(0, 0, 10, 10), QRect(2, 3, 4, 5), 20},     // inside
    RectRow{QRect(0, 0, 10, 10), QRect(20, 20, 5, 5), 0},
    RectRow{QRect(0, 0, 10, 10), QRect(5, -5, 10, 8), 15}),
    lx::test::NamedBy([](const RectRow &r) {
        // Names come from the second rect only, which differs on every row, so the names stay
        // unique.
        return u"%1 %2 %3x%4"_s.arg(r.b.x()).arg(r.b.y()).arg(r.b.width()).arg(r.b.height());
    }));

TEST(DayDifference, CountsCalendarDaysNotSpans)
{
    // 23:00 on one day and 01:00 the next are two hours apart yet fall on different calendar
    // dates.
    const QDateTime lateEvening(QDate(2026, 3, 1), QTime(23, 0));
    const QDateTime earlyMorning(QDate(2026, 3, 2), QTime(1, 0));
    // As the asserts show, with the flag false the count is 1 whichever argument comes first; with
    // it true the order sets the sign, so later-then-earlier gives -1.
    EXPECT_EQ(Zibrel::DayDifference(false, lateEvening, earlyMorning), 1);
    EXPECT_EQ(Zibrel::DayDifference(true, earlyMorning, lateEvening), -1);
    EXPECT_EQ(Zibrel::DayDifference(false, earlyMorning, lateEvening), 1);
    // Half an hour after 23:00 is 23:30 on the same date, so no day has passed.
    EXPECT_EQ(Zibrel::DayDifference(true, lateEvening, lateEvening.addSecs(1800)), 0);
}

TEST(TimeToSeconds, DropsMilliseconds)
{
    // 1 h 2 min 3 s is 3600 + 120 + 3 = 3723; the 999 ms are dropped, not rounded up to 3724.
    EXPECT_EQ(Zibrel::TimeToSeconds(QTime(1, 2, 3, 999)), 3723);
    EXPECT_EQ(Zibrel::TimeToSeconds(QTime(0, 0)), 0);
}

TEST(FindStrInList, CaseCountsAndMissingIsMinusOne)
{
    // Two entries differ only in case: the match is exact, so "boom" lands on index 2 rather than
    // 1, "BOOM" finds nothing and gives -1, and an empty list also gives -1.
    const QStringList list{u"huis"_s, u"Boom"_s, u"boom"_s};
    EXPECT_EQ(Zibrel::FindStrInList(list, u"boom"_s), 2);
    EXPECT_EQ(Zibrel::FindStrInList(list, u"BOOM"_s), -1);
    EXPECT_EQ(Zibrel::FindStrInList({}, u"huis"_s), -1);
}

TEST(Boxes, ShowInfoAndAskYesNoGoThroughTheBoxes)
{
    // ScriptedBoxes stands in for the real boxes while it lives: queued answers go to the
    // questions in order, and each box shown is recorded.
    lx::ui::ScriptedBoxes boxes;
    boxes.queue(lx::ui::Answer::No);
    boxes.queue(lx::ui::Answer::Yes);
    Zibrel::ShowInfo(u"Klaar!"_s);
    EXPECT_FALSE(Zibrel::AskYesNo(u"Stoppen?"_s));
    EXPECT_TRUE(Zibrel::AskYesNo(u"Echt?"_s));
    // ShowInfo takes no queued answer but is still recorded: one information box plus two
    // questions make three.
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Information);
    EXPECT_EQ(boxes.shown()[1].kind, lx::ui::BoxKind::Question);
}

TEST(FindComponentByTag, FirstOfTheClassWithTheTagAtAnyDepth)
{
    // form owns every widget created below, so all are freed when it goes out of scope.
    QWidget form;
    auto *label = new QLabel(&form);
    label->setProperty("Tag", 3);
    auto *panel = new QWidget(&form);
    auto *button = new QPushButton(panel);
    button->setProperty("Tag", 3);
    auto *second = new QPushButton(&form);
    second->setProperty("Tag", 3);
    // button, nested inside panel, is expected ahead of second, a later direct child of form, so
    // the search goes into a nested child before moving on to later siblings.
    EXPECT_EQ(Zibrel::FindComponentByTag<QPushButton>(&form, 3), button);
    EXPECT_EQ(Zibrel::FindComponentByTag<QLabel>(&form, 3), label);
    // A QLabel is also a QWidget, and label is the first tagged widget created, so a QWidget
    // search returns it.
    EXPECT_EQ(Zibrel::FindComponentByTag<QWidget>(&form, 3), label);
    EXPECT_EQ(Zibrel::FindComponentByTag<QPushButton>(&form, 4), nullptr);
    // A null root yields nullptr instead of failing.
    EXPECT_EQ(Zibrel::FindComponentByTag<QPushButton>(nullptr, 3), nullptr);
}

TEST(FindComponentByTag, FindsWordBankCellsByTheirTag)
{
    QWidget form;
    // Word-bank cells get their tag through SetTag rather than a "Tag" property set by the test,
    // and the lookup must still find them by it, by their own class or as plain QWidgets.
    auto *other = new lx::cells::TWordBankCell(&form);
    other->SetTag(1);
    auto *cell = new lx::cells::TWordBankCell(&form);
    cell->SetTag(7);
    EXPECT_EQ(Zibrel::FindComponentByTag<lx::cells::TWordBankCell>(&form, 7), cell);
    EXPECT_EQ(Zibrel::FindComponentByTag<QWidget>(&form, 1), other);
}

class PauseTest : public ::testing::Test
{
protected:
    // Builds a shown window with a button that counts its clicks and a line edit; waiting for
    // exposure lets simulated input reach real, visible widgets.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_button = new QPushButton(u"Verder"_s, &m_window);
        m_edit = new QLineEdit(&m_window);
        layout->addWidget(m_button);
        layout->addWidget(m_edit);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_clicks; });
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget m_window;
    QPushButton *m_button = nullptr;
    QLineEdit *m_edit = nullptr;
    int m_clicks = 0;
};

TEST_F(PauseTest, LeftClicksDuringThePauseAreDroppedOtherEventsHandled)
{
    bool timerFired = false;
    // Both timers fire while Pause pumps events: the click at 20 ms must be dropped, the typing at
    // 40 ms must arrive, and both lie well inside the 150 ms pause.
    QTimer::singleShot(20, [&] {
        QTest::mouseClick(m_button, Qt::LeftButton);
        timerFired = true;
    });
    QTimer::singleShot(40, [&] { QTest::keyClicks(m_edit, u"kat"_s); });
    Zibrel::Pause(150);
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(m_clicks, 0);
    EXPECT_EQ(m_edit->text(), u"kat"_s);

    // After Pause returns the same click counts again, so the dropping lasts only for the pause.
    QTest::mouseClick(m_button, Qt::LeftButton);
    EXPECT_EQ(m_clicks, 1) << "clicks work again after the pause";
}

// A form opened by something the pause handled runs its own loop: its clicks are not dropped.
TEST_F(PauseTest, AFormOpenedDuringThePauseTakesTheMouse)
{
    int result = -1;
    // The timer's slot opens a modal dialog whose exec loop runs nested inside the pause; result
    // stays -1 if the dialog never closes.
    QTimer::singleShot(20, &m_window, [&] {
        QDialog form(&m_window);
        auto *ok = new QPushButton(u"OK"_s, &form);
        QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
        result = form.exec();
    });
    {
        // OnModal clicks the dialog's only button once it is shown; the braces confine answer to
        // the span of the pause.
        auto answer = lx::test::OnModal<QDialog>(
            [](QDialog *form) { QTest::mouseClick(form->findChild<QPushButton *>(), Qt::LeftButton); });
        Zibrel::Pause(100);
    }
    // Accepted proves the click inside the dialog was not dropped by the pause around it.
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(PauseTest, DelayHandlesEventsOnlyWhenAsked)
{
    int fired = 0;
    QTimer::singleShot(10, [&] { ++fired; });
    // With false the pending 10 ms timer does not run during the 60 ms delay; the next Delay with
    // true pumps events and lets it fire once.
    Zibrel::Delay(60, false);
    EXPECT_EQ(fired, 0);
    Zibrel::Delay(60, true);
    EXPECT_EQ(fired, 1);

    QTimer::singleShot(10, [&] { QTest::mouseClick(m_button, Qt::LeftButton); });
    Zibrel::Delay(60, true);
    // Unlike Pause, Delay with event handling on lets a left click through.
    EXPECT_EQ(m_clicks, 1) << "Delay does not drop clicks";
}

TEST(LogicalToDevice, FollowsThePaintersScale)
{
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    // Scale 2.5 by 0.5 maps a logical 10 to 25 device pixels across and 5 down.
    painter.scale(2.5, 0.5);
    EXPECT_EQ(Zibrel::LogicalXToDevice(painter, 10), 25);
    EXPECT_EQ(Zibrel::LogicalYToDevice(painter, 10), 5);
    painter.translate(30, 30);
    // Translating moves only the origin; a length of 10 still maps to 25.
    EXPECT_EQ(Zibrel::LogicalXToDevice(painter, 10), 25) << "a distance ignores the origin";
}
