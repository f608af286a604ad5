/*
 * Applies both dump restrictions, storing the first result so that the second is still attempted
 * when the first fails.
 */
#include "core/storage/keys/dumpless_process.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace tavrel::core::storage {

bool KeepProcessFromDumps() noexcept {
    const rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && limited;
}

}  // namespace tavrel::core::storage
