#pragma once

#include "tools/lxinstall/installer.h"

// The demo's homework stick: ROOT/usb-stick/lexvane holds what the school's stick writer leaves
// for the first demo pupil (pupil record, word list, settings, letter lists and lxhome), so the
// homework program can be tried at once. Written once; a stick that is there is left alone.
namespace lx::install {

void WriteDemoStick(const InstallContext &context);

} // namespace lx::install
