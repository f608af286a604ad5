#pragma once
// What an open that the key store could not serve says, in full (failure_texts.h says it briefly beside the
// window's notice).
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/errors.h"

namespace tavrel::core::storage {

// How every text of a failed key store begins.
inline constexpr std::string_view kKeyStoreFailureLead = "The database could not be opened: ";

// The key store itself failed, with its own text as the detail. No keyring service on the session bus leads
// with that plainly; any other failure asks to unlock the keyring or start its service.
std::string KeyStoreFailureText(std::string_view detail);
// The same as the open's failure: of kind KeyUnavailable, with the text as its message and what follows the
// lead as its Reason.
DatabaseError KeyStoreFailure(std::string_view detail);

// The keyring answered that it holds no key while the database exists: a locked keyring whose unlock prompt
// was cancelled answers so, and the next request brings the prompt back.
std::string MissingKeyText(const std::filesystem::path& database);
DatabaseError MissingKey(const std::filesystem::path& database);

// The keyring held the key of a database at this place, but no file was there: a new, empty one was made in
// its place. Names the place, the causes a user meets, and the way back to the data.
std::string MissingDatabaseMadeAnewText(const std::filesystem::path& database);

// A restore did not finish and left its files beside the database (a failed put-back, a crash, a state that
// cannot be read): no database opens until they are dealt with. Names the data folder; the failure's own text
// is the detail.
std::string UnfinishedReplacementText(const std::filesystem::path& database, std::string_view detail);

}  // namespace tavrel::core::storage
