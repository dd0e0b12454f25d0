/*
 * Pushes the wait cursor onto Qt's override-cursor stack on construction and pops it on
 * destruction.
 */
#include "platform/ui/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace lx::ui {

Hourglass::Hourglass()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

Hourglass::~Hourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace lx::ui
