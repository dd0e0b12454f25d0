#pragma once

#include "tools/lxinstall/installer.h"

namespace lx::db {
class TSession;
}

// The demo's homework stick: ROOT/usb-stick/lexvane holds what the school's stick writer leaves
// for the first demo pupil (pupil record with her numbers, word list, settings, letter lists and
// lxhome), so the homework program can be tried at once. Written once; a stick that is there is
// left alone, but for a record that an earlier run left without her pupil number while nobody
// practised on the stick yet: that record gets her numbers. The session holds the demo's tables.
namespace lx::install {

void WriteDemoStick(const InstallContext &context, lx::db::TSession &session);

} // namespace lx::install
