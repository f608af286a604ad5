#pragma once
// Set by the test main when a private keyring answers on the session bus, with the password it was unlocked
// with.
#include <string>

namespace tavrel::test {
extern bool gKeyringSession;
extern std::string gKeyringPassword;

// Locks the keyring's default collection, as a desktop does when the screen locks; Unlock opens it again.
bool LockKeyring();
bool UnlockKeyring();
}  // namespace tavrel::test
