#pragma once

#include "tools/lxinstall/installer.h"

// The demo school's name in "lx.ini" ([school] "name"), printed at the foot of every worksheet.
// A name that is there is left alone.
namespace lx::install {

void WriteDemoSchoolName(const InstallContext &context);

} // namespace lx::install
