#pragma once

#include "tools/lxinstall/installer.h"

#include "platform/db/database.h"

#include <QList>

// What the care overview shows on the demo school: beside this product, the sibling products
// Tormina and Pelmo and the Varnix tool as small stand-ins (their tables with a few turns of the
// first demo pupils, and a teacher program that only says it is a stand-in), so halvet lists all
// four sections. Local installations only; a sibling that is there already is left alone.
namespace lx::install {

void AddDemoCareData(const InstallContext &context, lx::db::TSession &session, const QList<int> &pupilNos);
// The stand-ins' files of pupils (a pupil's sum list, a pupil's texts) made by an earlier run are
// kept from other accounts, as the files it makes now are.
void WithholdDemoCareFiles(const InstallContext &context);

} // namespace lx::install
