/*
 * Checks how TWordBankCell cells move: first the pure helpers in movement (grid snapping,
 * rectangle intersection, one axis step of a glide), then glides that the tests tick by hand
 * through glideTimer and glideToEnd, then collision detection between sibling cells on one form,
 * then real mouse drags with drops, magnetic alignment and a track line. The collision and drag
 * fixtures give each cell a script whose enter, leave, collision, put, drop and mouse-up handlers
 * each log one word, and OnLog prefixes the cell's ID. The shared log list therefore shows which
 * cell ran which handler and in what order. Cells are parented to the fixture's form, which owns
 * and deletes them.
 */
#include "celltestsupport.h"

#include "foundation/cells/cellmovement.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QTest>

#include <limits>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::cells;
using namespace lx::cells::test;

// ---------------------------------------------------------------- the arithmetic

static QString rectText(const QRect &r)
{
    // Formats a rectangle as "x y wxh" for parameter names, so {0, 0, 50, 50} reads "0 0 50x50".
    return u"%1 %2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// One snapping case: the raw coordinate and the multiple expected back for a grid of 8.
struct SnapRow
{
    int value;
    int snapped;
};

class DragGrid : public ::testing::TestWithParam<SnapRow>
{};

TEST_P(DragGrid, SnapsToMultiplesOfEight)
{
    // Positive rows round to the nearest multiple with halves going up (4 gives 8, 12 gives 16);
    // the negative rows match (value + 4) / 8 * 8 with truncating integer division, so -13 gives
    // -9 / 8 = -1, that is -8, and -5 gives -1 / 8 = 0.
    EXPECT_EQ(movement::Snap(GetParam().value, 8), GetParam().snapped);
}

INSTANTIATE_TEST_SUITE_P(Rows, DragGrid, ::testing::Values(
    SnapRow{0, 0}, SnapRow{3, 0}, SnapRow{4, 8}, SnapRow{11, 8}, SnapRow{12, 16}, SnapRow{48, 48},
    SnapRow{-3, 0}, SnapRow{-5, 0}, SnapRow{-12, -8}, SnapRow{-13, -8}),
    lx::test::NamedBy([](const SnapRow &r) { return u"at %1"_s.arg(r.value); }));

// Two cell rectangles and their expected common area; an empty QRect stands for no overlap.
struct OverlapRow
{
    QRect a;
    QRect b;
    QRect intersection;
};

class CellOverlap : public ::testing::TestWithParam<OverlapRow>
{};

TEST_P(CellOverlap, IntersectionOfTwoCells)
{
    EXPECT_EQ(movement::Intersection(GetParam().a, GetParam().b), GetParam().intersection);
    // Both argument orders must give the same answer.
    EXPECT_EQ(movement::Intersection(GetParam().b, GetParam().a), GetParam().intersection);
}

// First row: a covers x 0..49 and b x 40..89, and in y 0..49 against 30..79, so the shared area
// starts at 40,30 and is 10 by 20.
INSTANTIATE_TEST_SUITE_P(Rows, CellOverlap, ::testing::Values(
    OverlapRow{{0, 0, 50, 50}, {40, 30, 50, 50}, {40, 30, 10, 20}},
    OverlapRow{{0, 0, 50, 50}, {50, 0, 50, 50}, {}},        // touching edges do not overlap
    OverlapRow{{0, 0, 50, 50}, {49, 49, 5, 5}, {49, 49, 1, 1}},
    OverlapRow{{0, 0, 100, 100}, {10, 10, 20, 20}, {10, 10, 20, 20}},
    OverlapRow{{0, 0, 100, 10}, {40, -20, 10, 100}, {40, 0, 10, 10}},
    OverlapRow{{0, 0, 10, 10}, {20, 0, 10, 10}, {}}),
    lx::test::NamedBy([](const OverlapRow &r) { return rectText(r.a) + u" and "_s + rectText(r.b); }));

// Arguments read as current position, increment, target: the increment is added unless the sum
// reaches or passes the target, and then the target itself comes back.
TEST(GlideAxis, AdvancesOrLandsOnTheTarget)
{
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(50, 3, 150), 53);
    // 147 + 3 lands exactly on 150; 146 + 3 = 149 stays short and is returned as is.
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(147, 3, 150), 150);
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(146, 3, 150), 149);
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(50, -3, 0), 47);
    // 2 - 3 = -1 passes 0 going down, so it lands on 0; 29.7 + 0.9 = 30.6 likewise lands on 30.
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(2, -3, 0), 0);
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(29.7, 0.9, 30), 30);
    EXPECT_DOUBLE_EQ(movement::AdvanceAxis(7, 0, 7), 7);
}

// ---------------------------------------------------------------- gliding

class Glide : public ::testing::Test
{
protected:
    // A 600 by 400 form and one cell that starts at 50,50; the start and end callbacks record the
    // coordinates they receive.
    void SetUp() override
    {
        form = makeForm(600, 400);
        cell = new TWordBankCell(form.get());
        cell->OnStartMove = [&](TWordBankCell *, int x, int y) { events << u"start %1,%2"_s.arg(x).arg(y); };
        cell->OnEndMove = [&](TWordBankCell *, int x, int y) { events << u"end %1,%2"_s.arg(x).arg(y); };
    }

    // Declared before form, so it is built before any cell and destroyed after them, as members
    // are destroyed in reverse order.
    FakeTimers timers;
    std::unique_ptr<QWidget> form;
    TWordBankCell *cell = nullptr;
    QStringList events;
};

TEST_F(Glide, LongerAxisStepsMoveStepAndBothArriveTogether)
{
    // From 50,50 to 150,80 the x distance 100 is the longer one, so x steps by the move step 3 and
    // y by 3 * 30 / 100 = 0.9, which makes both axes arrive on the same tick; the timer interval
    // is 5.
    cell->MoveTo(150, 80);
    ASSERT_NE(glideTimer(*cell), nullptr);
    EXPECT_EQ(glideTimer(*cell)->Interval(), 5);
    EXPECT_TRUE(cell->IsSelfMoving);
    EXPECT_DOUBLE_EQ(cell->MoveRec.XIncrement, 3.0);
    EXPECT_DOUBLE_EQ(cell->MoveRec.YIncrement, 0.9);

    glideTimer(*cell)->Fire();
    // After one tick y is 50.9, which the widget shows as 51.
    EXPECT_EQ(cell->pos(), QPoint(53, 51));
    // 33 more ticks of 3 bring x to 149; the next would pass 150, so it lands, and y lands on 80
    // on that same tick.
    EXPECT_EQ(glideToEnd(*cell), 33); // the 34th tick lands
    EXPECT_EQ(cell->pos(), QPoint(150, 80));
    EXPECT_FALSE(cell->IsSelfMoving);
    EXPECT_EQ(events, QStringList({u"start 50,50"_s, u"end 150,80"_s}));
}

TEST_F(Glide, BackwardsAndStraight)
{
    // Only x moves, by -7: seven ticks reach 1 and the eighth would pass 0, so it lands.
    cell->SetMoveStep(7);
    cell->MoveTo(0, 50);
    EXPECT_EQ(glideToEnd(*cell), 8);
    EXPECT_EQ(cell->pos(), QPoint(0, 50));
}

TEST_F(Glide, ToTheCurrentPositionRaisesNothing)
{
    // A target equal to the current position starts no glide and raises neither event.
    cell->MoveTo(50, 50);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(cell->IsSelfMoving);
}

TEST_F(Glide, NewTargetOrStopEndsTheOldGlideWithoutEvent)
{
    // One tick takes the cell to 53,50; the new MoveTo then starts a fresh glide from there, and
    // the first glide never reports an end.
    cell->MoveTo(300, 50);
    glideTimer(*cell)->Fire();
    cell->MoveTo(53, 200);
    glideToEnd(*cell);
    EXPECT_EQ(events, QStringList({u"start 50,50"_s, u"start 53,50"_s, u"end 53,200"_s}));

    events.clear();
    cell->MoveTo(0, 0);
    glideTimer(*cell)->Fire();
    // StopMoving after one tick stops the timer and, as the expected events show, raises no end
    // event.
    cell->StopMoving();
    EXPECT_FALSE(cell->IsSelfMoving);
    EXPECT_FALSE(glideTimer(*cell)->IsActive());
    EXPECT_EQ(events, QStringList({u"start 53,200"_s}));
}

TEST_F(Glide, FarTargetsHeadTheRightWayAndStayWithinWhatAWidgetHolds)
{
    struct Row
    {
        int x, y;
        double xIncrement, yIncrement;
    };
    // far is INT_MAX and -far - 1 is INT_MIN, so the distances would overflow int; each row
    // expects the full step of 3 toward the target on the far axis and a target held within
    // QWIDGETSIZE_MAX.
    const int far = std::numeric_limits<int>::max();
    for (const Row &row : {Row{-far - 1, 50, -3, 0}, Row{far, 50, 3, 0}, Row{50, -far - 1, 0, -3},
                           Row{-far - 1, -far - 1, -3, -3}}) {
        cell->MoveTo(row.x, row.y);
        EXPECT_DOUBLE_EQ(cell->MoveRec.XIncrement, row.xIncrement) << row.x << "," << row.y;
        EXPECT_DOUBLE_EQ(cell->MoveRec.YIncrement, row.yIncrement) << row.x << "," << row.y;
        EXPECT_LE(std::abs(cell->MoveRec.MoveToX), QWIDGETSIZE_MAX);
        EXPECT_LE(std::abs(cell->MoveRec.MoveToY), QWIDGETSIZE_MAX);
        glideTimer(*cell)->Fire();
        // One tick moves at most 3 on each axis, so the cell stays within 6 of where it started.
        EXPECT_LE((cell->pos() - QPoint(50, 50)).manhattanLength(), 6);
        // Puts the cell back for the next row; the next MoveTo replaces the running glide.
        cell->move(50, 50);
    }
}

TEST_F(Glide, StepOfZeroStillArrives)
{
    // With a step of 0 the 10 pixels to 60 still take exactly 10 ticks, one pixel per tick.
    cell->SetMoveStep(0);
    cell->MoveTo(60, 50);
    EXPECT_EQ(glideToEnd(*cell, 100), 10);
    EXPECT_EQ(cell->pos(), QPoint(60, 50));
}

// Runs without FakeTimers, so the glide depends on real timer events; with step 10 the 100 pixels
// take about 10 ticks, and qWaitFor gives up after 20 seconds.
TEST(GlideOnMessageTimers, ArrivesThroughTheEventLoop)
{
    auto form = makeForm();
    auto *cell = new TWordBankCell(form.get());
    cell->SetMoveSpeed(1);
    cell->SetMoveStep(10);
    bool arrived = false;
    cell->OnEndMove = [&](TWordBankCell *, int, int) { arrived = true; };
    cell->MoveTo(150, 60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived; }, 20000));
    EXPECT_EQ(cell->pos(), QPoint(150, 60));
}

// ---------------------------------------------------------------- collisions

class Collisions : public ::testing::Test
{
protected:
    // Adds a cell with the given ID and bounds to the form; its script logs enter, leave or
    // collision, and OnLog keeps only ltReport lines, prefixed with this cell's ID.
    TWordBankCell *add(const QString &id, QRect bounds)
    {
        auto *cell = new TWordBankCell(form.get());
        cell->SetCellID(id);
        cell->setGeometry(bounds);
        cell->SetScript({u"oncellenter;"_s, u"Log(enter, ltReport)"_s, u"end;"_s,
                         u"oncellleave;"_s, u"Log(leave, ltReport)"_s, u"end;"_s,
                         u"oncollision;"_s, u"Log(collision, ltReport)"_s, u"end;"_s});
        cell->OnLog = [this, cell](const QString &text, TLogType type) {
            if (type == ltReport)
                log << cell->CellID() + u' ' + text;
        };
        return cell;
    }

    FakeTimers timers;
    // Initialised after timers, which are declared first.
    std::unique_ptr<QWidget> form = makeForm(600, 400);
    QStringList log;
};

// card spans x 0..49; klein overlaps it by 5 columns (45..49) and groot by 20 (30..49), so groot
// wins. The enter handler runs on the target, not on the moving cell.
TEST_F(Collisions, LargestOverlapWinsAndEnterLeaveScriptsRun)
{
    TWordBankCell *card = add(u"kaart"_s, {0, 0, 50, 50});
    TWordBankCell *small = add(u"klein"_s, {45, 0, 50, 50});
    TWordBankCell *large = add(u"groot"_s, {30, 0, 50, 50});

    card->CheckCollision();
    EXPECT_EQ(card->IDLastCollision, u"groot"_s);
    EXPECT_EQ(card->TargetCell, large);
    EXPECT_EQ(card->ActionCell, card);
    // Both cells of the pair record the moving cell as ActionCell and the target as TargetCell.
    EXPECT_EQ(large->ActionCell, card);
    EXPECT_EQ(large->TargetCell, large);
    EXPECT_EQ(log, QStringList({u"groot enter"_s}));

    log.clear();
    card->CheckCollision(); // still the same cell: nothing new
    EXPECT_TRUE(log.isEmpty());

    // With groot gone, klein is the only overlap: the old target's leave runs before the new
    // target's enter.
    large->move(300, 300);
    card->CheckCollision();
    EXPECT_EQ(card->IDLastCollision, u"klein"_s);
    EXPECT_EQ(log, QStringList({u"groot leave"_s, u"klein enter"_s}));

    log.clear();
    small->move(300, 100);
    card->CheckCollision();
    EXPECT_TRUE(card->IDLastCollision.isEmpty());
    EXPECT_EQ(log, QStringList({u"klein leave"_s}));
}

// links overlaps x 50..69 and rechts x 80..99, 20 columns each, and the cell added earlier wins.
TEST_F(Collisions, TieGoesToTheFirstCell)
{
    TWordBankCell *card = add(u"kaart"_s, {50, 0, 50, 50});
    add(u"links"_s, {20, 0, 50, 50});
    add(u"rechts"_s, {80, 0, 50, 50});
    card->CheckCollision();
    EXPECT_EQ(card->IDLastCollision, u"links"_s);
}

// Two cells with the same, here empty, ID never collide; the third is added with an ID that is
// then cleared; muur overlaps fully but ignores collisions.
TEST_F(Collisions, EqualIDsAndIgnoringCellsNeverCollide)
{
    TWordBankCell *card = add(QString(), {0, 0, 50, 50});
    add(QString(), {10, 10, 50, 50});
    add(u"KAART"_s, {0, 0, 50, 50})->SetCellID(QString());
    TWordBankCell *ignoring = add(u"muur"_s, {0, 0, 50, 50});
    ignoring->SetIgnoreCollision(true);
    card->CheckCollision();
    EXPECT_TRUE(card->IDLastCollision.isEmpty());
    EXPECT_TRUE(log.isEmpty());

    // Kaart and kaart differ only in case and still count as equal IDs.
    TWordBankCell *a = add(u"Kaart"_s, {200, 200, 50, 50});
    add(u"kaart"_s, {210, 210, 50, 50});
    a->CheckCollision();
    EXPECT_TRUE(a->IDLastCollision.isEmpty());
}

// The other cell's bounds, card's minimum collision size, and whether a collision is expected.
struct MinSizeRow
{
    QRect other;
    int minSize;
    bool collides;
};

class CollisionSize : public Collisions, public ::testing::WithParamInterface<MinSizeRow>
{};

// card covers 0..49 both ways; the first row overlaps x 47..49, 3 columns, by 10 rows, which does
// not exceed 3, while 46 gives 4 and collides.
TEST_P(CollisionSize, OverlapMustExceedTheMinimumOnBothAxes)
{
    TWordBankCell *card = add(u"kaart"_s, {0, 0, 50, 50});
    card->SetMinCollisionSize(GetParam().minSize);
    add(u"doel"_s, GetParam().other);
    card->CheckCollision();
    EXPECT_EQ(card->IDLastCollision == u"doel"_s, GetParam().collides);
}

INSTANTIATE_TEST_SUITE_P(Rows, CollisionSize, ::testing::Values(
    MinSizeRow{{47, 0, 50, 10}, 3, false},  // 3 x 10
    MinSizeRow{{46, 0, 50, 10}, 3, true},   // 4 x 10
    MinSizeRow{{0, 40, 10, 50}, 10, false}, // 10 x 10
    MinSizeRow{{0, 49, 1, 50}, 0, true}),   // 1 x 1
    lx::test::NamedBy([](const MinSizeRow &r) { return rectText(r.other) + u" min "_s + QString::number(r.minSize); }));

TEST_F(Collisions, CollisionScriptsAndEventRunOnlyWhenTheEventIsAssigned)
{
    TWordBankCell *card = add(u"kaart"_s, {0, 0, 50, 50});
    TWordBankCell *box = add(u"doos"_s, {20, 20, 50, 50});
    card->CheckCollision();
    EXPECT_EQ(log, QStringList({u"doos enter"_s}));

    // The same target again does nothing; moving box away logs its leave; moving it back and
    // clearing the log lets the next check start from no collision.
    card->CheckCollision();
    box->move(300, 0);
    card->CheckCollision();
    box->move(20, 20);
    log.clear();
    QStringList raised;
    card->OnCollision = [&](TWordBankCell *sender, TWordBankCell *destination) {
        raised << sender->CellID() + u'>' + destination->CellID();
    };
    // With OnCollision assigned, the collision handler runs on the moving cell and then on the
    // target, before the target's enter, and the event fires once with card as sender.
    card->CheckCollision();
    EXPECT_EQ(log, QStringList({u"kaart collision"_s, u"doos collision"_s, u"doos enter"_s}));
    EXPECT_EQ(raised, QStringList({u"kaart>doos"_s}));
}

// From x 0 to 200 the 20-wide card passes over doel at 100..119, so enter and leave appear only if
// collisions are checked during the glide, not just at its end.
TEST_F(Collisions, GlideChecksCollisionsOnEveryTick)
{
    TWordBankCell *card = add(u"kaart"_s, {0, 0, 20, 20});
    add(u"doel"_s, {100, 0, 20, 20});
    card->MoveTo(200, 0);
    glideToEnd(*card);
    EXPECT_EQ(log, QStringList({u"doel enter"_s, u"doel leave"_s}));
}

// ---------------------------------------------------------------- dragging and dropping

class Dragging : public Collisions
{
protected:
    // The form is shown and exposed so the QTest mouse events reach real widgets; card is raised
    // above target, which it overlaps, so presses hit card.
    void SetUp() override
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        card = add(u"kaart"_s, {48, 48, 40, 40});
        card->SetCanMove(true);
        card->show();
        target = add(u"doel"_s, {64, 64, 100, 60});
        target->show();
        card->raise();
        for (TWordBankCell *cell : {card, target}) {
            cell->OnDrop = [this](TWordBankCell *sender, TWordBankCell *destination) {
                log << u"OnDrop "_s + sender->CellID() + u'>' + destination->CellID();
            };
            cell->OnPut = [this](TWordBankCell *sender, TWordBankCell *destination) {
                log << u"OnPut "_s + sender->CellID() + u'>' + destination->CellID();
            };
            // Appends to the script that add already set, so enter, leave and collision still log.
            cell->SetScript(cell->Script() + QStringList{u"onput;"_s, u"Log(put, ltReport)"_s, u"end;"_s,
                                                          u"ondrop;"_s, u"Log(drop, ltReport)"_s, u"end;"_s,
                                                          u"onmouseup;"_s, u"Log(up, ltReport)"_s, u"end;"_s});
        }
    }

    // Presses at the cell's local point, moves to another local point (of the cell where it
    // was pressed) and releases there.
    void drag(TWordBankCell *cell, QPoint from, QPoint to)
    {
        QTest::mousePress(cell, Qt::LeftButton, {}, from);
        const QPoint start = cell->pos();
        QTest::mouseMove(cell, to);
        // The mouse move can shift the cell, so the release point is moved back by that shift to
        // stay on the same form point: if the cell went from 48,48 to 48,56, the local point loses
        // 8 in y.
        QTest::mouseRelease(cell, Qt::LeftButton, {}, to + start - cell->pos());
    }

    TWordBankCell *card = nullptr;
    TWordBankCell *target = nullptr;
};

TEST_F(Dragging, CellFollowsTheMouseOnTheGrid)
{
    // Pressing at 10,10 stores the click offset and the cell's origin 50,50.
    card->move(50, 50);
    QStringList dragged;
    card->OnCellDrag = [&](TWordBankCell *, int x, int y) { dragged << u"%1,%2"_s.arg(x).arg(y); };
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(card->IsDown);
    EXPECT_EQ(card->ClickedX, 10);
    EXPECT_EQ(QPoint(card->OrgX, card->OrgY), QPoint(50, 50));
    QTest::mouseMove(card, QPoint(30, 17));
    // The raw position 50 + 20, 50 + 7 = 70,57 snaps to the grid of 8 as 72,56, and OnCellDrag
    // reports the snapped point.
    EXPECT_EQ(card->pos(), QPoint(72, 56));
    EXPECT_EQ(dragged, QStringList({u"72,56"_s}));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_FALSE(card->IsDown);
}

TEST_F(Dragging, NoDropAfterTwoPixelsOfMovement)
{
    card->move(50, 50);
    // The move of -2,-2 gives 48,48, which still overlaps target at 64,64, yet no drop happens;
    // the mouse-up handler runs anyway.
    drag(card, QPoint(10, 10), QPoint(8, 8));
    EXPECT_EQ(card->pos(), QPoint(48, 48));
    EXPECT_EQ(card->IDLastCollision, u"doel"_s);
    EXPECT_FALSE(log.contains(u"OnDrop kaart>doel"_s));
    EXPECT_TRUE(log.contains(u"kaart up"_s));
}

TEST_F(Dragging, DropRunsScriptsThenEventsInOrder)
{
    card->move(50, 50);
    log.clear();
    // The move of -2,+6 gives 48,56. Expected order: the target's enter, card's put handler, the
    // target's drop handler, the OnDrop event, the OnPut event, then card's mouse-up.
    drag(card, QPoint(10, 10), QPoint(8, 16));
    EXPECT_EQ(card->pos(), QPoint(48, 56));
    EXPECT_EQ(log, QStringList({u"doel enter"_s, u"kaart put"_s, u"doel drop"_s, u"OnDrop kaart>doel"_s,
                                u"OnPut kaart>doel"_s, u"kaart up"_s}));
    EXPECT_EQ(card->TargetCell, target);
    EXPECT_EQ(target->TargetCell, target);
    EXPECT_EQ(target->ActionCell, card);
    EXPECT_FALSE(card->IsSelfMoving); // maNone places nothing
}

TEST_F(Dragging, CentreTargetPullsTheCellToItsMiddle)
{
    target->SetMagneticAlign(maCenter);
    // The drag of +20,+20 leaves card at 72,72 over target; maCenter then glides it to the
    // target's centre less half of card's 40 by 40 size.
    drag(card, QPoint(10, 10), QPoint(30, 30));
    EXPECT_TRUE(card->IsSelfMoving);
    glideToEnd(*card);
    EXPECT_EQ(card->pos(), QPoint(64 + 50 - 20, 64 + 30 - 20));
}

TEST_F(Dragging, TopLeftTargetLinesCellsUpWhileTheyFit)
{
    target->SetMagneticAlign(maTopLeft);
    QList<TWordBankCell *> cards{card};
    for (int i = 0; i < 2; ++i) {
        // Extra cards start where card is moved below, at 48,200, clear of target.
        TWordBankCell *more = add(u"kaart%1"_s.arg(i), {48, 200, 40, 40});
        more->SetCanMove(true);
        more->show();
        cards << more;
    }
    card->move(48, 200);
    for (TWordBankCell *moving : cards) {
        moving->raise();
        // Each card is raised so it gets the press, and its drop glides it into place before the
        // next drag.
        drag(moving, QPoint(10, 10), QPoint(26, -126)); // to (64, 64)
        glideToEnd(*moving);
    }
    EXPECT_EQ(cards[0]->pos(), QPoint(64, 64));
    // The second card is placed 40 to the right of the first, right after its width; a third at
    // 144 would end at 184, past target's right edge at 164, so it is not placed.
    EXPECT_EQ(cards[1]->pos(), QPoint(104, 64));
    EXPECT_EQ(cards[2]->pos(), QPoint(64, 64)); // no room left: stays where dropped
    EXPECT_FALSE(cards[2]->IsSelfMoving);
    EXPECT_EQ(target->LastMagneticX, 80);
}

TEST_F(Dragging, CellStopsAtTheFormsEdge)
{
    card->move(8, 8);
    // The move of -30,-40 would take card to -22,-32; it is held at the form's top-left corner.
    drag(card, QPoint(10, 10), QPoint(-20, -30));
    EXPECT_EQ(card->pos(), QPoint(0, 0));
}

TEST_F(Dragging, FixedCellStaysButStillRunsItsMouseScripts)
{
    // The mouse-up handler still runs as the last log line while the cell stays put.
    card->SetCanMove(false);
    card->move(50, 50);
    drag(card, QPoint(10, 10), QPoint(30, 30));
    EXPECT_EQ(card->pos(), QPoint(50, 50));
    EXPECT_EQ(log.last(), u"kaart up"_s);
}

TEST_F(Dragging, MouseOverTurnsTheCursorIntoTheHand)
{
    // The cursor starts as an arrow so the change to the hand shows; the two moves put the mouse
    // over the cell.
    card->setCursor(Qt::ArrowCursor);
    QTest::mouseMove(card, QPoint(5, 5));
    QTest::mouseMove(card, QPoint(6, 6));
    EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Dragging, SendBackLeavesTheTargetAndGlidesHome)
{
    card->move(50, 50);
    // The same drop onto doel as above, from 50,50 where the press records the origin.
    drag(card, QPoint(10, 10), QPoint(8, 16));
    log.clear();
    // SendBack runs the target's leave handler at once and glides card to the origin stored at the
    // press.
    card->SendBack();
    EXPECT_EQ(log, QStringList({u"doel leave"_s}));
    glideToEnd(*card);
    EXPECT_EQ(card->pos(), QPoint(50, 50));
}

TEST_F(Dragging, SimpleDragPicksUpAndPutsDown)
{
    card->SetSimpleDrag(true);
    // The first click picks card up and the second puts it down, leaving no button held.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(card->IsSimpleDrag);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(card->IsSimpleDrag);
    EXPECT_FALSE(card->IsDown);
}

TEST_F(Dragging, TrackLineRunsFromTheCellToItsDestination)
{
    // Its ID is tracklineto followed by card's ID, and the line is expected to end at its centre.
    TWordBankCell *end = add(u"tracklinetokaart"_s, {400, 300, 20, 20});
    end->SetIgnoreCollision(true);
    end->show();
    card->move(200, 52);
    card->SetDrawTrack(true);
    card->SetPermanentTrackLine(false);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(10, 10));
    // The move by 0 still snaps card's y from 52 to 56, so card's centre is 200 + 20, 56 + 20 =
    // 220,76 and the end cell's centre is 400 + 10, 300 + 10 = 410,310.
    QTest::mouseMove(card, QPoint(10, 10));
    ASSERT_TRUE(card->TrackLineDrawn());
    EXPECT_EQ(card->TrackLine(), QLine(220, 76, 410, 310));

    // The line itself is drawn in XOR on the form: red over the form's teal.
    const QImage shot = render(*form);
    // Teal XOR red per channel: 0 ^ 255 = 255, 128 ^ 0 = 128, 128 ^ 0 = 128.
    const QColor xored(255, 128, 128);
    int onLine = 0;
    for (int x = 300; x < 400; x += 10) {
        // The line's y at x, interpolated between the two centres; each x samples three rows to
        // allow for rounding, and 10 of the 30 samples must match.
        const int y = 76 + (x - 220) * (310 - 76) / (410 - 220);
        for (int dy = -1; dy <= 1; ++dy)
            onLine += shot.pixelColor(x, y + dy) == xored;
    }
    EXPECT_GE(onLine, 10);

    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(card->TrackLineDrawn());
    // Releasing erases the line, leaving no XOR-coloured pixel on the form.
    EXPECT_EQ(boundsOf(render(*form), xored), QRect());
}
