#pragma once
// A record beside the database that an import of people is saving: written and flushed before its first save,
// held (open and locked) while the import may be under way, removed once the import has ended, however it
// ended. One left behind by a kill or a power cut tells the next start that the import did not finish, and how
// many of its people the store holds.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/interchange/people_import.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/stores/people_store.h"

namespace tavrel::core::interchange {

// A person of the import and the instant its last save stamps it with.
struct ImportedSave {
    Guid Person;
    Instant At;
    friend bool operator==(const ImportedSave&, const ImportedSave&) = default;
};

struct UnfinishedImport {
    std::string File;        // the name of the file imported
    Instant From, To;        // the first and the last instant the import stamps its people with
    std::size_t People = 0;  // the people it saves
    // Each person of the import once. None in a record of an earlier version, whose people are those stamped
    // within From and To.
    std::vector<ImportedSave> Saves = {};
    friend bool operator==(const UnfinishedImport&, const UnfinishedImport&) = default;
};

// The record of an import of the file named `file` that saves `plan`.
UnfinishedImport UnfinishedImportOf(std::string file, const PeopleImport::Plan& plan);

// The record's place beside the database.
std::filesystem::path UnfinishedImportPath(const std::filesystem::path& database);

// Holds the record while it lives: written (0600, flushed, the folder too) and held when made; removed, while
// its name still holds it, and the folder flushed when it ends. A DatabaseError of the system error's kind when
// the record cannot be written, with no record left: the import does not begin.
class ImportUnderWay {
public:
    ImportUnderWay(const std::filesystem::path& database, const UnfinishedImport& import);
    ~ImportUnderWay();
    ImportUnderWay(const ImportUnderWay&) = delete;
    ImportUnderWay& operator=(const ImportUnderWay&) = delete;

private:
    std::filesystem::path record_;
    storage::FileHandle held_;
};

// A record found, with the handle it was read through.
struct FoundImport {
    UnfinishedImport Import;
    storage::FileHandle Record;
};

// The record an import left behind, when there is one that is this user's alone, that no import under way
// holds and that reads as one; nothing else. It stays until ForgetUnfinishedImport.
std::optional<FoundImport> FindUnfinishedImport(const std::filesystem::path& database);
// Removes the record found, once its import has been told, unless another has taken its name since.
void ForgetUnfinishedImport(const std::filesystem::path& database, const FoundImport& found);

// How many people of the import the store holds as its last save of them made them (the person, with that
// save's stamp); for a record of an earlier version, those stamped within its instants.
std::size_t StoredOf(const UnfinishedImport& import, storage::IPeopleStore& people,
                     std::stop_token stop = {});

// What the user is told at the start after an import that did not finish.
std::string UnfinishedImportText(const UnfinishedImport& import, std::size_t stored);

}  // namespace tavrel::core::interchange
