#pragma once

// Internal to the local back end: the engine's file layer for folders several accounts share.

namespace lx::db::sqlite {

// Makes the engine's default file layer (the one the Qt driver and every direct use of the
// engine open their files with) one that ends a transaction whose journal another account made
// by emptying that journal, where the folder's sticky bit keeps it from being deleted: the
// engine's own rollback of a journal a killed program of another account left then goes through,
// and so does every later commit over it. A new journal gets the table file's group, so that
// the group may do so. Call before the first connection of the process; later calls do nothing.
void useSharedFolderJournals();

} // namespace lx::db::sqlite
