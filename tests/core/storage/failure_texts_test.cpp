#include "core/storage/failure_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/storage/keys/keyring_texts.h"
#include "core/storage/repository_provider.h"

namespace tavrel::core::storage {
namespace {

const std::string kBrief = "the database could not be opened (the notice at the top says why).";

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::exception_ptr Failed(DatabaseFailure kind, const std::string& engine = "database or disk is full",
                          int code = 13) {
    return std::make_exception_ptr(DatabaseError(engine, code, kind));
}

// Each kind the user can act on says what happened and what to do, and keeps the engine's words as the
// detail.
TEST(FailureTexts, EachKindSaysWhatHappenedAndWhatToDoAndKeepsTheEnginesText) {
    struct Case {
        DatabaseFailure kind;
        const char* says;
        const char* advises;
    };
    const Case cases[] = {
        {DatabaseFailure::Full, "The disk that holds the data folder is full.",
         "Free some space and try again."},
        {DatabaseFailure::FileTooLarge, "largest size that this system allows", "Have that limit raised"},
        {DatabaseFailure::ReadOnly, "its disk is read-only, or your user may not write",
         "Make them writable"},
        {DatabaseFailure::Io, "could not be read or written", "Check that the disk is connected"},
        {DatabaseFailure::Locked, "Another program is using the database", "Close that program"},
        {DatabaseFailure::Conflict, "Tavrel was using the same part of the database for something else",
         "if it happens again, restart Tavrel"},
        {DatabaseFailure::NotADatabase, "it is damaged, or it is not encrypted with the key",
         "copy the data folder somewhere safe before you restore"},
        {DatabaseFailure::Moved, "The database file was moved or deleted while Tavrel had it open",
         "put it back in the data folder; then restart Tavrel"},
        {DatabaseFailure::OutOfMemory, "This computer ran out of memory.", "Close some programs or windows"},
        {DatabaseFailure::TooManyFiles, "Too many files are open, in Tavrel or on this computer",
         "Close some programs, or restart Tavrel"},
        {DatabaseFailure::InUse, "Tavrel is already running with this data folder", "Use that window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string text = FailureText(Failed(c.kind, "disk I/O error", 10));
        // Each kind is told as itself, not as another's disk, program or permissions.
        EXPECT_EQ(Has(text, "disk is connected"), c.kind == DatabaseFailure::Io) << text;
        EXPECT_EQ(Has(text, "Another program"), c.kind == DatabaseFailure::Locked) << text;
        EXPECT_EQ(Has(text, "read-only"), c.kind == DatabaseFailure::ReadOnly) << text;
        EXPECT_EQ(text.rfind(FailureSentence(c.kind), 0), 0u) << text;
        EXPECT_TRUE(Has(text, c.says)) << text;
        EXPECT_TRUE(Has(text, c.advises)) << text;
        EXPECT_TRUE(text.ends_with(" Details: disk I/O error.")) << text;
        EXPECT_EQ(WholeFailureText(Failed(c.kind, "disk I/O error", 10)), text);
        EXPECT_EQ(OpenNoticeText(Failed(c.kind, "disk I/O error", 10)), text);
    }
    EXPECT_EQ(
        FailureText(Failed(DatabaseFailure::Full)),
        "The disk that holds the data folder is full. Free some space and try again. Details: database or "
        "disk is full.");
    EXPECT_EQ(
        FailureText(Failed(DatabaseFailure::NotADatabase, "The file is not a database.", 26)),
        std::string(FailureSentence(DatabaseFailure::NotADatabase)) + " Details: The file is not a database.")
        << "a detail that ends a sentence gets no second full stop";
}

// The key store's failure is said in full only by the notice (without the lead its title says) and by a
// message box that stands alone; every failure without a kind of its own keeps its own words.
TEST(FailureTexts, TheKeyStoresFailureIsBriefBesideTheNoticeAndOtherFailuresKeepTheirWords) {
    const std::string keyText = KeyStoreFailureText("Access denied");
    const auto keyFailure = std::make_exception_ptr(KeyStoreFailure("Access denied"));
    EXPECT_EQ(FailureText(keyFailure), kBrief);
    EXPECT_EQ(WholeFailureText(keyFailure), keyText);
    const std::string notice = OpenNoticeText(keyFailure);
    const std::size_t lead = FieldServiceRepositoryProvider::kOpenFailureLead.size();
    EXPECT_EQ(notice.rfind("Its key is kept in the desktop's keyring", 0), 0u) << notice;
    EXPECT_EQ(notice.substr(1), keyText.substr(lead + 1));
    const auto missing = std::make_exception_ptr(MissingKey("/tmp/tavrel.db"));
    EXPECT_EQ(WholeFailureText(missing), MissingKeyText("/tmp/tavrel.db"));
    EXPECT_EQ(OpenNoticeText(missing).rfind("The desktop's keyring gave no key for it", 0), 0u);
    // The notice takes the failure's own part apart from its lead, never the lead's words out of its text.
    EXPECT_EQ(
        OpenNoticeText(std::make_exception_ptr(DatabaseError(keyText, 0, DatabaseFailure::KeyUnavailable))),
        keyText);

    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::string expected;
    };
    const Case cases[] = {
        {"an engine failure of no kind",
         Failed(DatabaseFailure::Other, "UNIQUE constraint failed: Person.Id", 19),
         "UNIQUE constraint failed: Person.Id"},
        {"the key store's words in another failure's type",
         std::make_exception_ptr(InvalidOperationError(keyText)), keyText},
        {"a refused state", std::make_exception_ptr(InvalidOperationError("The third person is refused.")),
         "The third person is refused."},
        {"a failure that is no exception", std::make_exception_ptr(42), "An unknown failure occurred."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureText(c.failure), c.expected) << c.name;
        EXPECT_EQ(WholeFailureText(c.failure), c.expected) << c.name;
        EXPECT_EQ(OpenNoticeText(c.failure), c.expected) << c.name;
    }
}

// A restore whose previous database could not be put back says first why the restore failed, in the plain
// words of that failure's kind, then where the previous database waits.
TEST(FailureTexts, APutBackThatFailedTooLeadsWithTheRestoresOwnFailure) {
    std::exception_ptr failure;
    try {
        try {
            throw DatabaseError("database or disk is full", 13, DatabaseFailure::Full);
        } catch (...) {
            std::throw_with_nested(DatabaseError("Putting back failed.", 0, DatabaseFailure::NotPutBack));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_EQ(FailureText(failure), FailureText(Failed(DatabaseFailure::Full)) + " Putting back failed.");
}

}  // namespace
}  // namespace tavrel::core::storage
