/*
 * A small frameless dialog that holds the continue arrow and an exit image. Clicking either image,
 * or pressing Enter or Space, accepts it. A timer started in the constructor calls DoorTimerTimer
 * every second; after ten ticks the arrow toggles its visibility on each tick and the timer speeds
 * up to 400 ms. PlaceUnderBalloon sizes the dialog and puts it at the lower right of a balloon.
 */
#include "exercises/support/remark.h"

#include "exercises/support/clickimage.h"
#include "exercises/support/pictures.h"
#include "platform/ui/contentmask.h"

#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lx::exercise {

TRemarkForm::TRemarkForm(QWidget *owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(u"RemarkForm"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(115, 29);

    imArrow = new TClickImage(this);
    imArrow->setObjectName(u"imArrow"_s);
    imArrow->SetImage(pictures::ContinueArrow());
    imArrow->move(4, 10);
    imArrow->OnClick = [this] { accept(); };

    Image2 = new TClickImage(this);
    Image2->setObjectName(u"Image2"_s);
    Image2->SetImage(pictures::ExitButton());
    Image2->move(19, 2);
    Image2->OnClick = [this] { accept(); };

    Image3 = new TClickImage(this);
    Image3->setObjectName(u"Image3"_s);
    Image3->SetImage(pictures::ContinueArrow());
    Image3->move(26, 16);
    Image3->hide();

    DoorTimer = new QTimer(this);
    DoorTimer->setInterval(1000);
    connect(DoorTimer, &QTimer::timeout, this, &TRemarkForm::DoorTimerTimer);
    DoorTimer->start();
    new lx::ui::ContentMask(this);
}

TRemarkForm::~TRemarkForm()
{
    DoorTimer->stop();
}

void TRemarkForm::DoorTimerTimer()
{
    ++FBlinkCount;
    if (FBlinkCount > 10) {
        // Ticks 1 to 10 only count, which leaves about ten seconds before the blinking starts.
        // From tick 11 on, the arrow flips on every tick.
        imArrow->setVisible(imArrow->isHidden());
        DoorTimer->setInterval(400);
    }
}

void TRemarkForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        accept();
        return;
    case Qt::Key_Escape:
        // Escape is swallowed here, so QDialog's handler never rejects the dialog.
        return;  // only the arrow, Enter or Space go on
    default:
        QDialog::keyPressEvent(event);
    }
}

void PlaceUnderBalloon(TRemarkForm &arrow, QWidget *form, const QRect &balloon)
{
    arrow.resize(50, arrow.height());
    // The arrow's right edge sits 16 pixels inside the balloon and its bottom 40 pixels above the
    // balloon's bottom; the + 1 undoes QRect's inclusive right and bottom. Without a form, the
    // local point is used as the screen position unchanged.
    const QPoint local(balloon.right() + 1 - 50 - 16, balloon.bottom() + 1 - arrow.height() - 40);
    arrow.move(form ? form->mapToGlobal(local) : local);
}

} // namespace lx::exercise
