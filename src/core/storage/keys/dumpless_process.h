#pragma once
// The database key lives in the process's memory while the database is open: no core file may take a copy of
// it, and no other process of the user may read it.
namespace tavrel::core::storage {

// Makes this process non-dumpable (no core file, no other process of the user may attach to it or read its
// memory; its /proc entries become root's, while the process keeps reaching its own) and sets its core limit
// to zero, which the programs it starts inherit. Returns whether both took; called first at start.
bool KeepProcessFromDumps() noexcept;

}  // namespace tavrel::core::storage
