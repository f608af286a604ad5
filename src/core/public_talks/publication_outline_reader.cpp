/*
 * Unpacks a publication in two stages and turns the titles in its database into numbered outlines.
 * ReadFromFile opens the outer archive, copies its contents entry to the working folder, opens
 * that copy as a second archive and copies the database out of it, since both the archive and the
 * database are opened by path. The manifest only gives a hint: without a usable name the first
 * entry with the database suffix is taken. The title column then goes through ParseDocumentTitles,
 * which sorts lines into outlines and invalid lines. Failures travel as exceptions to
 * ReadFromFile, which removes the folder before passing them on.
 */
#include "core/public_talks/publication_outline_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/text_scan.h"
#include "core/common/utf16_text.h"
#include "core/meeting_workbook/workbook_pattern.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/folder_entry.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/db/untrusted_table.h"

namespace tavrel::core::public_talks {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestEntry = "manifest.json";
constexpr std::string_view kManifestSection = "publication";
constexpr std::string_view kManifestFileName = "fileName";
constexpr std::string_view kContentsEntry = "contents";
constexpr std::string_view kContentsCopy = "contents.zip";
constexpr std::string_view kDatabaseCopy = "outlines.db";
constexpr std::string_view kDatabaseSuffix = ".db";
constexpr std::string_view kTitleTable = "Document";
constexpr std::string_view kTitleQuery = R"(SELECT "Title" FROM "Document")";

constexpr std::string_view kMissingFile = "The outline file was not found: {}";
constexpr std::string_view kMissingContents = "The outline file holds no contents.";
constexpr std::string_view kMissingDatabase = "The outline file holds no outline database.";
constexpr std::string_view kFailurePrefix = "The outline file could not be read: ";

// The caps are 256 MiB, 128 MiB and 1 MiB, and they apply to inflated bytes, not to the compressed
// size.
constexpr std::uint64_t kContentsCap = 256ull << 20;
constexpr std::uint64_t kDatabaseCap = 128ull << 20;
constexpr std::uint64_t kManifestCap = 1ull << 20;
constexpr zip_int64_t kMaxEntries = 100'000;

const meeting_workbook::WorkbookPattern& TitlePattern() {
    // Group 1 is the number and group 2 the title: "12. Hope" gives "12" and "Hope". White space
    // must follow the number and its optional mark, so "12.Hope" does not match. A sign is let
    // through here, and the range check in ParseDocumentTitles turns "-3 Hope" away.
    static const meeting_workbook::WorkbookPattern pattern(u"^\\s*([-+]?\\d+)[.:)]?\\s+(.*)$");
    return pattern;
}

struct Archive {
    zip_t* handle = nullptr;
    explicit Archive(const fs::path& path) {
        int error = 0;
        handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!handle) {
            // zip_open reports only a code, so a temporary zip_error_t is needed for its text; the
            // text is copied before zip_error_fini frees it.
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            std::string message = zip_error_strerror(&e);
            zip_error_fini(&e);
            throw FormatError(fmt::format("The outline file is not a valid archive: {}", message));
        }
        if (zip_get_num_entries(handle, 0) > kMaxEntries) {
            // The destructor does not run when a constructor throws, so the handle must be
            // released here.
            zip_discard(handle);
            throw FormatError("The outline file holds too many entries.");
        }
    }
    ~Archive() {
        // Closes the archive without writing anything back.
        if (handle) zip_discard(handle);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The entry of exactly that full name.
    std::optional<zip_uint64_t> Find(std::string_view name) const {
        // libzip needs a terminated string, which a string_view does not promise, hence the copy.
        zip_int64_t index = zip_name_locate(handle, std::string(name).c_str(), 0);
        if (index < 0) return std::nullopt;
        return static_cast<zip_uint64_t>(index);
    }
};

struct EntryStream {
    zip_file_t* file = nullptr;
    // The stream reads through the archive's handle, so the Archive must outlive it.
    EntryStream(const Archive& archive, zip_uint64_t index) : file(zip_fopen_index(archive.handle, index, 0)) {
        if (!file) throw FormatError(fmt::format("An entry of the outline file cannot be read: {}",
                                                 zip_strerror(archive.handle)));
    }
    ~EntryStream() {
        if (file) zip_fclose(file);
    }
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // The next bytes, 0 at the end; FormatError for damaged data.
    std::size_t Read(char* buffer, std::size_t size) {
        zip_int64_t n = zip_fread(file, buffer, size);
        if (n < 0) throw FormatError(fmt::format("An entry of the outline file is damaged: {}", zip_file_strerror(file)));
        return static_cast<std::size_t>(n);
    }
};

// Copies the entry's inflated bytes to a new file of the working folder, counting what is inflated.
void CopyEntry(const Archive& archive, zip_uint64_t index, const fs::path& target, std::uint64_t cap,
               std::stop_token stop) {
    EntryStream in(archive, index);
    const storage::FileHandle out = storage::MakeWorkingFile(target);
    if (!out) throw std::system_error(errno, std::generic_category(), "cannot create a working copy");
    std::vector<char> buffer(64 * 1024);
    std::uint64_t total = 0;
    // Read gives 0 only at the end of the entry, which ends the loop; a stop request is noticed
    // once per chunk of at most 64 KiB.
    while (std::size_t n = in.Read(buffer.data(), buffer.size())) {
        if (stop.stop_requested()) throw OperationCanceledError();
        total += n;
        // Tested before the chunk is written, so the copy on disk never grows past the cap,
        // whatever size the archive declares.
        if (total > cap) throw FormatError("An entry of the outline file is too large.");
        for (std::size_t done = 0; done < n;) {
            // write may take only part of the chunk: if 40000 of 65536 bytes are taken, the next
            // round writes the other 25536. An interrupted call has written nothing and is
            // repeated.
            ssize_t w = ::write(out.Get(), buffer.data() + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), "cannot write a working copy");
            }
            done += static_cast<std::size_t>(w);
        }
    }
}

// The database file name the manifest gives; empty when it gives none or cannot be read.
std::string ReadDbFileName(const Archive& archive) {
    try {
        auto index = archive.Find(kManifestEntry);
        if (!index) return {};
        EntryStream in(archive, *index);
        // The one extra byte tells a manifest of exactly 1 MiB, which is accepted, from a longer
        // one. It also keeps the size passed to Read above zero, so a result of 0 means the end
        // and not a full buffer.
        std::vector<char> bytes(kManifestCap + 1);
        std::size_t size = 0;
        while (std::size_t n = in.Read(bytes.data() + size, bytes.size() - size)) {
            size += n;
            if (size > kManifestCap) return {};
        }
        json::Reader reader(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), size));
        if (reader.Peek() != json::Reader::Kind::Object) return {};
        std::string name, found;
        bool have = false;
        reader.BeginObject();
        while (reader.NextMember(name)) {
            // The first file name found wins. Until then a later section of the same name is still
            // searched; other members are skipped to move the reader past their values.
            if (have || name != kManifestSection || reader.Peek() != json::Reader::Kind::Object) {
                reader.Skip();
                continue;
            }
            reader.BeginObject();
            while (reader.NextMember(name)) {
                if (!have && name == kManifestFileName && reader.Peek() == json::Reader::Kind::String) {
                    found = reader.String();
                    have = true;
                } else {
                    reader.Skip();
                }
            }
        }
        reader.End();
        return found;
    } catch (const Error&) {
        // A damaged manifest is not fatal, because ExtractDatabase can search by suffix. An Error
        // raised after the name was found drops that name too.
        return {};
    }
}

fs::path ExtractDatabase(const fs::path& contentsPath, const std::string& dbFileName, const fs::path& directory,
                         std::stop_token stop) {
    Archive contents(contentsPath);
    std::optional<zip_uint64_t> index;
    if (!dbFileName.empty()) index = contents.Find(dbFileName);
    // Reached with no index when the manifest gave no name or the archive has no such entry. The
    // search goes in archive order and stops at the first match.
    if (!index) {
        zip_int64_t count = zip_get_num_entries(contents.handle, 0);
        for (zip_int64_t i = 0; i < count && !index; ++i) {
            const char* name = zip_get_name(contents.handle, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (name && PublicationOutlineReader::HasDatabaseSuffix(name)) index = static_cast<zip_uint64_t>(i);
        }
    }
    if (!index) throw FormatError(std::string(kMissingDatabase));
    // The target has a fixed name, so nothing in the entry's name can affect where the file lands.
    fs::path target = directory / kDatabaseCopy;
    CopyEntry(contents, *index, target, kDatabaseCap, stop);
    return target;
}

// A new folder of our own (mode 0700) in the system's temporary folder.
fs::path MakeWorkingDirectory() {
    fs::path made = storage::MakeWorkingFolder("tavrel-outlines");
    if (made.empty())
        throw InvalidOperationError(
            fmt::format("Cannot create a working folder: {}", std::error_code(errno, std::generic_category()).message()));
    return made;
}

}  // namespace

bool PublicationOutlineReader::HasDatabaseSuffix(std::string_view entryName) {
    // For "data/Main.DB" only "Main.DB" is compared, and its last three characters match the
    // suffix.
    std::size_t slash = entryName.rfind('/');
    std::u16string name = Utf8ToUtf16(slash == std::string_view::npos ? entryName : entryName.substr(slash + 1));
    std::u16string suffix = Utf8ToUtf16(kDatabaseSuffix);
    // Without this test the subtraction below would wrap around for a name shorter than the
    // suffix.
    if (name.size() < suffix.size()) return false;
    return OrdinalEqualsIgnoreCase(std::u16string_view(name).substr(name.size() - suffix.size()), suffix);
}

OutlineImportResult PublicationOutlineReader::ParseDocumentTitles(std::span<const Text> lines) {
    ParsedOutlineList outlines;
    InvalidLineList invalid;
    std::vector<std::u16string_view> groups;
    for (const Text& line : lines) {
        if (IsBlank(line)) continue;
        std::u16string text = Utf8ToUtf16(*line);
        std::int32_t number = 0;
        std::string title;
        // The order matters: groups are read only after a match, and title is set only once the
        // number is valid. "0 Hope", a number too large for 32 bits and "7 " with no title all end
        // up in the invalid list.
        bool read = TitlePattern().Match(text, groups) &&
                    ScanInt32(Utf16ToUtf8(groups[1]), number) == IntegerScan::Ok && number >= 1 &&
                    !(title = Trim(Utf16ToUtf8(groups[2]))).empty();
        if (read)
            outlines.push_back({number, std::move(title)});
        else
            invalid.push_back(Trim(*line));
    }
    return OutlineImportResult::Of(std::move(outlines), std::move(invalid));
}

OutlineImportResult PublicationOutlineReader::ReadFromFile(const fs::path& path, std::stop_token stop) {
    // With an error code the file test does not throw; a path that cannot be examined counts as
    // not found.
    std::error_code ec;
    if (IsBlank(std::string_view(path.string())) || !fs::is_regular_file(path, ec))
        throw ArgumentError(fmt::format(fmt::runtime(kMissingFile), path.string()));
    // Made before the try block, since there is no folder to remove if this fails.
    const fs::path directory = MakeWorkingDirectory();
    try {
        // Declared outside the inner block, which closes the publication archive before the folder
        // holding the copies is removed.
        OutlineImportResult result;
        {
            Archive publication(path);
            std::string dbFileName = ReadDbFileName(publication);
            auto contents = publication.Find(kContentsEntry);
            if (!contents) throw FormatError(std::string(kMissingContents));
            const fs::path contentsPath = directory / kContentsCopy;
            CopyEntry(publication, *contents, contentsPath, kContentsCap, stop);
            const fs::path database = ExtractDatabase(contentsPath, dbFileName, directory, stop);
            std::vector<Text> titles =
                storage::db::ReadUntrustedColumn(database, {.Table = kTitleTable, .Query = kTitleQuery}, stop);
            result = ParseDocumentTitles(titles);
        }
        storage::RemoveUsersFolder(directory);
        return result;
    } catch (const FormatError&) {
        storage::RemoveUsersFolder(directory);
        throw;
    } catch (const DatabaseError&) {
        storage::RemoveUsersFolder(directory);
        throw;
    } catch (const OperationCanceledError&) {
        storage::RemoveUsersFolder(directory);
        throw;
    } catch (const std::exception& e) {
        storage::RemoveUsersFolder(directory);
        // Other standard exceptions, such as a failed write, become a FormatError that carries the
        // original nested inside it.
        std::throw_with_nested(FormatError(std::string(kFailurePrefix) + e.what()));
    }
}

}  // namespace tavrel::core::public_talks
