#pragma once
// What an open that the key store could not serve says, in full (failure_texts.h says it briefly beside the
// window's notice).
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::core::storage {

// The key store itself failed, with its own text as the detail. No keyring service on the session bus leads
// with that plainly; any other failure asks to unlock the keyring or start its service.
std::string KeyStoreFailureText(std::string_view detail);

// The keyring answered that it holds no key while the database exists: a locked keyring whose unlock prompt
// was cancelled answers so, and the next request brings the prompt back.
std::string MissingKeyText(const std::filesystem::path& database);

}  // namespace tavrel::core::storage
