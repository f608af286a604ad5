/*
 * Checks the texts a user gets when the desktop's keyring does not yield the database key.
 * KeyStoreFailureText takes the store's own error and picks its advice from that; MissingKeyText
 * takes the database path, for a store that answered without a key. Both texts must open with the
 * provider's lead, which is read from its constant, so a reworded lead needs no change here.
 */
#include "core/storage/keys/keyring_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/storage/repository_provider.h"

namespace tavrel::core::storage {
namespace {

const std::string kLead(FieldServiceRepositoryProvider::kOpenFailureLead);

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Each key store failure leads with what the user can do about it and keeps the store's own words.
TEST(KeyringTexts, AKeyStoreFailureSaysWhatToDoAndKeepsItsDetail) {
    struct Case {
        const char* detail;
        const char* leads;  // right after the lead
        const char* advises;
    };
    // Two different wordings of a missing service must lead to the same advice, while "Access
    // denied" comes from a service that did answer and so gets the advice to unlock.
    const Case cases[] = {
        {"Secure storage is unavailable (read): The name org.freedesktop.secrets was not provided by any "
         ".service "
         "files",
         "no keyring service is running on this desktop",
         "Start the desktop's keyring service, or install one"},
        {"Secure storage is unavailable (store): GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The "
         "name "
         "is not activatable",
         "no keyring service is running on this desktop",
         "Start the desktop's keyring service, or install one"},
        {"Secure storage is unavailable (read): Access denied", "its key is kept in the desktop's keyring",
         "Unlock the keyring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        const std::string text = KeyStoreFailureText(c.detail);
        // rfind with position 0 can match only at the start, so this is a "starts with" check.
        EXPECT_EQ(text.rfind(kLead + c.leads, 0), 0u) << text;
        EXPECT_TRUE(Has(text, c.advises)) << text;
        EXPECT_TRUE(Has(text, c.detail)) << text;
        EXPECT_TRUE(Has(text, "Nothing was changed.")) << text;
    }
    const std::string noService = KeyStoreFailureText(cases[0].detail);
    // A missing detail would give npos and pass here; the loop above has already ruled that out.
    EXPECT_LT(noService.find("Nothing was changed."), noService.find(cases[0].detail))
        << "the raw text comes last";
}

// A locked keyring whose prompt was cancelled answers "no key": that is said, not a lost key.
TEST(KeyringTexts, NoKeyForAnExistingDatabaseSaysLockedOrCancelledAndThatRepeatingAsksAgain) {
    const std::string text = MissingKeyText("/home/a/tavrel.db");
    EXPECT_EQ(
        text.rfind(kLead + "the desktop's keyring gave no key for it: the keyring is locked, or its unlock "
                           "prompt was cancelled.",
                   0),
        0u)
        << text;
    EXPECT_TRUE(Has(text, "Repeat what you did and the keyring asks again")) << text;
    EXPECT_TRUE(Has(text, "/home/a/tavrel.db")) << text;
    // The key may still be in the locked keyring, so the text must not send the user off to
    // restore anything.
    EXPECT_FALSE(Has(text, "backup")) << text;
    EXPECT_FALSE(Has(text, "lost")) << text;
}

}  // namespace
}  // namespace tavrel::core::storage
