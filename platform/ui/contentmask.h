#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

namespace lx::ui {

// The pixels a window paints itself, children included, without its background: what is left
// see-through (a balloon's corners, the room round an arrow) is outside the region.
QRegion paintedRegion(QWidget *window);

// Cuts a shaped, see-through window (a speech balloon, a continue arrow) to what it paints.
// Without a compositor the see-through pixels of such a window show black; the mask makes it
// look the same on every screen. The mask follows the window's children as they are shown,
// hidden, moved or resized. Owned by the window.
class ContentMask : public QObject
{
public:
    explicit ContentMask(QWidget *window);
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchChildren();
    void scheduleRefresh();
    QWidget *m_window;
    bool m_refreshing = false;
    bool m_scheduled = false;
};

} // namespace lx::ui
