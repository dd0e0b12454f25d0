/*
 * Keeps the start-failed flag as a dynamic property of the shared application object, so module
 * and caller see one value. With no application object, setting does nothing and Failed reads
 * false.
 */
#include "foundation/helpers/modulestart.h"

#include <QCoreApplication>
#include <QVariant>

namespace ModuleStart {

namespace {

constexpr const char *kFailedProperty = "lxModuleStartFailed";

void set(bool failed)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(kFailedProperty, failed);
}

} // namespace

void Clear()
{
    set(false);
}

void MarkFailed()
{
    set(true);
}

bool Failed()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(kFailedProperty).toBool();
}

} // namespace ModuleStart
