/*
 * Opens a settings section in the platform's native user store under the organisation name. Once a
 * folder has been set, it opens an ini file beneath that folder instead; the folder is one
 * process-wide value.
 */
#include "platform/desktop/registry.h"

namespace lx::desktop {

namespace {
QString g_folder;
}

std::unique_ptr<QSettings> openRegistrySection(const QString &section)
{
    const QString organisation = QString::fromUtf16(kOrganisation);
    if (!g_folder.isEmpty()) {
        // With the folder "/tmp/t", the main section opens "/tmp/t/Quintavo/Lexvane Nieuw.ini".
        return std::make_unique<QSettings>(g_folder + u'/' + organisation + u'/' + section
                                               + QStringLiteral(".ini"),
                                           QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation, section);
}

void setRegistryFolder(const QString &folder)
{
    g_folder = folder;
}

QString registryFolder()
{
    return g_folder;
}

} // namespace lx::desktop
