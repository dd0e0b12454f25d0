#pragma once

#include "platform/db/database.h"

// The typing lists of a few pupils who have done the dictation before, so the teacher's view of
// the typing lists has something to show: some words mastered, some on their way.
namespace lx::install {

void AddDemoTypeLists(lx::db::TSession &session);

} // namespace lx::install
