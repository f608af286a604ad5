#pragma once
// Outlines from a publication file in the publisher's outline-archive format: a ZIP archive whose manifest
// names the database file and whose contents entry is a ZIP archive holding that SQLite database. The file is
// outside input: entries are only looked up by name and copied to fixed names in a private working folder,
// inflated bytes are capped, and the database is read under strict rules (db/untrusted_table.h).
#include <filesystem>
#include <span>
#include <stop_token>
#include <string_view>

#include "core/common/types.h"
#include "core/public_talks/outline_import.h"

namespace tavrel::core::public_talks {

class PublicationOutlineReader {
public:
    // ArgumentError when no file is at the path; FormatError for a file that is not a valid publication;
    // DatabaseError when its database cannot be read. The working folder is removed in every outcome.
    static OutlineImportResult ReadFromFile(const std::filesystem::path& path, std::stop_token stop = {});

    // Title lines to outlines: "<number> <title>" after optional white space; blank and absent lines skipped.
    static OutlineImportResult ParseDocumentTitles(std::span<const Text> lines);

    // Whether an entry's own name (after its last '/') ends with the database suffix, case ignored.
    static bool HasDatabaseSuffix(std::string_view entryName);
};

}  // namespace tavrel::core::public_talks
