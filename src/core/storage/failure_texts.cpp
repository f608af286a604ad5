/*
 * Turns a failure into the text shown to the user, choosing by the kind that a DatabaseError
 * carries. FailureText is the common path: it looks up a fixed sentence for the kind and appends
 * the error's own message as detail, or uses that message alone when there is no sentence.
 * WholeFailureText and OpenNoticeText handle the unavailable key differently and hand other
 * failures on to FailureText. The overloads that take an exception_ptr rethrow it to recover its
 * type, and a null pointer ends in the fixed text for unknown failures.
 */
#include "core/storage/failure_texts.h"

namespace tavrel::core::storage {

namespace {

constexpr std::string_view kUnknown = "An unknown failure occurred.";
constexpr std::string_view kBriefKeyFailure =
    "the database could not be opened (the notice at the top says why).";

// Null for any exception that is not a DatabaseError, which callers take to mean that its own
// message is all there is to say.
const DatabaseError* AsDatabaseError(const std::exception& failure) {
    return dynamic_cast<const DatabaseError*>(&failure);
}

// The engine's texts end without a full stop ("database or disk is full").
std::string Details(std::string_view text) {
    std::string out = "Details: ";
    out += text;
    // The empty check must come first, as back() on an empty view is undefined. "database or disk
    // is full" gains a full stop, while a text that already ends in a full stop, an exclamation
    // mark or a question mark is left alone.
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') out += '.';
    return out;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run and callers need not
// copy them.
std::string_view FailureSentence(DatabaseFailure kind) {
    switch (kind) {
        case DatabaseFailure::Full:
            return "The disk that holds the data folder is full. Free some space and try again.";
        case DatabaseFailure::FileTooLarge:
            return "The database file has grown to the largest size that this system allows a file. "
                   "Have that limit raised (whoever looks after this computer can), then try again.";
        case DatabaseFailure::ReadOnly:
            return "The data folder cannot be changed: its disk is read-only, or your user may not write "
                   "to the folder or its files. Make them writable for your user, then try again.";
        case DatabaseFailure::Io:
            return "The disk that holds the data folder could not be read or written. Check that the disk "
                   "is connected and works, then try again.";
        case DatabaseFailure::Locked:
            return "Another program is using the database and keeps it locked. Close that program, or "
                   "wait until it is done, then try again.";
        case DatabaseFailure::Conflict:
            return "Tavrel was using the same part of the database for something else at that moment. Try "
                   "again; if it happens again, restart Tavrel.";
        case DatabaseFailure::NotADatabase:
            return "The database file cannot be read: it is damaged, or it is not encrypted with the key "
                   "in this desktop's keyring. The file is left as it is; copy the data folder somewhere "
                   "safe before you restore a backup over it.";
        case DatabaseFailure::Moved:
            return "The database file was moved or deleted while Tavrel had it open, so nothing more can be "
                   "saved to it. If you moved it, put it back in the data folder; then restart Tavrel.";
        case DatabaseFailure::OutOfMemory:
            return "This computer ran out of memory. Close some programs or windows, then try again.";
        case DatabaseFailure::TooManyFiles:
            return "Too many files are open, in Tavrel or on this computer, for the database's files to be "
                   "opened. Close some programs, or restart Tavrel, then try again.";
        case DatabaseFailure::InUse:
            return "Tavrel is already running with this data folder, in another window. Use that window, or "
                   "close it and try again.";
        // Listed by name instead of under a default, so that a compiler that checks enum switches
        // can point out a kind added later.
        case DatabaseFailure::Other:
        case DatabaseFailure::KeyUnavailable:
        case DatabaseFailure::NotPutBack:
        case DatabaseFailure::NotYours:  // its text names the folder or file and says what to do
        case DatabaseFailure::NotConfirmed:
            break;
    }
    return {};
}

std::string FailureText(const std::exception& failure) {
    const DatabaseError* error = AsDatabaseError(failure);
    if (!error) return failure.what();
    if (error->Kind == DatabaseFailure::KeyUnavailable) return std::string(kBriefKeyFailure);
    if (error->Kind == DatabaseFailure::NotPutBack) {
        // Why the restore failed comes first; the state of the previous database follows.
        const auto* nested = dynamic_cast<const std::nested_exception*>(&failure);
        // Without a captured cause there is only the error's own message to give.
        if (!nested || !nested->nested_ptr()) return failure.what();
        // The cause goes through the same rules, so it gets its own sentence and details. A
        // restore that failed on a full disk reads as the full-disk sentence, its details, then
        // this error's message.
        return FailureText(nested->nested_ptr()) + " " + failure.what();
    }
    const std::string_view sentence = FailureSentence(error->Kind);
    if (sentence.empty()) return failure.what();
    return std::string(sentence) + " " + Details(failure.what());
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the only standard way to reach the object behind the pointer. A null
        // pointer must be skipped, since rethrowing it is undefined.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return FailureText(e);
    } catch (...) {
    }
    return std::string(kUnknown);
}

std::string WholeFailureText(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        if (e.Kind == DatabaseFailure::KeyUnavailable) return e.what();
    } catch (...) {
    }
    // Every other case arrives here, a null pointer included, and is rethrown once more inside
    // FailureText.
    return FailureText(failure);
}

std::string OpenNoticeText(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        if (e.Kind != DatabaseFailure::KeyUnavailable) return FailureText(e);
        // The notice's title says what its lead says.
        std::string text = e.Reason.empty() ? std::string(e.what()) : e.Reason;
        // Only the plain letters a to z are raised, by arithmetic that does not depend on the
        // locale: 't' becomes 'T', while a capital, a digit or a byte of a multi-byte character
        // stays as it is.
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
            text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    } catch (...) {
    }
    return FailureText(failure);
}

}  // namespace tavrel::core::storage
