/*
 * Keeps a small text record beside the database for the length of a people import and reads back
 * one that was left behind. UnfinishedImportOf condenses the plan; ImportUnderWay writes the
 * record and holds it until its destructor removes it. At a later start FindUnfinishedImport takes
 * only a record it can lock, StoredOf compares it with the store, UnfinishedImportText words the
 * result and ForgetUnfinishedImport removes the file. RecordText and ReadRecord are the two ends
 * of one format and must change together.
 */
#include "core/interchange/unfinished_import.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::core::interchange {
namespace {

constexpr std::string_view kFirstLine = "Tavrel people import\n";
constexpr std::string_view kSaveWord = "save ";
// A save's line: the word, the person's 36 characters, a space, the stamp's at most 19 digits, the line's end.
constexpr std::size_t kMostSaveBytes = kSaveWord.size() + 36 + 1 + 19 + 1;
// Far more than a record of the most lines with the longest file name takes.
constexpr std::size_t kMostBytes = 64 * 1024 + PeopleImport::kMaxLines * kMostSaveBytes;

// Writes lines such as "from 100", "to 120" and "people 2", then the save lines, in the fixed
// order ReadRecord expects.
std::string RecordText(const UnfinishedImport& import) {
    std::string text = fmt::format("{}from {}\nto {}\npeople {}\n", kFirstLine, import.From.UtcTicks(),
                                   import.To.UtcTicks(), import.People);
    text.reserve(text.size() + import.Saves.size() * kMostSaveBytes + 5 + import.File.size());
    for (const ImportedSave& save : import.Saves)
        fmt::format_to(std::back_inserter(text), "{}{} {}\n", kSaveWord, save.Person.ToString(), save.At.UtcTicks());
    // The file's name last: it runs to the end, whatever it holds.
    return text + "file " + import.File;
}

// A number ending a line at `from`; the place after the line.
template <class Number>
bool ReadNumberLine(std::string_view text, std::size_t& at, Number& number) {
    // from_chars takes neither leading spaces nor a plus sign and reports overflow. A number that
    // runs to the end of the text is refused too, since a record cut off there could have lost
    // digits; at moves only on success.
    const char* from = text.data() + at;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(from, end, number);
    if (ec != std::errc() || ptr == from || ptr == end || *ptr != '\n') return false;
    at = static_cast<std::size_t>(ptr - text.data()) + 1;
    return true;
}

// A line "word number\n" at `at`; the place after it.
template <class Number>
bool ReadNumber(std::string_view text, std::size_t& at, std::string_view word, Number& number) {
    const std::string_view rest = text.substr(at);
    if (!rest.starts_with(word) || rest.size() <= word.size() || rest[word.size()] != ' ') return false;
    std::size_t after = at + word.size() + 1;
    if (!ReadNumberLine(text, after, number)) return false;
    at = after;
    return true;
}

std::optional<UnfinishedImport> ReadRecord(std::string_view text) {
    if (!text.starts_with(kFirstLine)) return std::nullopt;
    std::size_t at = kFirstLine.size();
    std::int64_t from = 0, to = 0;
    UnfinishedImport import;
    if (!ReadNumber(text, at, "from", from) || !ReadNumber(text, at, "to", to) ||
        !ReadNumber(text, at, "people", import.People))
        return std::nullopt;
    if (from < 0 || to < from || to > kMaxTicks) return std::nullopt;
    while (text.substr(at).starts_with(kSaveWord)) {
        at += kSaveWord.size();
        // Near the end of the text substr gives fewer than 36 characters and at can pass the end,
        // so the size test has to come before text[at].
        const auto person = Guid::TryParseExact(text.substr(at, 36));
        std::int64_t stamp = 0;
        at += 36;
        if (!person || at >= text.size() || text[at] != ' ') return std::nullopt;
        ++at;
        if (!ReadNumberLine(text, at, stamp) || stamp < 0 || stamp > kMaxTicks) return std::nullopt;
        import.Saves.push_back({*person, Instant::FromUtcTicks(stamp)});
    }
    // The rest of the text is the file name, line breaks included, so no field can follow it.
    if (!text.substr(at).starts_with("file ")) return std::nullopt;
    import.From = Instant::FromUtcTicks(from);
    import.To = Instant::FromUtcTicks(to);
    import.File = std::string(text.substr(at + 5));
    return import;
}

}  // namespace

UnfinishedImport UnfinishedImportOf(std::string file, const PeopleImport::Plan& plan) {
    const auto [from, to] = plan.Stamps();
    UnfinishedImport import{std::move(file), from, to, plan.People()};
    import.Saves.reserve(import.People);
    // Steps marked Later are left out, so each person stands once, with the stamp of its last
    // save.
    for (const PeopleImportStep& step : plan.Steps)
        if (!step.Later) import.Saves.push_back({step.PersonId, step.At});
    return import;
}

// Extends the file name instead of adding a folder level: people.db gives people.db-import in the
// same folder.
std::filesystem::path UnfinishedImportPath(const std::filesystem::path& database) {
    std::filesystem::path record = database;
    record += "-import";
    return record;
}

ImportUnderWay::ImportUnderWay(const std::filesystem::path& database, const UnfinishedImport& import)
    : record_(UnfinishedImportPath(database)),
      held_(storage::ReplaceAndHoldKeptFile(record_, RecordText(import))) {}

// Members are destroyed after this body, so held_ is still open while the file is removed. A
// killed process never gets here, which leaves the record to be found.
ImportUnderWay::~ImportUnderWay() { storage::RemoveHeldFile(record_, held_); }

std::optional<FoundImport> FindUnfinishedImport(const std::filesystem::path& database) {
    // O_NOFOLLOW refuses a symbolic link in the record's place, and O_NONBLOCK keeps the open from
    // waiting on a named pipe.
    storage::FileHandle handle(
        ::open(UnfinishedImportPath(database).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!handle) return std::nullopt;
    // The lock, the ownership check and the read all use this descriptor, so they concern one file
    // even if the name passes to another. With LOCK_NB a record locked by a running import gives
    // none at once instead of a wait.
    const int fd = handle.Get();
    // An import under way holds its record locked.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 || !storage::OnlyTheUserMayChangeOpened(fd, false))
        return std::nullopt;
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Tested after each chunk, so text passes the limit by at most one buffer, however large
        // the file.
        if (text.size() > kMostBytes) return std::nullopt;
    }
    auto import = ReadRecord(text);
    if (!import) return std::nullopt;
    return FoundImport{std::move(*import), std::move(handle)};
}

void ForgetUnfinishedImport(const std::filesystem::path& database, const FoundImport& found) {
    storage::RemoveHeldFile(UnfinishedImportPath(database), found.Record);
}

std::size_t StoredOf(const UnfinishedImport& import, storage::IPeopleStore& people, std::stop_token stop) {
    std::size_t stored = 0;
    // Without saves only the time span is left to go by, both ends included. Other people stamped
    // within it count too, hence the cap: 7 matches for an import of 5 give 5.
    if (import.Saves.empty()) {
        for (const entities::Person& p : people.GetAllPeople(stop)) {
            const std::int64_t at = p.UpdatedAt.UtcTicks();
            if (at >= import.From.UtcTicks() && at <= import.To.UtcTicks()) ++stored;
        }
        return std::min(stored, import.People);
    }
    // A person the store holds with the stamp of the import's last save of it was stored whole.
    std::unordered_map<Guid, std::int64_t> stamps;
    for (const ImportedSave& save : import.Saves) stamps.emplace(save.Person, save.At.UtcTicks());
    for (const entities::Person& p : people.GetAllPeople(stop)) {
        // The stamp must match exactly: a person whose last save is stamped 120 but who is stored
        // with 110 is not counted.
        const auto it = stamps.find(p.Id);
        if (it != stamps.end() && it->second == p.UpdatedAt.UtcTicks()) ++stored;
    }
    return stored;
}

std::string UnfinishedImportText(const UnfinishedImport& import, std::size_t stored) {
    const std::string of = fmt::format("\u201C{}\u201D", import.File);
    // Comes before the zero test, so an import of 0 people with 0 stored reads as complete; 3 of 5
    // falls through to the last text.
    if (stored >= import.People)
        return fmt::format(
            "The import of people from {} was cut short when Tavrel last ran, but only after all its {} people "
            "were stored, each whole: nothing of it is missing.",
            of, import.People);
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
