#pragma once

#include <QDialog>

class QTimer;

namespace lx::exercise {

class TClickImage;

// The continue arrow under the speech balloon: the exercise waits until the pupil clicks it or
// presses Enter or Space. After about ten seconds it starts to blink to draw attention.
class TRemarkForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRemarkForm(QWidget *owner);
    ~TRemarkForm() override;

    // One tick of the door timer (public so the blinking can be followed tick by tick).
    void DoorTimerTimer();
    int BlinkCount() const { return FBlinkCount; }

    TClickImage *imArrow = nullptr;
    TClickImage *Image2 = nullptr;
    TClickImage *Image3 = nullptr;
    QTimer *DoorTimer = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int FBlinkCount = 0;
};

// Places the arrow under a balloon given in the owner form's client co-ordinates.
void PlaceUnderBalloon(TRemarkForm &arrow, QWidget *form, const QRect &balloon);

} // namespace lx::exercise
