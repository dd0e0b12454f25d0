#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace lx::desktop {

// The current user's registry section "\Software\Quintavo\<section>": the Windows registry on
// Windows, an ini file in the user's configuration folder elsewhere.
inline constexpr char16_t kOrganisation[] = u"Quintavo";
inline constexpr char16_t kMainSection[] = u"Lexvane Nieuw";

std::unique_ptr<QSettings> openRegistrySection(const QString &section = QString::fromUtf16(kMainSection));

// Tests (and only tests) move every section into <folder>/Quintavo/<section>.ini; an empty folder
// brings back the user's real store.
void setRegistryFolder(const QString &folder);
QString registryFolder();

} // namespace lx::desktop
