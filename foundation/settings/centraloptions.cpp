/*
 * Builds the two paths to the central register's options.ini: one from a product's folder, one
 * inside the manager's folder.
 */
#include "foundation/settings/centraloptions.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace CentralOptions {

QString PathFromProduct(const QString &productMainDir)
{
    // cleanPath resolves the "..", so "C:/x/prod" gives "C:/x/cdbzandor/options.ini".
    return QDir::cleanPath(productMainDir + u"/../cdbzandor/options.ini"_s);
}

QString PathInManager(const QString &managerMainDir)
{
    return managerMainDir + u"/options.ini"_s;
}

} // namespace CentralOptions
