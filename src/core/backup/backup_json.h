#pragma once
// The text of a backup file. Writing: UTF-8, printable ASCII and line feeds only, indented by two spaces,
// members in declaration order, absent values left out, the profile's meeting password never written.
// FormatVersion and CreatedAt are always written. Reading is strict: one JSON value (a leading byte-order
// mark allowed), nesting at most 64 deep, exact member names, unknown members skipped, the last of a repeated
// member kept; a missing or null required member, a null list, a null list element and a value of the wrong
// form all fail the whole read with a FormatError naming the member path, the line and the character within
// it (both counted from 1, as an editor counts them), and saying what to do.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/backup/backup_data.h"

namespace tavrel::core::backup {

// ArgumentError for a fraction that is not finite.
std::string WriteBackupJson(const BackupData& data);

// None when the document is the JSON literal null. A missing member takes its initial value; whether
// FormatVersion and CreatedAt were both there is kept in CarriesWriterMembers.
std::optional<BackupData> ReadBackupJson(std::span<const std::uint8_t> bytes);

}  // namespace tavrel::core::backup
