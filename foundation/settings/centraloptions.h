#pragma once

#include <QString>

// The central register's "options.ini" (section "options"): the teacher password and the
// pupil's stop flag that the pupil programs read, and the manager's own three settings. Each
// key is declared here once.
namespace CentralOptions {

inline const QString Section = QStringLiteral("options");
inline const QString Password = QStringLiteral("p");            // hashed teacher password; empty: no way back
inline const QString CanAbort = QStringLiteral("canabort");     // "1": a pupil may stop an exercise early
inline const QString EdexPath = QStringLiteral("edexpath");     // folder of the last EDEX import
inline const QString ExtraGroupOptions = QStringLiteral("extragroupoptions");
inline const QString ExtraPupilOptions = QStringLiteral("extrapupiloptions");

// The file as the product's programs reach it: MainDir/../cdbzandor/options.ini, normalised.
QString PathFromProduct(const QString &productMainDir);
// The file in the manager's own folder.
QString PathInManager(const QString &managerMainDir);

} // namespace CentralOptions
