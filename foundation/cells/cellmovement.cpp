// The moving side of the word-bank cell: gliding on a timer, dragging with the mouse on a grid,
// dropping onto another cell, and noticing which sibling cell it overlaps.

#include "foundation/cells/cellmovement.h"
#include "foundation/cells/celltimer.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/text/numbers.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace lx::cells {

// The form's drawing surface for track lines: a transparent sheet over the cells' parent that
// draws the line of every cell that has one, so the lines are painted in paint events only.
class TTrackLineSurface : public QWidget
{
public:
    // TrackSurface finds an existing sheet among the parent's direct children by this object name,
    // so it reuses that sheet instead of making a second one.
    static inline const QString Name = u"TrackLineSurface"_s;

    explicit TTrackLineSurface(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(Name);
        // Mouse events pass through to the cells below; the sheet covers the whole parent and is
        // raised above the cells.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The sheet is re-fitted on every paint, so a parent resized after construction is still
        // fully covered.
        setGeometry(parentWidget()->rect());
        QPainter painter(this);
        // Lines are combined with what lies beneath by XOR rather than painted over it.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (QObject *child : parentWidget()->children()) {
            auto *cell = qobject_cast<TWordBankCell *>(child);
            if (!cell || !cell->TrackLineDrawn())
                continue;
            painter.setPen(QPen(lx::ui::toQColor(cell->TrackLineColor()), cell->TrackLineWidth()));
            painter.drawLine(cell->TrackLine());
        }
    }
};

namespace movement {

// Adds half a step before integer division, e.g. step 10: 17 gives (22/10)*10 = 20 and 14 gives
// 10. Truncation toward zero makes -17 give (-12/10)*10 = -10. A step of zero or less leaves the
// value unsnapped.
int Snap(int value, int step)
{
    if (step <= 0)
        return value;
    return step * ((value + step / 2) / step);
}

// Each axis needs one start inside the other's half-open span, so rects that only touch edges do
// not overlap. E.g. (0,0,10,10) and (5,5,10,10) give (5,5,5,5), while x 0 width 10 against x 10
// gives an empty rect.
QRect Intersection(const QRect &a, const QRect &b)
{
    auto spans = [](int aFrom, int aLength, int bFrom, int bLength) {
        return (aFrom >= bFrom && aFrom < bFrom + bLength) || (bFrom >= aFrom && bFrom < aFrom + aLength);
    };
    if (!spans(a.x(), a.width(), b.x(), b.width()) || !spans(a.y(), a.height(), b.y(), b.height()))
        return {};
    const int left = std::max(a.x(), b.x());
    const int top = std::max(a.y(), b.y());
    const int right = std::min(a.x() + a.width(), b.x() + b.width());
    const int bottom = std::min(a.y() + a.height(), b.y() + b.height());
    return QRect(left, top, right - left, bottom - top);
}

// The position stays fractional between ticks so sub-pixel increments add up; only the rounded
// next value is compared with the target. E.g. position 97, increment 2, target 100: 99 is short,
// so 99 is returned; next tick 101 is not below 100, so the result is 100.
double AdvanceAxis(double position, double increment, int target)
{
    const auto next = lx::roundHalfEven(position + increment);
    if ((increment >= 0 && target > next) || (increment < 0 && target < next))
        return position + increment;
    return target;
}

} // namespace movement

namespace {

// Cell IDs compare case-insensitively throughout collision handling.
bool sameID(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- gliding

void TWordBankCell::MoveTo(int x, int y)
{
    // Scripts may ask for any number: beyond what a widget can hold there is nothing to reach.
    x = std::clamp(x, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    y = std::clamp(y, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Any running glide stops first, so a new target replaces the old one. An already reached
    // target leaves the cell stopped without firing OnStartMove.
    StopMoving();
    if (x == Left() && y == Top())
        return;
    MoveRec.MoveToX = x;
    MoveRec.MoveToY = y;
    // The glide position starts at the current integer position and is carried as doubles in
    // MoveRec between ticks.
    MoveRec.NewX = Left();
    MoveRec.NewY = Top();
    // The timer is made once on first use and kept; its callback drives GlideTick.
    if (!FTimer) {
        FTimer = MakeCellTimer();
        FTimer->OnTimer = [this] { GlideTick(); };
    }
    FTimer->SetInterval(FMoveSpeed);
    // A step below one pixel would never arrive.
    const int step = std::max(FMoveStep, 1);
    const double dx = double(x) - Left();
    const double dy = double(y) - Top();
    // Dividing by the larger axis distance moves the longer axis exactly one step per tick and the
    // shorter axis proportionally less. d cannot be zero because an equal position returned above.
    // E.g. from (0,0) to (30,10) with step 3, the increments are 3 and 1.
    const double d = std::max(std::abs(dx), std::abs(dy));
    MoveRec.XIncrement = dx / d * step;
    MoveRec.YIncrement = dy / d * step;
    FTimer->Start();
    IsSelfMoving = true;
    if (OnStartMove)
        OnStartMove(this, Left(), Top());
}

void TWordBankCell::StopMoving()
{
    if (FTimer)
        FTimer->Stop();
    IsSelfMoving = false;
}

void TWordBankCell::GlideTick()
{
    // OnEndMove may destroy the cell, so collision checking runs only if it still exists.
    QPointer<TWordBankCell> self(this);
    MoveRec.NewX = movement::AdvanceAxis(MoveRec.NewX, MoveRec.XIncrement, MoveRec.MoveToX);
    MoveRec.NewY = movement::AdvanceAxis(MoveRec.NewY, MoveRec.YIncrement, MoveRec.MoveToY);
    // The old line is cleared before the move and redrawn after it, so the line follows the cell's
    // new centre.
    if (FDrawTrack)
        UndrawTrackLine();
    move(int(lx::roundHalfEven(MoveRec.NewX)), int(lx::roundHalfEven(MoveRec.NewY)));
    if (FDrawTrack) {
        update();
        DrawTrackLine();
    }
    // Arrival is tested on the widget position; AdvanceAxis returns the exact target on the last
    // tick, so both axes meet it.
    if (Left() == MoveRec.MoveToX && Top() == MoveRec.MoveToY) {
        IsSelfMoving = false;
        FTimer->Stop();
        if (OnEndMove)
            OnEndMove(this, Left(), Top());
    }
    if (self)
        CheckCollision();
}

void TWordBankCell::VisualizeButtonClick(bool pushIn)
{
    // Pushing in shifts the cell one pixel down and right, and releasing shifts it back, so only
    // paired calls restore the original position.
    const int delta = pushIn ? 1 : -1;
    move(x() + delta, y() + delta);
}

void TWordBankCell::SendBack()
{
    // Before gliding home, the cell last overlapped runs its oncellleave script; IDLastCollision
    // itself is left as it is here.
    if (!IDLastCollision.isEmpty())
        if (TWordBankCell *left = FindCellByID(IDLastCollision))
            left->ExecScript(u"oncellleave"_s);
    // OrgX and OrgY are the position recorded at the last left mouse-down.
    MoveTo(OrgX, OrgY);
}

// ---------------------------------------------------------------- dragging

void TWordBankCell::MouseDownLeft(int x, int y)
{
    // Records the drag origin: the press point within the cell and the cell's position and size.
    // MouseMoveLeft uses these for its offsets, MouseUpAny for its moved test, and SendBack for
    // the way home.
    auto remember = [&] {
        LastX = Left();
        LastY = Top();
        ClickedX = x;
        ClickedY = y;
        OrgX = Left();
        OrgY = Top();
        OrgW = Width();
        OrgH = Height();
    };
    // In simple-drag mode clicks toggle: the first picks the cell up, and the second ends the drag
    // without recording a new origin.
    if (FSimpleDrag && IsSimpleDrag) {
        // The second click puts the picked-up cell down.
        IsSimpleDrag = false;
        IsDown = false;
        if (FDrawTrack)
            UndrawTrackLine();
        ExecScript(u"onmousedown"_s);
        return;
    }
    if (FSimpleDrag)
        IsSimpleDrag = true;
    IsDown = true;
    if (FDrawTrack)
        PrepareTrackLine();
    remember();
    ExecScript(u"onmousedown"_s);
}

void TWordBankCell::MouseMoveLeft(int x, int y)
{
    QPointer<TWordBankCell> self(this);
    if (FCanMove) {
        ActionCell = this;
        // Keeps the grab point under the pointer, since x is relative to the cell, e.g. grabbed at
        // 5 with the pointer now at 12, the cell moves 7 right before snapping to DragStep.
        const int newX = movement::Snap(x + Left() - ClickedX, DragStep);
        const int newY = movement::Snap(y + Top() - ClickedY, DragStep);
        if (FDrawTrack)
            UndrawTrackLine();
        move(newX, newY);
        if (FDrawTrack)
            update();
        // CheckCollision and OnCellDrag can run scripts that delete this cell, hence the check
        // after each.
        CheckCollision();
        if (!self)
            return;
        if (FDrawTrack)
            DrawTrackLine();
        if (OnCellDrag)
            OnCellDrag(this, Left(), Top());
        if (!self)
            return;
    }
    // Pulls the cell back inside the parent's top-left origin, even when it cannot be dragged.
    if (Left() < 0 || Top() < 0)
        move(std::max(Left(), 0), std::max(Top(), 0));
}

void TWordBankCell::MouseUpAny()
{
    QPointer<TWordBankCell> self(this);
    if (FDrawTrack && !FPermanentTrackLine)
        UndrawTrackLine();
    TWordBankCell *target = IDLastCollision.isEmpty() ? nullptr : FindCellByID(IDLastCollision);
    // Only a move of more than 3 pixels on either axis since mouse-down counts, so a plain click
    // on an overlapping cell does not drop onto it.
    const bool moved = std::abs(LastX - Left()) > 3 || std::abs(LastY - Top()) > 3;
    if (target && target != this && moved)
        Drop(target);
    if (!self)
        return;
    IsDown = false;
    ExecScript(u"onmouseup"_s);
    if (!self)
        return;
    // A released, enabled text-input cell takes text entry over from whichever cell was entering
    // text, and starts with empty input.
    if (FTextInputCell && !IsEnteringText && isEnabled()) {
        if (TWordBankCell *entering = GetFirstInputCell())
            entering->EndEnteringText();
        TextInput.clear();
        StartEnteringText();
    }
}

void TWordBankCell::Drop(TWordBankCell *target)
{
    QPointer<TWordBankCell> self(this);
    QPointer<TWordBankCell> guardedTarget(target);
    // Both cells record the same pair before any script runs, so scripts on either side resolve
    // TargetCell and ActionCell alike.
    TargetCell = target;
    ActionCell = this;
    target->TargetCell = target;
    target->ActionCell = this;
    switch (target->MagneticAlign()) {
    case maCenter:
        MoveTo(target->Left() + target->Width() / 2 - Width() / 2,
               target->Top() + target->Height() / 2 - Height() / 2);
        break;
    case maTopLeft:
        // Cells line up from the target's top-left corner; one that no longer fits stays put.
        if (target->LastMagneticX + Width() <= target->Width()) {
            // Each placed cell advances LastMagneticX by its width. E.g. with a target width of
            // 100, cells of width 40 land at offsets 0 and 40; a third would reach 120, so it
            // stays put.
            MoveTo(target->Left() + target->LastMagneticX, target->Top());
            target->LastMagneticX += Width();
        }
        break;
    case maNone:
    case maTopRight:
        break;
    }
    // Order: this cell's onput, then the target's ondrop script, then OnDrop and OnPut. Each later
    // step is skipped once a cell it needs has been destroyed by an earlier one.
    ExecScript(u"onput"_s);
    if (guardedTarget)
        guardedTarget->ExecScript(u"ondrop"_s);
    if (guardedTarget && guardedTarget->OnDrop && self)
        guardedTarget->OnDrop(this, guardedTarget);
    if (self && OnPut)
        OnPut(this, guardedTarget);
    if (self)
        IsSimpleDrag = false;
}

// ---------------------------------------------------------------- collisions

void TWordBankCell::CheckCollision()
{
    QPointer<TWordBankCell> self(this);
    // Picks the sibling with the largest overlap area, and on ties the first one found. The area
    // is computed in 64 bits so large rects cannot overflow it.
    TWordBankCell *best = nullptr;
    QRect bestIntersection;
    qint64 bestArea = 0;
    for (TWordBankCell *other : SiblingCells()) {
        // Cells sharing this cell's ID, compared case-insensitively, and cells set to ignore
        // collisions never count.
        if (sameID(other->CellID(), FCellID) || other->IgnoreCollision())
            continue;
        const QRect intersection = movement::Intersection(AsRect(), other->AsRect());
        const qint64 area = qint64(intersection.width()) * intersection.height();
        if (area > bestArea) {
            best = other;
            bestArea = area;
            bestIntersection = intersection;
        }
    }

    TWordBankCell *previous = IDLastCollision.isEmpty() ? nullptr : FindCellByID(IDLastCollision);
    // With no overlap at all, the last collision is forgotten and the previous cell runs
    // oncellleave.
    if (!best) {
        IDLastCollision.clear();
        if (previous)
            previous->ExecScript(u"oncellleave"_s);
        return;
    }
    // Staying over the same cell fires nothing again. An overlap that is not both wider and taller
    // than FMinCollisionSize is also ignored and keeps IDLastCollision, e.g. with size 5, a 5×20
    // overlap does not count but 6×20 does.
    if (sameID(best->CellID(), IDLastCollision) || FMinCollisionSize >= bestIntersection.width()
        || FMinCollisionSize >= bestIntersection.height())
        return;

    QPointer<TWordBankCell> guardedBest(best);
    QPointer<TWordBankCell> guardedPrevious(previous);
    ActionCell = this;
    TargetCell = best;
    best->ActionCell = this;
    best->TargetCell = best;
    // Order: the collision handlers, then the previous cell's oncellleave, then the new cell's
    // oncellenter. The new ID is stored only if both this cell and the new one survive.
    Collision(best);
    if (guardedPrevious)
        guardedPrevious->ExecScript(u"oncellleave"_s);
    if (!self || !guardedBest)
        return;
    IDLastCollision = guardedBest->CellID();
    guardedBest->ExecScript(u"oncellenter"_s);
}

void TWordBankCell::Collision(TWordBankCell *destination)
{
    // Without an OnCollision handler, neither cell runs its oncollision script.
    if (!OnCollision)
        return;
    QPointer<TWordBankCell> guarded(destination);
    ExecScript(u"oncollision"_s);
    if (guarded)
        guarded->ExecScript(u"oncollision"_s);
    if (guarded)
        OnCollision(this, guarded);
}

// ---------------------------------------------------------------- track line

TTrackLineSurface *TWordBankCell::TrackSurface(bool create)
{
    QWidget *owner = parentWidget();
    if (!owner)
        return nullptr;
    // The sheet is found as a direct child of the cell's parent by object name. With create false,
    // none is made, so undrawing never builds a sheet.
    auto *surface = dynamic_cast<TTrackLineSurface *>(
        owner->findChild<QWidget *>(TTrackLineSurface::Name, Qt::FindDirectChildrenOnly));
    if (!surface && create)
        surface = new TTrackLineSurface(owner);
    return surface;
}

void TWordBankCell::PrepareTrackLine()
{
    // The destination is the cell whose ID is "tracklineto" followed by this cell's ID; without
    // such a cell, DrawTrackLine draws nothing.
    DrawTrackLineDest = FindCellByID(u"tracklineto"_s + FCellID);
    // At a new press, a permanent line left from the previous drag is cleared.
    if (FPermanentTrackLine)
        UndrawTrackLine();
}

void TWordBankCell::DrawTrackLine()
{
    if (!DrawTrackLineDest)
        return;
    // The start and end points are stored on the cell, and the sheet reads them from each cell
    // when it paints.
    LastTrackedX = GetCenterLeft();
    LastTrackedY = GetCenterTop();
    FTrackLineEnd = QPoint(DrawTrackLineDest->GetCenterLeft(), DrawTrackLineDest->GetCenterTop());
    FTrackLineDrawn = true;
    if (TTrackLineSurface *surface = TrackSurface(true)) {
        // The sheet is raised again so that cells brought to the front since it was made do not
        // hide the line.
        surface->raise();
        surface->update();
    }
}

void TWordBankCell::UndrawTrackLine()
{
    // Only the flag changes; the repaint then draws every remaining line without this one.
    if (!FTrackLineDrawn)
        return;
    FTrackLineDrawn = false;
    if (TTrackLineSurface *surface = TrackSurface(false))
        surface->update();
}

} // namespace lx::cells
