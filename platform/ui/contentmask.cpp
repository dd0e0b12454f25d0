#include "platform/ui/contentmask.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QWidget>

namespace lx::ui {

QRegion paintedRegion(QWidget *window)
{
    if (window->size().isEmpty())
        return {};
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The mask set before would cut the picture (and move it to the corner): paint all of it.
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    // Half-covered edge pixels count as painted, fainter ones as see-through.
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}

ContentMask::ContentMask(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    watchChildren();
}

void ContentMask::watchChildren()
{
    for (QWidget *child : m_window->findChildren<QWidget *>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

void ContentMask::scheduleRefresh()
{
    // Children that change together (a blink, a new text) give one new mask, right after.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_scheduled = false;
        refresh();
    }, Qt::QueuedConnection);
}

void ContentMask::refresh()
{
    if (!m_window->isVisible())
        return;
    // Painting for the mask sends paint events; those must not start another refresh.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const QRegion region = paintedRegion(m_window);
    m_window->setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    m_refreshing = false;
}

bool ContentMask::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_window)
            watchChildren();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // The window's own move or hide changes nothing it paints.
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Hide))
            break;
        if (watched == m_window)
            refresh(); // before the window first shows on screen
        else
            scheduleRefresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lx::ui
