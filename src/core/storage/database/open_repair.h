#pragma once
// Runs an opening step that can be repaired: open; when that fails, the first repair and a second open; when
// that fails too, the second repair and a third open. The token is tested only after a failed attempt (a
// failure while it is triggered propagates at once, without repair) and after each repair. A repair's
// failure, and the third attempt's, propagate unchanged; earlier failures are dropped.
#include <functional>
#include <stop_token>
#include <utility>

#include "core/common/errors.h"

namespace tavrel::core::storage {

namespace SqliteOpenRepair {
template <class T>
T Run(const std::function<T()>& open, const std::function<void()>& firstRepair,
      const std::function<void()>& secondRepair, std::stop_token stop = {}) {
    if (!open) throw ArgumentError("The argument open is absent.");
    if (!firstRepair) throw ArgumentError("The argument firstRepair is absent.");
    if (!secondRepair) throw ArgumentError("The argument secondRepair is absent.");
    for (const std::function<void()>* repair : {&firstRepair, &secondRepair}) {
        try {
            return open();
        } catch (...) {
            if (stop.stop_requested()) throw;
        }
        (*repair)();
        if (stop.stop_requested()) throw OperationCanceledError();
    }
    return open();
}
}  // namespace SqliteOpenRepair

}  // namespace tavrel::core::storage
