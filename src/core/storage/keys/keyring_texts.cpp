/*
 * Builds the texts a user reads when the database's key cannot be had, when the database file was
 * gone, or when a restore was left half done. Each key failure has one reason function that serves
 * two callers: one puts the lead before it and returns plain text, the other wraps it in a
 * DatabaseError holding both the full message and the bare reason. The last two texts stand alone,
 * without the lead.
 */
#include "core/storage/keys/keyring_texts.h"

#include <utility>

namespace tavrel::core::storage {

namespace {

constexpr std::string_view kLead = kKeyStoreFailureLead;
// Begins with a space because it is appended directly after a finished sentence.
constexpr std::string_view kNothingChanged = " Nothing was changed.";

// The session bus's answers when nothing provides the Secret Service's name (dbus-daemon, dbus-broker).
constexpr std::string_view kNoServiceAnswers[] = {"was not provided by any .service files",
                                                  "org.freedesktop.DBus.Error.ServiceUnknown",
                                                  "The name is not activatable"};

// Searches for a fragment, as the detail may wrap the bus's answer in other words: "The name
// org.freedesktop.secrets was not provided by any .service files" matches the first entry. An
// answer worded differently gets the general advice to unlock the keyring.
bool NoKeyringService(std::string_view detail) {
    for (std::string_view answer : kNoServiceAnswers)
        if (detail.find(answer) != std::string_view::npos) return true;
    return false;
}

// What follows the lead of a key store's failure.
std::string KeyStoreFailureReason(std::string_view detail) {
    std::string text;
    if (NoKeyringService(detail)) {
        text +=
            "no keyring service is running on this desktop, and the database's key is kept in the keyring. "
            "Start the desktop's keyring service, or install one (such as GNOME Keyring), then repeat "
            "what you did.";
        text += kNothingChanged;
        text += " Details: ";
        text += detail;
        return text;
    }
    text += "its key is kept in the desktop's keyring, and the keyring could not be used (";
    text += detail;
    text +=
        "). Unlock the keyring (or start the desktop's keyring service), then show the page again or repeat "
        "what you did.";
    text += kNothingChanged;
    return text;
}

std::string MissingKeyReason(const std::filesystem::path& database) {
    // Starts in lower case because it continues the lead's sentence: "The database could not be
    // opened: the desktop's keyring gave no key for it". A reason shown without the lead starts
    // that way too.
    return "the desktop's keyring gave no key for it: the keyring is locked, or its unlock prompt was "
           "cancelled. Repeat what you did and the keyring asks again; unlock it then." +
           std::string(kNothingChanged) +
           " (Only if the keyring is unlocked and still gives no key is the key for the database at " +
           database.string() + " missing from it.)";
}

DatabaseError KeyUnavailable(std::string reason) {
    // The full message is built in a statement of its own, before reason is moved away. Inside the
    // call below, the order of the arguments' evaluation is not fixed, and the message could be
    // made from an emptied string.
    std::string message = std::string(kLead) + reason;
    return DatabaseError(message, 0, DatabaseFailure::KeyUnavailable, std::move(reason));
}

}  // namespace

std::string KeyStoreFailureText(std::string_view detail) {
    return std::string(kLead) + KeyStoreFailureReason(detail);
}

DatabaseError KeyStoreFailure(std::string_view detail) {
    return KeyUnavailable(KeyStoreFailureReason(detail));
}

std::string MissingKeyText(const std::filesystem::path& database) {
    return std::string(kLead) + MissingKeyReason(database);
}

DatabaseError MissingKey(const std::filesystem::path& database) {
    return KeyUnavailable(MissingKeyReason(database));
}

std::string MissingDatabaseMadeAnewText(const std::filesystem::path& database) {
    return "No database was found at " + database.string() +
           ", although the keyring holds the key of one made there: it may have been moved or deleted, its "
           "folder renamed, or its disk not mounted. A new, empty database was made there. To have your data "
           "back, restore a backup on the Backup page; or close Tavrel, put the database file back at that "
           "place in the new one's stead (or mount its disk), and start Tavrel again.";
}

std::string UnfinishedReplacementText(const std::filesystem::path& database, std::string_view detail) {
    // Without the open's lead: the window's notice has that as its title, and a page shows it in a line.
    // Files were left, so it never says that nothing was changed.
    std::string text =
        "A restore did not finish, and its files were left in the data folder " +
        database.parent_path().string() +
        " (names ending in .restore-aside or .restore-state). Do not delete or move them: the "
        "previous database is put back from them before anything else is opened. Make sure that "
        "this folder can be written to and its disk has free space, then show the page again or "
        "restart Tavrel.";
    // Without a detail the whole "Details:" part is dropped, so the text never ends on a bare
    // label.
    if (!detail.empty()) {
        text += " Details: ";
        text += detail;
    }
    return text;
}

}  // namespace tavrel::core::storage
