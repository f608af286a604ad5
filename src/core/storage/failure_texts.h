#pragma once
// What the user is told of a failure. A database failure of a kind the user can act on says what happened and
// what to do, and keeps its own text as the detail; the key store's open failure, which the window's notice
// shows whole, is pointed to briefly elsewhere; any other failure is told in its own words.
#include <exception>
#include <string>
#include <string_view>

#include "core/common/errors.h"

namespace tavrel::core::storage {

// What happened and what to do, for a kind that has a sentence of its own; empty for the others.
std::string_view FailureSentence(DatabaseFailure kind);

// For a status line, an error label or a message box.
std::string FailureText(const std::exception& failure);
// The same; a fixed text for a failure that is no std::exception.
std::string FailureText(const std::exception_ptr& failure);

// For a message box that stands alone: as FailureText, but the key store's failure in full.
std::string WholeFailureText(const std::exception_ptr& failure);

// For the window's notice below its title, which says that the database could not be opened: the key store's
// failure in full without that lead, any other failure as FailureText says it.
std::string OpenNoticeText(const std::exception_ptr& failure);

}  // namespace tavrel::core::storage
