#pragma once
// A record beside the database that an import of people is saving: written and flushed before its first save,
// removed once the import has ended, however it ended. One left behind by a kill or a power cut tells the
// next start that the import did not finish, and how many of its people the store holds.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/common/date_time.h"
#include "core/storage/stores/people_store.h"

namespace tavrel::core::interchange {

struct UnfinishedImport {
    std::string File;        // the name of the file imported
    Instant From, To;        // the first and the last instant the import stamps its people with
    std::size_t People = 0;  // the people it saves
    friend bool operator==(const UnfinishedImport&, const UnfinishedImport&) = default;
};

// The record's place beside the database.
std::filesystem::path UnfinishedImportPath(const std::filesystem::path& database);

// Holds the record while it lives: written (0600, flushed, the folder too) when made, removed and the folder
// flushed when it ends. A DatabaseError of the system error's kind when the record cannot be written: the
// import does not begin.
class ImportUnderWay {
public:
    ImportUnderWay(const std::filesystem::path& database, const UnfinishedImport& import);
    ~ImportUnderWay();
    ImportUnderWay(const ImportUnderWay&) = delete;
    ImportUnderWay& operator=(const ImportUnderWay&) = delete;

private:
    std::filesystem::path database_;
};

// The record an import left behind, when there is one that this user's alone and that reads as one; nothing
// else. It stays until ForgetUnfinishedImport.
std::optional<UnfinishedImport> FindUnfinishedImport(const std::filesystem::path& database);
// Removes the record, once its import has been told.
void ForgetUnfinishedImport(const std::filesystem::path& database);

// How many people of the import the store holds: those it stamped with the import's instants.
std::size_t StoredOf(const UnfinishedImport& import, storage::IPeopleStore& people,
                     std::stop_token stop = {});

// What the user is told at the start after an import that did not finish.
std::string UnfinishedImportText(const UnfinishedImport& import, std::size_t stored);

}  // namespace tavrel::core::interchange
