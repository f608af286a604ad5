#pragma once
// The crash log: one plain UTF-8 file (mode 0600) on the Desktop, else in the app data folder, to which each
// failure that nothing else handled is appended as one entry in one write. Logging never throws. Nothing is
// written into a folder that another user could change, nor through a link.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::app {

class CrashLog {
public:
    static constexpr std::string_view kFileName = "Tavrel-crash.log";
    static constexpr std::string_view kProcessLabel = "Unhandled failure";
    static constexpr std::string_view kBackgroundLabel = "Background failure";
    static constexpr std::string_view kEventLabel = "Failure in an event handler";

    // The folder of the log: the Desktop when it exists, else the app data folder.
    static std::filesystem::path Folder();
    // Appends one entry; nothing when the failure is null. Every failure of its own is dropped.
    static void TryLogCrash(std::exception_ptr failure, std::string_view source) noexcept;
    // As above, into the given folder.
    static void TryLogCrashTo(const std::filesystem::path& folder, std::exception_ptr failure,
                              std::string_view source) noexcept;

    // The failure as text: its type, its message and those of the failures nested in it.
    static std::string Describe(std::exception_ptr failure);

    // Installs the process-wide hook (std::terminate): logs the current exception, then ends as before.
    static void InstallProcessHook();
};

}  // namespace tavrel::app
