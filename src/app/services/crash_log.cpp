/*
 * Turns a failure into a text entry and appends it to the log, dropping errors met on the way. The
 * text follows the chain of nested exceptions from the outermost inwards. Caught failures and the
 * terminate handler share this path; the handler then passes control to the one it replaced.
 */
#include "app/services/crash_log.h"

#include <cxxabi.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

#include "core/storage/database/owned_files.h"

namespace tavrel::app {

namespace {

constexpr std::string_view kSeparator = "\n";

// Given no buffer, __cxa_demangle allocates one with malloc, hence the free deleter. When it
// fails, the mangled name is used.
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Rethrowing is the way to reach the object behind an exception_ptr. A failure A holding a nested
// B gives "A: message", then an indented line "caused by B: message".
void DescribeInto(std::string& out, std::exception_ptr failure, int depth) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        out += fmt::format("{}{}: {}", depth ? "\n  caused by " : "", Demangle(typeid(e).name()), e.what());
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            // Bounds the recursion: depths 0 to 16 are described, so at most 17 failures of a
            // chain appear.
            if (depth < 16) DescribeInto(out, std::current_exception(), depth + 1);
        }
    } catch (...) {
        // A thrown value outside std::exception has no what(), so its type alone is given.
        const std::type_info* t = abi::__cxa_current_exception_type();
        out += fmt::format("{}{}", depth ? "\n  caused by " : "", t ? Demangle(t->name()) : std::string("unknown"));
    }
}

std::terminate_handler previousTerminate = nullptr;

void OnTerminate() {
    // Terminate can also be reached with no exception in flight; then no entry is written.
    if (auto current = std::current_exception()) CrashLog::TryLogCrash(current, CrashLog::kProcessLabel);
    if (previousTerminate) previousTerminate();
    // A terminate handler must not return, so this covers a missing previous handler or one that
    // returns.
    std::abort();
}

}  // namespace

std::string CrashLog::Describe(std::exception_ptr failure) {
    std::string out;
    if (failure) DescribeInto(out, failure, 0);
    return out;
}

std::filesystem::path CrashLog::Folder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    std::error_code ec;
    if (!desktop.isEmpty() && std::filesystem::is_directory(desktop.toStdString(), ec)) return desktop.toStdString();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

void CrashLog::TryLogCrash(std::exception_ptr failure, std::string_view source) noexcept {
    if (!failure) return;
    try {
        TryLogCrashTo(Folder(), failure, source);
    } catch (...) {
    }
}

void CrashLog::TryLogCrashTo(const std::filesystem::path& folder, std::exception_ptr failure,
                             std::string_view source) noexcept {
    if (!failure) return;
    try {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::string entry = fmt::format("[{:%Y-%m-%d %H:%M:%S}] {}{}{}{}{}", local, source, kSeparator,
                                        Describe(failure), kSeparator, kSeparator);
        // Only into a folder no other user can change, never through a link: else the entry could be
        // appended to a file of the user's that a planted link names.
        (void)core::storage::AppendToUsersFile(folder, kFileName, entry);
    } catch (...) {
    }
}

// Call it once: a second call would save OnTerminate as its own predecessor.
void CrashLog::InstallProcessHook() { previousTerminate = std::set_terminate(OnTerminate); }

}  // namespace tavrel::app
