/*
 * Declares the drawn cell widget together with its alignment, role, log and pen-style
 * enumerations, the glide record and the std::function callback types that owners assign. Public
 * setters store a property and then repaint or refit the cell. The public run-time fields (drag
 * coordinates, caret position, track-line points) are written by the cell's own movement, caret
 * and paint code and can be read by forms and tests. Callbacks are plain members that stay empty
 * until an owner sets them. The glide and caret timers are held in unique_ptrs and come from
 * MakeCellTimer.
 */
#pragma once

#include "platform/ui/tcolor.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

namespace lx::cells {

class TCellTimer;
class TTrackLineSurface;

using lx::ui::TColor;

enum TMagneticAlign { maNone, maCenter, maTopLeft, maTopRight };
// The nine positions come in rows of three: value mod 3 is the column (left, centre, right) and
// value div 3 is the row (top, centre, bottom), as DrawPicture computes them, so the order must
// stay as it is.
enum TImageAlign {
    iaTopLeft, iaTopCenter, iaTopRight,
    iaCenterLeft, iaCenterCenter, iaCenterRight,
    iaBottomLeft, iaBottomCenter, iaBottomRight
};
// Laid out the same way as TImageAlign, and DrawText splits it the same way; only taTopLeft wraps
// words.
enum TTextAlign {
    taTopLeft, taTopCenter, taTopRight,
    taCenterLeft, taCenterCenter, taCenterRight,
    taBottomLeft, taBottomCenter, taBottomRight
};
enum TValidateAnswer { vaNone, vaCellID, vaItemAnswer };
enum TRole { rlNormal, rlSecretWord, rlWordCounter, rlSentenceCount, rlAVI };
enum TLogType { ltNone, ltDebug, ltFile, ltPersonalSums, ltReport };
// psSolid and psInsideFrame use the line width, the other styles draw one pixel, psClear draws no
// line, and psInsideFrame draws the grey-and-white inset frame.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// Part of the glide state; OrgX and OrgY are kept for the stored layout but not used.
struct TMoveRec
{
    double XIncrement = 0;
    double YIncrement = 0;
    double NewX = 0;
    double NewY = 0;
    int MoveToX = 0;
    int MoveToY = 0;
    int OrgX = 0;
    int OrgY = 0;
};

class TWordBankCell;

using TCellEvent = std::function<void(TWordBankCell *sender)>;
using TCellXYEvent = std::function<void(TWordBankCell *sender, int x, int y)>;
using TCellPairEvent = std::function<void(TWordBankCell *sender, TWordBankCell *destination)>;
using TCellMouseEvent = std::function<void(TWordBankCell *sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;
using TCellLogEvent = std::function<void(const QString &logStr, TLogType logType)>;
using TCellTextEvent = std::function<void(TWordBankCell *sender, const QString &text)>;
using TCellTalkEvent = std::function<void(TWordBankCell *sender, int x, int y, const QString &textStr)>;
using TCellCheckEvent = std::function<void(TWordBankCell *activeCell, TWordBankCell *targetCell,
                                           TValidateAnswer validateAnswer, bool &handled)>;

// The drawn cell every window builds its surface from: buttons, title bars, tabs, the speech
// balloon, cards, hot spots, rewards and background panels. It paints on its parent, never takes
// the keyboard focus, glides and can be dragged, and runs the event scripts in Script.
class TWordBankCell : public QWidget
{
    Q_OBJECT
    // Tags are read by name, as of every other control (FindComponentByTag, the panel printer).
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    // What the cell shows, read by name as well (drivers outside a module see no C++ type of it).
    Q_PROPERTY(QString CellText READ CellText)

public:
    explicit TWordBankCell(QWidget *parent = nullptr);
    // Stops both timers and removes a track line still drawn.
    ~TWordBankCell() override;

    // --- Bounds as the forms use them
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    QRect AsRect() const { return geometry(); }
    // Both centres are in parent coordinates, rounded down: a cell at x 10 that is 75 wide gives
    // 47.
    int GetCenterLeft() const { return x() + width() / 2; }
    int GetCenterTop() const { return y() + height() / 2; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // --- Identity and text
    QString CellID() const { return FCellID; }
    void SetCellID(const QString &id) { FCellID = id; }
    QString CellText() const { return FCellText; }
    // Stores the trimmed text with its first bracketed part removed; the first non-empty text also
    // becomes OrgCellText.
    void SetCellText(const QString &text);
    // The first non-empty text ever given, brackets kept; DrawText places the caret after its part
    // before the bracket.
    QString OrgCellText() const { return FOrgCellText; }
    int CellGroup() const { return FCellGroup; }
    void SetCellGroup(int group) { FCellGroup = group; }
    bool CellVisible() const { return FCellVisible; }
    // Also shows or hides the widget itself.
    void SetCellVisible(bool visible);
    bool TextVisible() const { return FTextVisible; }
    void SetTextVisible(bool visible);
    TTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TTextAlign align);
    int CellTextHMarge() const { return FCellTextHMarge; }
    void SetCellTextHMarge(int marge);
    int CellTextVMarge() const { return FCellTextVMarge; }
    void SetCellTextVMarge(int marge);
    bool ColorFontDisabled() const { return FColorFontDisabled; }
    void SetColorFontDisabled(bool grey);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color);

    // --- Picture
    const QImage &Picture() const { return FPicture; }
    // The drawn pixmap is rebuilt on the next paint, and a stretched cell is refitted.
    void SetPicture(const QImage &picture);
    QString ImageFileName() const { return FImageFileName; }
    // Loads the file when it exists (a missing file leaves the picture); a file that is no
    // picture throws lx::ui::UserError and leaves the picture as well.
    void SetImageFileName(const QString &fileName);
    bool ImageVisible() const { return FImageVisible; }
    void SetImageVisible(bool visible);
    TImageAlign ImageAlign() const { return FImageAlign; }
    void SetImageAlign(TImageAlign align);
    int ImageHMarge() const { return FImageHMarge; }
    void SetImageHMarge(int marge);
    int ImageVMarge() const { return FImageVMarge; }
    void SetImageVMarge(int marge);
    bool StretchPicture() const { return FStretchPicture; }
    void SetStretchPicture(bool stretch);
    bool StretchCell() const { return FStretchCell; }
    // With a picture, the cell is resized to the picture plus its frame now and after every later
    // resize, unless IgnoreXYWH is set.
    void SetStretchCell(bool stretch);
    bool TransparentPicture() const { return FTransparentPicture; }
    // Every pixel with the colour of the bottom-left pixel becomes see-through; the default is on.
    void SetTransparentPicture(bool transparent);
    bool IgnoreXYWH() const { return FIgnoreXYWH; }
    // Stops FitToPicture from resizing; clearing the flag refits the cell at once.
    void SetIgnoreXYWH(bool ignore);

    // --- Background and frame
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor color);
    bool TransparentBackColor() const { return FTransparentBackColor; }
    // Skips the background fill in every frame style, leaving frame, picture and text.
    void SetTransparentBackColor(bool transparent);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor color);
    TPenStyle LineStyle() const { return FLineStyle; }
    // Style and width both change the frame size, so a stretched cell is refitted.
    void SetLineStyle(TPenStyle style);
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int width);
    bool RoundedCorners() const { return FRoundedCorners; }
    void SetRoundedCorners(bool rounded);
    int RoundCornerWidth() const { return FRoundCornerWidth; }
    // Corner sizes are diameters in pixels and are halved into radii when drawn; 0 gives square
    // corners.
    void SetRoundCornerWidth(int width);
    int RoundCornerHeight() const { return FRoundCornerHeight; }
    void SetRoundCornerHeight(int height);
    bool LeftTab() const { return FLeftTab; }
    // Paints the right edge in the background colour so the cell merges with what lies to its
    // right.
    void SetLeftTab(bool leftTab);
    bool HasEditFocus() const { return FHasEditFocus; }
    // Replaces the configured frame with a dotted one-pixel rectangle.
    void SetHasEditFocus(bool focus);

    // --- Progress strip
    bool ProgressBar() const { return FProgressBar; }
    void SetProgressBar(bool bar);
    TColor ProgressBarColor() const { return FProgressBarColor; }
    void SetProgressBarColor(TColor color);
    int ProgressBarPosition() const { return FProgressBarPosition; }
    // A position above ProgressBarMax fills the strip in the overflow colour. With a maximum of 0
    // or less there are no marks, and a bar shows only when the position exceeds that maximum.
    void SetProgressBarPosition(int position);
    int ProgressBarMax() const { return FProgressBarMax; }
    void SetProgressBarMax(int max);

    // --- Movement
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool canMove) { FCanMove = canMove; }
    bool SimpleDrag() const { return FSimpleDrag; }
    void SetSimpleDrag(bool simple) { FSimpleDrag = simple; }
    TMagneticAlign MagneticAlign() const { return FMagneticAlign; }
    void SetMagneticAlign(TMagneticAlign align) { FMagneticAlign = align; }
    int MinCollisionSize() const { return FMinCollisionSize; }
    void SetMinCollisionSize(int size) { FMinCollisionSize = size; }
    bool IgnoreCollision() const { return FIgnoreCollision; }
    void SetIgnoreCollision(bool ignore) { FIgnoreCollision = ignore; }
    int MoveSpeed() const { return FMoveSpeed; }
    void SetMoveSpeed(int msecs) { FMoveSpeed = msecs; }
    int MoveStep() const { return FMoveStep; }
    void SetMoveStep(int pixels) { FMoveStep = pixels; }
    bool DrawTrack() const { return FDrawTrack; }
    void SetDrawTrack(bool draw) { FDrawTrack = draw; }
    TColor TrackLineColor() const { return FTrackLineColor; }
    void SetTrackLineColor(TColor color) { FTrackLineColor = color; }
    int TrackLineWidth() const { return FTrackLineWidth; }
    void SetTrackLineWidth(int width) { FTrackLineWidth = width; }
    bool PermanentTrackLine() const { return FPermanentTrackLine; }
    void SetPermanentTrackLine(bool permanent) { FPermanentTrackLine = permanent; }

    // --- Text entry, roles and scripts
    bool TextInputCell() const { return FTextInputCell; }
    void SetTextInputCell(bool input) { FTextInputCell = input; }
    TRole Role() const { return FRole; }
    void SetRole(TRole role) { FRole = role; }
    TValidateAnswer ValidateAnswer() const { return FValidateAnswer; }
    void SetValidateAnswer(TValidateAnswer validate) { FValidateAnswer = validate; }
    const QStringList &Script() const { return FScript; }
    void SetScript(const QStringList &script) { FScript = script; }
    const QStringList &Vars() const { return FVars; }
    void SetVars(const QStringList &vars) { FVars = vars; }
    const QStringList &Items() const { return FItems; }
    void SetItems(const QStringList &items);

    // --- Stored only
    TColor FlashColor() const { return FFlashColor; }
    void SetFlashColor(TColor color) { FFlashColor = color; }
    int Interval() const { return FInterval; }
    void SetInterval(int interval) { FInterval = interval; }
    int MoveSensitivity() const { return FMoveSensitivity; }
    void SetMoveSensitivity(int sensitivity) { FMoveSensitivity = sensitivity; }
    bool SwapPosition() const { return FSwapPosition; }
    void SetSwapPosition(bool swap) { FSwapPosition = swap; }

    // --- Lookups among the sibling cells
    TWordBankCell *FindCellByID(const QString &findID, QWidget *theParent = nullptr) const;
    TWordBankCell *FindCellByTag(int findTag) const;
    // Returns the first sibling, possibly this cell, that is an input cell and is entering text;
    // nullptr when there is none.
    TWordBankCell *GetFirstInputCell() const;
    // The direct TWordBankCell children of the parent, this cell included; empty without a parent.
    QList<TWordBankCell *> SiblingCells() const;

    // --- Text caret
    void StartEnteringText();
    void EndEnteringText();
    // The text typed so far; DrawText measures it to place the caret when the original text has a
    // bracket.
    QString TextInput;
    // Written on every DrawText call and read by DrawCaret: YCursor is the top of the text line,
    // and the caret starts one pixel left of XCursor.
    int XCursor = 0;
    int YCursor = 0;
    // IsCursorVisible flips with each caret tick; the caret is painted only while both flags are
    // set.
    bool IsEnteringText = false;
    bool IsCursorVisible = false;

    // --- Painting: the whole cell in its own coordinates onto any painter (the panel
    // printer prints cells with it); the target rectangle gives place and size.
    void PaintTo(QPainter &painter, const QRect &target);

    // --- Movement, dragging and collisions
    void MoveTo(int x, int y);
    void StopMoving();
    void SendBack();
    void VisualizeButtonClick(bool pushIn);
    void CheckCollision();
    virtual void Collision(TWordBankCell *destination);

    // --- Script language
    void ExecScript(const QString &eventName);
    void ExecLine(const QString &line);
    void EvaluateIf(const QString &line);
    QString ExtractText(const QString &operand);

    // --- Run-time state
    QPointer<TWordBankCell> ActionCell;
    QPointer<TWordBankCell> TargetCell;
    QString IDLastCollision;
    TMoveRec MoveRec;
    bool IsDown = false;
    bool IsSimpleDrag = false;
    bool IsSelfMoving = false;
    int ClickedX = 0;
    int ClickedY = 0;
    int LastX = 0;
    int LastY = 0;
    int OrgX = 0;
    int OrgY = 0;
    int OrgW = 0;
    int OrgH = 0;
    int LastMagneticX = 0;
    int LastMagneticY = 0;
    int DragStep = 8;
    // Null until made; the caret timer becomes null again after EndEnteringText.
    TCellTimer *GlideTimer() const { return FTimer.get(); }
    TCellTimer *CaretTimer() const { return FTimer2.get(); }
    // The track line as it stands on the form's drawing surface, in parent coordinates.
    bool TrackLineDrawn() const { return FTrackLineDrawn; }
    // Runs from the last tracked point to the stored end point.
    QLine TrackLine() const { return QLine(LastTrackedX, LastTrackedY, FTrackLineEnd.x(), FTrackLineEnd.y()); }
    QPointer<TWordBankCell> DrawTrackLineDest;
    int LastTrackedX = 0;
    int LastTrackedY = 0;

    // --- Events
    TCellEvent OnClick;
    TCellEvent OnDblClick;
    TCellMouseEvent OnMouseDown;
    TCellMouseEvent OnMouseUp;
    std::function<void(TWordBankCell *sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    // OnMouseEnter is skipped for a disabled cell, while OnMouseLeave is not.
    TCellEvent OnMouseEnter;
    TCellEvent OnMouseLeave;
    TCellXYEvent OnStartMove;
    TCellXYEvent OnEndMove;
    TCellXYEvent OnCellDrag;
    TCellPairEvent OnCollision;
    TCellPairEvent OnDrop;
    TCellPairEvent OnPut;
    TCellLogEvent OnLog;
    TCellTextEvent OnSetVar;
    TCellEvent OnNextItem;
    TCellEvent OnWriteResults;
    TCellTalkEvent OnTalkBalloon;
    TCellCheckEvent OnCheckAnswer;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TCellScript;

    // withCaret is true only for on-screen painting.
    void Draw(QPainter &painter, bool withCaret);
    void DrawBackgroundAndFrame(QPainter &painter);
    void DrawProgressBar(QPainter &painter);
    void DrawPicture(QPainter &painter);
    void DrawText(QPainter &painter);
    void DrawCaret(QPainter &painter);
    // Resizes a stretched cell that has a picture so it fits the picture; called from the setters
    // that change the picture, frame or stretch, and from resizeEvent.
    void FitToPicture();
    // Cached until FPaintableValid is cleared.
    const QPixmap &PaintablePicture();
    void CaretTick();

    void GlideTick();
    void MouseDownLeft(int x, int y);
    void MouseMoveLeft(int x, int y);
    void MouseUpAny();
    void Drop(TWordBankCell *target);
    void PrepareTrackLine();
    void DrawTrackLine();
    void UndrawTrackLine();
    TTrackLineSurface *TrackSurface(bool create);

    int FTag = 0;
    QString FCellID;
    QString FCellText;
    QString FOrgCellText;
    int FCellGroup = 0;
    bool FCellVisible = true;
    bool FTextVisible = true;
    TTextAlign FTextAlign = taTopLeft;
    int FCellTextHMarge = 0;
    int FCellTextVMarge = 0;
    bool FColorFontDisabled = false;
    TColor FFontColor = 0x000000;

    QImage FPicture;
    // The cache behind PaintablePicture, valid while FPaintableValid is set.
    QPixmap FPaintablePicture;
    bool FPaintableValid = false;
    QString FImageFileName;
    bool FImageVisible = true;
    TImageAlign FImageAlign = iaCenterCenter;
    int FImageHMarge = 0;
    int FImageVMarge = 0;
    bool FStretchPicture = false;
    bool FStretchCell = false;
    bool FTransparentPicture = true;
    bool FIgnoreXYWH = false;

    TColor FBackColor = 0xFFFFFF;
    bool FTransparentBackColor = false;
    TColor FLineColor = 0x000000;
    TPenStyle FLineStyle = psSolid;
    // Frame thickness for psSolid and psInsideFrame; frames draw values below 1 as 1.
    int FLineWidth = 1;
    bool FRoundedCorners = false;
    int FRoundCornerWidth = 0;
    int FRoundCornerHeight = 0;
    bool FLeftTab = false;
    bool FHasEditFocus = false;

    bool FProgressBar = false;
    TColor FProgressBarColor = 0xFFFFFF;
    int FProgressBarPosition = 0;
    int FProgressBarMax = 10;

    bool FCanMove = false;
    bool FSimpleDrag = false;
    TMagneticAlign FMagneticAlign = maNone;
    int FMinCollisionSize = 0;
    bool FIgnoreCollision = false;
    int FMoveSpeed = 5;
    int FMoveStep = 3;
    bool FDrawTrack = false;
    TColor FTrackLineColor = 0x0000FF;
    int FTrackLineWidth = 1;
    bool FPermanentTrackLine = true;

    bool FTextInputCell = false;
    TRole FRole = rlNormal;
    TValidateAnswer FValidateAnswer = vaNone;
    QStringList FScript;
    QStringList FVars;
    QStringList FItems;

    TColor FFlashColor = 0x000000;
    int FInterval = 1000;
    int FMoveSensitivity = 0;
    bool FSwapPosition = false;

    // FTimer backs GlideTimer() and FTimer2 backs CaretTimer(); both come from MakeCellTimer.
    std::unique_ptr<TCellTimer> FTimer;
    std::unique_ptr<TCellTimer> FTimer2;
    // When set, the destructor removes the line from the drawing surface.
    bool FTrackLineDrawn = false;
    QPoint FTrackLineEnd;
};

// The teal title bar of the teacher's forms: white bold Arial 16 pixels, centred, at the top of
// the parent with this width and height.
TWordBankCell *TitleCell(QWidget *parent, const QString &text, int width, int height);

} // namespace lx::cells
