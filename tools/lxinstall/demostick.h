#pragma once

#include "tools/lxinstall/installer.h"

namespace lx::db {
class TSession;
}

// The demo's homework stick: ROOT/usb-stick/lexvane holds what the school's stick writer leaves
// for the first demo pupil (pupil record with her numbers, word list, settings, letter lists and
// lxhome), so the homework program can be tried at once. Written once, the record last; a stick
// with a record is left alone, but for a record that an earlier run left without her pupil number
// while nobody practised on the stick yet: that record gets her numbers. A run that was cut off
// left no record, so the next one writes the stick again, after it removed the hidden files the
// cut-off run left. The session holds the demo's tables.
namespace lx::install {

void WriteDemoStick(const InstallContext &context, lx::db::TSession &session);

} // namespace lx::install
