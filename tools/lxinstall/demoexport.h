#pragma once

#include "tools/lxinstall/installer.h"

// An exercise-folder file as another school would send it, in the export folder, so the teacher
// program's import can be tried at once. Written once; a file that is there is left alone.
namespace lx::install {

void WriteDemoExport(const InstallContext &context);

} // namespace lx::install
