#pragma once
// The few failure types of the library; every failure is one of them (or a std::bad_alloc).
#include <stdexcept>
#include <string>

namespace tavrel {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A caller passed a bad argument.
struct ArgumentError : Error {
    using Error::Error;
};
// Data that does not have the expected form (a file, a payload, a stored text).
struct FormatError : Error {
    using Error::Error;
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
// A failure reported by the database engine.
struct DatabaseError : Error {
    DatabaseError(const std::string& message, int code) : Error(message), Code(code) {}
    int Code;
};

}  // namespace tavrel
