/*
 * Reads a process's stat line from /proc and picks single numbers out of it by counting spaces
 * after the process name.
 */
#include "core/storage/database/process_stat.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "core/storage/database/file_handle.h"

namespace tavrel::core::storage {

std::string ReadProcessStat(long pid) {
    const std::string path = fmt::format("/proc/{}/stat", pid);
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    char buffer[1024];
    ssize_t n = -1;
    // A read broken off by a signal is tried again; a failed open leaves n at -1, which gives the
    // empty string.
    while (file && (n = ::read(file.Get(), buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::uint64_t> StatField(std::string_view stat, int field) {
    // The last bracket ends the name even if the name holds one: in "7 (a) b) S 1", field 4 is 1,
    // while field 3 starts with no digit and gives nothing.
    const std::size_t name = stat.rfind(')');
    if (field < 3 || name == std::string_view::npos) return std::nullopt;
    // From the space before the 3rd field on to the space before the one asked for.
    std::size_t at = name + 1;
    for (int f = 3; f < field && at != std::string_view::npos; ++f) at = stat.find(' ', at + 1);
    if (at == std::string_view::npos || at + 1 >= stat.size() || stat[at] != ' ') return std::nullopt;
    std::uint64_t value = 0;
    std::size_t i = at + 1;
    for (; i < stat.size() && stat[i] >= '0' && stat[i] <= '9'; ++i) value = value * 10 + (stat[i] - '0');
    if (i == at + 1) return std::nullopt;
    return value;
}

}  // namespace tavrel::core::storage
