#pragma once
// A process's line in /proc (/proc/<pid>/stat) and its fields, numbered from 1 as the kernel's manual does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::core::storage {

// The stat line of process `pid`; empty when there is no such process or it cannot be read.
std::string ReadProcessStat(long pid);

// Field `field` of a stat line as a number, counted over the process's name (field 2, which may hold spaces
// and brackets): 3 is the state, 14 and 15 the user and system time, 22 the start. Nothing when the line has
// no such field or it holds no number.
std::optional<std::uint64_t> StatField(std::string_view stat, int field);

}  // namespace tavrel::core::storage
