#pragma once
// The few failure types of the library; every failure is one of them (or a std::bad_alloc).
#include <stdexcept>
#include <string>
#include <utility>

namespace tavrel {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A caller passed a bad argument.
struct ArgumentError : Error {
    using Error::Error;
};
// What a caller tells apart of unreadable input; Other leaves the message to speak.
enum class FormatFailure {
    Other,
    ReadsTwoWays,       // a file's header splits as well at one list separator as at another
    SeparatorNotTaken,  // a file whose columns are split at a character that is not read (a colon, a space)
    DelimiterNotTaken,  // a file whose text cells are quoted with another mark than the quotation mark
};
// Data that does not have the expected form (a file, a payload, a stored text).
struct FormatError : Error {
    using Error::Error;
    FormatError(const std::string& message, FormatFailure kind) : Error(message), Kind(kind) {}
    FormatFailure Kind = FormatFailure::Other;
};
// An unsupported version or operation.
struct NotSupportedError : Error {
    using Error::Error;
};
// A refused state.
struct InvalidOperationError : Error {
    using Error::Error;
};
// The operation's stop token was triggered.
struct OperationCanceledError : Error {
    OperationCanceledError() : Error("The operation was canceled.") {}
    using Error::Error;
};
// What a database failure means to the user, so that what is shown can say what happened and what to do. The
// database layer sets it from the engine's result and the system's error; Other leaves the message to speak.
enum class DatabaseFailure {
    Other,
    Full,            // no space is left on the disk
    FileTooLarge,    // a file has reached the largest size the system allows
    ReadOnly,        // the disk is read-only, or the user may not change the files
    Io,              // the disk could not be read or written
    Locked,          // another program holds a lock on the database
    Conflict,        // two uses of the database inside this program came in each other's way
    NotADatabase,    // damaged, not a database, or encrypted with another key
    Moved,           // the database file was moved or deleted while it was open
    OutOfMemory,     // the computer's memory ran out
    TooManyFiles,    // no more files could be opened: this program or the system has too many open
    KeyUnavailable,  // the key store could not give the database's key
    NotPutBack,      // a restore did not finish and the previous database's files are still set aside
    InUse,           // another process of this program has the database open
    NotYours,        // the data folder or a file of the database is another user's, or others can change it
    NotConfirmed,    // a file took its new name, but the disk did not confirm it: a power cut could undo it
};

// A failure of the database: reported by the engine (Code is its extended result code), or of the database's
// files or key (Code is 0).
struct DatabaseError : Error {
    DatabaseError(const std::string& message, int code, DatabaseFailure kind = DatabaseFailure::Other,
                  std::string reason = {})
        : Error(message), Code(code), Kind(kind), Reason(std::move(reason)) {}
    int Code;
    DatabaseFailure Kind;
    // For a message that leads with what could not be done ("The database could not be opened: "), what
    // follows that lead, for a place whose title already says it; empty for any other message.
    std::string Reason;
};

}  // namespace tavrel
