#include "core/interchange/unfinished_import.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>

#include "core/common/errors.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/database/file_handle.h"

namespace tavrel::core::interchange {
namespace {

constexpr std::string_view kFirstLine = "Tavrel people import\n";
// Far more than a record with the longest file name takes.
constexpr std::size_t kMostBytes = 64 * 1024;

void FlushFolder(const std::filesystem::path& folder) {
    const storage::FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle) ::fsync(handle.Get());
}

std::string RecordText(const UnfinishedImport& import) {
    // The file's name last: it runs to the end, whatever it holds.
    return fmt::format("{}from {}\nto {}\npeople {}\nfile {}", kFirstLine, import.From.UtcTicks(),
                       import.To.UtcTicks(), import.People, import.File);
}

// A line "word number\n" at `at`; the place after it.
template <class Number>
bool ReadNumber(std::string_view text, std::size_t& at, std::string_view word, Number& number) {
    const std::string_view rest = text.substr(at);
    if (!rest.starts_with(word) || rest.size() <= word.size() || rest[word.size()] != ' ') return false;
    const char* from = rest.data() + word.size() + 1;
    const char* end = rest.data() + rest.size();
    const auto [ptr, ec] = std::from_chars(from, end, number);
    if (ec != std::errc() || ptr == end || *ptr != '\n') return false;
    at += static_cast<std::size_t>(ptr - rest.data()) + 1;
    return true;
}

std::optional<UnfinishedImport> ReadRecord(std::string_view text) {
    if (!text.starts_with(kFirstLine)) return std::nullopt;
    std::size_t at = kFirstLine.size();
    std::int64_t from = 0, to = 0;
    UnfinishedImport import;
    if (!ReadNumber(text, at, "from", from) || !ReadNumber(text, at, "to", to) ||
        !ReadNumber(text, at, "people", import.People) || !text.substr(at).starts_with("file "))
        return std::nullopt;
    if (from < 0 || to < from || to > kMaxTicks) return std::nullopt;
    import.From = Instant::FromUtcTicks(from);
    import.To = Instant::FromUtcTicks(to);
    import.File = std::string(text.substr(at + 5));
    return import;
}

}  // namespace

std::filesystem::path UnfinishedImportPath(const std::filesystem::path& database) {
    std::filesystem::path record = database;
    record += "-import";
    return record;
}

ImportUnderWay::ImportUnderWay(const std::filesystem::path& database, const UnfinishedImport& import)
    : database_(database) {
    storage::ReplaceKeptFile(UnfinishedImportPath(database_), RecordText(import));
}

ImportUnderWay::~ImportUnderWay() { ForgetUnfinishedImport(database_); }

std::optional<UnfinishedImport> FindUnfinishedImport(const std::filesystem::path& database) {
    const storage::FileHandle handle(
        ::open(UnfinishedImportPath(database).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!handle) return std::nullopt;
    const int fd = handle.Get();
    std::string text;
    if (storage::OnlyTheUserMayChangeOpened(fd, false)) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMostBytes) break;
        }
    }
    if (text.size() > kMostBytes) return std::nullopt;
    return ReadRecord(text);
}

void ForgetUnfinishedImport(const std::filesystem::path& database) {
    const std::filesystem::path record = UnfinishedImportPath(database);
    if (::unlink(record.c_str()) == 0) FlushFolder(record.parent_path().empty() ? "." : record.parent_path());
}

std::size_t StoredOf(const UnfinishedImport& import, storage::IPeopleStore& people, std::stop_token stop) {
    std::size_t stored = 0;
    for (const entities::Person& p : people.GetAllPeople(stop)) {
        const std::int64_t at = p.UpdatedAt.UtcTicks();
        if (at >= import.From.UtcTicks() && at <= import.To.UtcTicks()) ++stored;
    }
    return stored;
}

std::string UnfinishedImportText(const UnfinishedImport& import, std::size_t stored) {
    const std::string of = fmt::format("\u201C{}\u201D", import.File);
    if (stored == 0)
        return fmt::format(
            "The import of people from {} did not finish when Tavrel last ran, and none of its {} people was "
            "stored. Import the file again to add them.",
            of, import.People);
    return fmt::format(
        "The import of people from {} did not finish when Tavrel last ran: {} of its {} people are stored, "
        "each whole. Import the file again to add the rest; the people stored are updated, not added twice.",
        of, stored, import.People);
}

}  // namespace tavrel::core::interchange
