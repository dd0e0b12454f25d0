/*
 * Label that shows an image at its own size and calls OnClick on a left-button release.
 */
#include "exercises/support/clickimage.h"

#include <QMouseEvent>
#include <QPixmap>

namespace lx::exercise {

TClickImage::TClickImage(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TClickImage::SetImage(const QImage &image)
{
    setPixmap(QPixmap::fromImage(image));
    resize(image.size());
}

void TClickImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A release dragged off the picture is no click; an unset OnClick is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
    QLabel::mouseReleaseEvent(event);
}

} // namespace lx::exercise
