// The publication-file reader on archives each test builds: a manifest, and a contents archive holding an
// SQLite file of titles.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/public_talks/publication_outline_reader.h"
#include "core/storage/db/connection.h"
#include "support/temp_dir.h"

namespace tavrel::core::public_talks {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Binary mode keeps the bytes as they are on disk, which archives and database files need. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A ZIP archive of the entries, in the given order, as bytes.
std::string Zip(const fs::path& path, const Entries& entries) {
    // The checks in this helper are EXPECT and not ASSERT because a fatal assertion cannot be used
    // in a function that returns a value.
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    // The source is given the entry's buffer without a copy and without ownership, and libzip
    // reads it when the archive is closed. The entries must therefore stay alive and unchanged
    // until zip_close.
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        EXPECT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // The archive is written out here, so the file must not be read before this call.
    EXPECT_EQ(zip_close(z), 0);
    return ReadFile(path);
}

// The name is pasted in without JSON escaping, so it must not contain quotes or backslashes.
std::string Manifest(const std::string& name) { return R"({"publication": {"fileName": ")" + name + R"("}})"; }

class PublicationOutlineReaderTest : public ::testing::Test {
protected:
    // The reader's working folders go to a temporary folder of this test's own, so that tests running in
    // parallel cannot change the count.
    void SetUp() override {
        // Copied into a string at once, since the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        // The folder has to exist before it is used, because temp_directory_path reports an error
        // when TMPDIR does not name a directory.
        fs::create_directories(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was set gets its old value back; one that was not set is removed again
        // and not left empty.
        if (oldTmp_) ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    std::optional<std::string> oldTmp_;
    // An SQLite file whose Document table holds the titles.
    std::string Database(const std::vector<std::string>& titles, bool asView = false) {
        // The counter keeps file names apart within a test. Reusing a name would open the earlier
        // database, where creating the table again fails.
        fs::path file = dir / ("db" + std::to_string(counter++) + ".sqlite");
        {
            // The inner block closes the connection before the bytes are read, so that the file is
            // complete by then.
            auto c = storage::db::Connection::OpenPlain(file);
            // As a view, Document shows the same titles as a table would, but a plain view cannot
            // be inserted into, so the rows go to the table behind it.
            c.ExecuteScript(asView ? R"(CREATE TABLE "Rows" ("Title" TEXT); CREATE VIEW "Document" AS SELECT "Title" FROM "Rows")"
                                   : R"(CREATE TABLE "Document" ("Title" TEXT))");
            for (const auto& t : titles)
                c.Execute(asView ? R"(INSERT INTO "Rows" VALUES (@T))" : R"(INSERT INTO "Document" VALUES (@T))",
                          {{"@T", t}});
        }
        return ReadFile(file);
    }
    fs::path Publication(const Entries& outer) {
        fs::path file = dir / ("publication" + std::to_string(counter++) + ".jwpub");
        Zip(file, outer);
        return file;
    }
    // Nests the two levels: the contents become an archive of their own, whose bytes are stored as
    // the entry "contents" next to the manifest.
    fs::path Publication(const std::string& manifest, const Entries& contents) {
        std::string inner = Zip(dir / ("inner" + std::to_string(counter++) + ".zip"), contents);
        return Publication({{"manifest.json", manifest}, {"contents", inner}});
    }
    // Working folders of the reader left in the temporary folder.
    static int WorkingFolders() {
        int n = 0;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test, and its bool adds 0 or 1.
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            n += e.path().filename().string().rfind("tavrel-outlines-", 0) == 0;
        return n;
    }
    static std::string Titles(const OutlineImportResult& r) {
        std::string out;
        for (const auto& o : *r.Outlines) out += std::to_string(o.Number) + ":" + o.Title + ";";
        for (const auto& l : *r.InvalidLines) out += "!" + l + ";";
        return out;
    }
    template <class E>
    std::string ErrorOf(const fs::path& file) {
        // The handler for E must stand first, because the first matching one is taken. An
        // exception of another type comes back with "other: " in front, so it cannot equal an
        // expected message.
        try {
            PublicationOutlineReader::ReadFromFile(file);
        } catch (const E& e) {
            return e.what();
        } catch (const std::exception& e) {
            return std::string("other: ") + e.what();
        }
        return "no error";
    }

    tavrel::test::TempDir dir;
    int counter = 0;
};

TEST_F(PublicationOutlineReaderTest, ReadsTheTitlesOfTheNamedDatabase) {
    int before = WorkingFolders();
    // Empty and blank titles are dropped without a trace. Zero, a missing number and a number
    // without a title become invalid lines, with "2   " trimmed to "2", and the repeated 3 is kept
    // twice.
    std::string good = Database({"1 Keep awake", "", "  ", "0 Zero", "x no number", "2   ", "3. Hope ", "3 Again"});
    std::string other = Database({"9 Wrong"});
    // The entry a.db comes first and has the database suffix, so choosing by suffix would give
    // "9:Wrong". The name in the manifest must win although it has no suffix itself.
    auto file = Publication(Manifest("data/outlines-db"), {{"a.db", other}, {"data/outlines-db", good}});
    OutlineImportResult r = PublicationOutlineReader::ReadFromFile(file);
    EXPECT_EQ(Titles(r), "1:Keep awake;3:Hope;3:Again;!0 Zero;!x no number;!2;");
    EXPECT_EQ(WorkingFolders(), before);
}

TEST_F(PublicationOutlineReaderTest, FallsBackToTheFirstEntryWithTheSuffix) {
    std::string wanted = Database({"5 Found"});
    std::string later = Database({"6 Later"});
    // The wanted database is the first entry whose own name ends in .db in any case.
    // "folder.db/readme" and "mid.dbx" are passed over, and later matches are ignored. The name
    // from the manifest, in contrast, is matched by exact case: "B.DB" does not find b.db, so a.Db
    // is taken as the first with the suffix.
    struct Case {
        const char* name;
        std::string manifest;
        Entries contents;
    } cases[] = {
        {"no manifest name", "{}", {{"folder.db/readme", later}, {"x/FIRST.DB", wanted}, {"b.db", later}}},
        {"name in other case", Manifest("B.DB"), {{"dir/", ""}, {"a.Db", wanted}, {"b.db", later}}},
        {"manifest not JSON", "not json", {{".db", wanted}, {"b.db", later}}},
        {"array root", "[1]", {{"mid.dbx", later}, {"z.db", wanted}}},
        {"number at the path", R"({"publication": {"fileName": 3}})", {{"a.db", wanted}}},
    };
    for (const Case& c : cases) {
        auto file = Publication(c.manifest, c.contents);
        EXPECT_EQ(Titles(PublicationOutlineReader::ReadFromFile(file)), "5:Found;") << c.name;
    }
    // A publication without a manifest at all.
    auto file = Publication({{"contents", Zip(dir / "bare.zip", {{"q.db", wanted}})}});
    EXPECT_EQ(Titles(PublicationOutlineReader::ReadFromFile(file)), "5:Found;");
}

TEST_F(PublicationOutlineReaderTest, FailuresGiveTheirMessagesAndLeaveNoFolder) {
    // Counted before and after, so that a working folder left behind by a failed read shows up as
    // a difference.
    int before = WorkingFolders();
    EXPECT_EQ(ErrorOf<ArgumentError>(dir / "missing.jwpub"),
              "The outline file was not found: " + (dir / "missing.jwpub").string());
    // A directory is reported like a missing file.
    EXPECT_EQ(ErrorOf<ArgumentError>(dir.Path()), "The outline file was not found: " + dir.Path().string());
    EXPECT_EQ(ErrorOf<FormatError>(Publication({{"manifest.json", "{}"}})), "The outline file holds no contents.");
    EXPECT_EQ(ErrorOf<FormatError>(Publication("{}", {{"titles.sqlite", Database({"1 A"})}})),
              "The outline file holds no outline database.");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reader opens the file.
    std::ofstream(dir / "plain.jwpub") << "not an archive";
    EXPECT_NE(ErrorOf<FormatError>(dir / "plain.jwpub").find("not a valid archive"), std::string::npos);
    std::stop_source cancelled;
    // Requested before the call, so the read has to notice a stop that is already pending.
    cancelled.request_stop();
    EXPECT_THROW(PublicationOutlineReader::ReadFromFile(Publication("{}", {{"a.db", Database({"1 A"})}}),
                                                        cancelled.get_token()),
                 OperationCanceledError);
    EXPECT_EQ(WorkingFolders(), before);
}

TEST_F(PublicationOutlineReaderTest, HostileArchivesAreRefused) {
    int before = WorkingFolders();
    // A name that climbs out of the folder is only a lookup key; the copy goes to the fixed name.
    const std::string escape = "../tavrel-outline-escape-test";
    auto climbing = Publication(Manifest(escape), {{escape, Database({"4 Safe"})}});
    EXPECT_EQ(Titles(PublicationOutlineReader::ReadFromFile(climbing)), "4:Safe;");
    // Working folders sit directly in the temporary folder, so this is where the ".." in the entry
    // name would have led if it had been used as a path.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "tavrel-outline-escape-test"));
    // A view named as the title table could run SQL of the file's choosing.
    auto view = Publication("{}", {{"a.db", Database({"1 A"}, true)}});
    EXPECT_NE(ErrorOf<DatabaseError>(view).find("no plain table"), std::string::npos);
    // Inflated bytes beyond the database cap (128 MiB of zeros compress to little).
    auto big = Publication("{}", {{"a.db", std::string((128u << 20) + 1, '\0')}});
    // The entry is 134217729 bytes long, one more than the cap. The size is reported before it
    // matters that zeros are no database.
    EXPECT_EQ(ErrorOf<FormatError>(big), "An entry of the outline file is too large.");
    EXPECT_EQ(WorkingFolders(), before);
}

TEST(PublicationOutlineReaderSuffixTest, MatchesTheEntrysOwnName) {
    // Only the part after the last slash counts. A name ending in a slash has an empty part there
    // and fails, as does a .db in a folder name. The dot is required, so "db" fails while ".db"
    // alone passes.
    struct Case {
        const char* name;
        bool expected;
    } cases[] = {{"a.db", true},   {"A.DB", true},      {"x/y/Mixed.dB", true}, {".db", true},
                 {"db", false},    {"a.db.bak", false}, {"a.db/", false},        {"a.db/readme", false}};
    for (const Case& c : cases) EXPECT_EQ(PublicationOutlineReader::HasDatabaseSuffix(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace tavrel::core::public_talks
