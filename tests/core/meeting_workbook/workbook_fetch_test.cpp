/*
 * Runs the workbook importer against a loopback HTTP server and checks which files it asks for,
 * how long it pauses, what it stores and what it reports. A test writes week files and a JSON feed
 * that lists them, calls the importer with an in-memory store, then reads the server's request
 * paths, the sleeper's recorded waits and the store. The feed has to be written before the import
 * call, because its address is derived from the issue code. Later tests call the importer's
 * address check, its date-to-issue mapping and its feed parser directly, without a server.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <fmt/format.h>

#include <atomic>

#include "core/common/errors.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "support/temp_dir.h"
#include "workbook_test_support.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::meeting_workbook;
using tavrel::test::LoopbackServer;
using tavrel::test::MemoryMeetingStore;
using tavrel::test::MemoryPreferences;
using tavrel::test::RecordingSleeper;
using tavrel::test::RtfOf;

// Indexed by month minus one. The names are in upper case, as in the week titles used throughout
// these tests.
constexpr std::array<const char*, 12> kMonths = {"JANUÁR",  "FEBRUÁR", "MÁRCIUS",    "ÁPRILIS",
                                                 "MÁJUS",   "JÚNIUS",  "JÚLIUS",     "AUGUSZTUS",
                                                 "SZEPTEMBER", "OKTÓBER", "NOVEMBER", "DECEMBER"};

// The text of one week: an opening song 1, three numbered parts, the congregation study as number
// 4 with its detail on the next line, and a closing song 2. With placeholders added, such a week
// is stored as ten parts.
std::string WeekText(const std::string& label) {
    return label +
           "\nÉnek: 1\nKINCSEK ISTEN SZAVÁBÓL\n1. Első (10 perc)\n2. Második (10 perc)\nFORDÍTS GONDOT A SZOLGÁLATODRA\n"
           "3. Harmadik (3 perc)\nÉLETÜNK KERESZTÉNYKÉNT\n4. Gyülekezeti bibliatanulmányozás (30 perc)\nlff 1. lecke\n"
           "Ének: 2\n";
}

struct Entry {
    std::string url;
    std::string title;
};

// Builds the feed JSON as files, H, RTF and then the list of entries. Doubled braces are how fmt
// writes a literal brace. Nothing is escaped, so urls and titles must not contain quotes or
// backslashes. The comma goes before an entry and is left out while items is still empty, which
// also makes an empty list valid.
std::string Feed(const std::vector<Entry>& entries) {
    std::string items;
    for (const Entry& e : entries)
        items += fmt::format("{}{{\"file\":{{\"url\":\"{}\"}},\"title\":\"{}\"}}", items.empty() ? "" : ",", e.url,
                             e.title);
    return fmt::format("{{\"files\":{{\"H\":{{\"RTF\":[{}]}}}}}}", items);
}

class FetchTest : public ::testing::Test {
protected:
    FetchTest() { server.Start(); }

    // Each call makes a new importer over the same preferences, clock and sleeper, so remembered
    // values carry over between importers in one test. The flag has to be true because the base
    // address is plain http on loopback, which is refused otherwise.
    MeetingWorkbookWebImporter Importer() {
        return MeetingWorkbookWebImporter(prefs, {server.Base() + "/files/feed/", true, clock, sleeper});
    }
    // A week file named after the issue and week, listed under the week's title.
    Entry WriteWeek(const std::string& name, const std::string& title) {
        server.WriteFile(name, RtfOf(WeekText(title)));
        return {server.FileUrl(name), title};
    }
    // The importer's base ends in /files/feed/, so a feed stored as feed/202601 is found under the
    // bare issue code.
    void WriteFeed(const std::string& code, const std::vector<Entry>& entries) {
        server.WriteFile("feed/" + code, Feed(entries));
    }
    // Counts exact path matches, so retries of one file show up as a number above one.
    int Requests(const std::string& path) {
        auto paths = server.Paths();
        return static_cast<int>(std::count(paths.begin(), paths.end(), path));
    }

    tavrel::test::TempDir dir;
    // Declared after dir because members are built in declaration order and the server takes its
    // folder from dir.
    LoopbackServer server{dir.Path()};
    // Held through shared pointers so that a test can change the clock or the sleeper after an
    // importer was built, and can read what was recorded afterwards.
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Instant(Date(2026, 1, 3), TimeOfDay(9, 0)));
    MemoryMeetingStore store;
};

TEST_F(FetchTest, AFileThatFailsThreeTimesIsUsedAfterWaitsOf400_800And1200) {
    // Atomic because the server runs the handler on a different thread from the test body.
    std::atomic<int> calls = 0;
    std::string rtf = RtfOf(WeekText("JANUÁR 5–11."));
    server.Server().Get("/flaky/w1.rtf", [&](const httplib::Request&, httplib::Response& res) {
        // Calls one to three answer 503 and the fourth delivers the file, which uses up all three
        // retries.
        if (++calls <= 3) {
            res.status = 503;
            return;
        }
        res.set_content(rtf, "application/rtf");
    });
    WriteFeed("202601", {{server.Base() + "/flaky/w1.rtf", "JANUÁR 5–11."}});

    // 15 February belongs to the issue that starts in January, so the feed 202601 is the one read.
    WorkbookImportResult result = Importer().ImportIssue(store, Date(2026, 2, 15));

    EXPECT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Weeks, 1);
    EXPECT_EQ(calls.load(), 4);
    // The first three waits come before the retries. The 150 is the pause that follows every
    // listed file, the last one included.
    EXPECT_EQ(sleeper->waits, (std::vector<int>{400, 800, 1200, 150}));
    ASSERT_TRUE(store.meetings.contains(Date(2026, 1, 5)));
    EXPECT_EQ(store.meetings[Date(2026, 1, 5)].ClosingSong, 2);
}

// Six entries are listed and one is stored. Traced through the waits: the file address gives 150,
// the oversized file 400, 800, 1200 and 150, and the four remaining entries 150 each, nine waits
// in all. A refused entry therefore still costs the normal pause. The cover is downloaded and
// read, but since it is not a week it does not count as skipped.
TEST_F(FetchTest, RefusedAndOversizedFilesAreSkippedAndOthersPassedOver) {
    // One byte over the default body limit, the smallest size that must be refused.
    server.WriteFile("big.rtf", std::string(http::kDefaultMaxBodyBytes + 1, 'x'));
    // The parameter does not fit in 32 bits, so the text extraction throws on a file that was
    // downloaded without trouble.
    server.WriteFile("broken.rtf", "{\\rtf1\\fs99999999999 x}");
    server.WriteFile("cover.rtf", "{\\rtf1 Borító}");
    WriteFeed("202601", {{"file:///etc/passwd.rtf", "JANUÁR 12–18."},
                         {server.FileUrl("big.rtf"), "JANUÁR 19–25."},
                         WriteWeek("w1.rtf", "JANUÁR 5–11."),
                         {server.FileUrl("broken.rtf"), "FEBRUÁR 2–8."},
                         {server.FileUrl("cover.rtf"), "Borító"},
                         {"https://127.0.0.1:1/other-scheme.rtf", "FEBRUÁR 9–15."}});

    WorkbookImportResult result = Importer().ImportIssue(store, Date(2026, 1, 10));

    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Weeks, 1);
    EXPECT_EQ(result.SkippedWeeks,
              (std::vector<std::string>{"JANUÁR 12–18.", "JANUÁR 19–25.", "FEBRUÁR 2–8.", "FEBRUÁR 9–15."}));
    EXPECT_NE(result.Message.find("JANUÁR 12–18.,JANUÁR 19–25.,FEBRUÁR 2–8.,FEBRUÁR 9–15."), std::string::npos)
        << result.Message;
    // The refused addresses are never asked for and never retried; the oversized body is retried like any
    // failed download; a download that cannot be read is not repeated.
    EXPECT_EQ(sleeper->waits, (std::vector<int>{150, 400, 800, 1200, 150, 150, 150, 150, 150}));
    EXPECT_EQ(Requests("/files/big.rtf"), 4);
    EXPECT_EQ(Requests("/files/broken.rtf"), 1);
    EXPECT_EQ(Requests("/files/cover.rtf"), 1);
}

TEST_F(FetchTest, EveryFileFailingGivesTheNoWeekMessageAndNoSkippedTitles) {
    WriteFeed("202601", {{server.FileUrl("missing.rtf"), "JANUÁR 5–11."}});
    // FetchIssue reports the failed title, but the import built on it returns an empty skipped
    // list once no week at all could be read. A caller that needs the titles in that case has to
    // use FetchIssue.
    IssueFetch fetch = Importer().FetchIssue(2026, 1);
    EXPECT_EQ(fetch.Skipped, (std::vector<std::string>{"JANUÁR 5–11."}));
    WorkbookImportResult result = Importer().ImportIssue(store, Date(2026, 1, 10));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "No workbook week could be read.");
    EXPECT_TRUE(result.SkippedWeeks.empty());
}

// Three kinds of feed failure are told apart: the download fails, the JSON has the wrong shape, or
// it is well formed but lists nothing. The all-issues walk replaces the detail with its own
// general message. None of these paths may reach the store.
TEST_F(FetchTest, FeedFailuresHaveTheirOwnMessages) {
    auto importer = Importer();
    WorkbookImportResult missing = importer.ImportIssue(store, Date(2026, 3, 1));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Message, "Could not download the workbook issue 202603: The server answered with status 404.");
    EXPECT_EQ(importer.ImportAllAvailable(store, Date(2026, 3, 1)).Message, "No workbook weeks were imported.");

    server.WriteFile("feed/202605", "[1, 2]");
    // rfind with position 0 matches at the start of the string alone, so this is a prefix check;
    // the parser's own wording after the colon is left open. An absent message becomes an empty
    // string and fails the check.
    EXPECT_EQ(importer.FetchIssue(2026, 5).Message.value_or("").rfind("Could not read the workbook file list: ", 0), 0u);
    server.WriteFile("feed/202607", "{\"other\": {}}");
    EXPECT_EQ(importer.FetchIssue(2026, 7).Message, "The workbook issue 202607 lists no week files.");
    EXPECT_EQ(store.saves, 0);
}

// Nine consecutive issues are offered, 202611 to 202803, and the walk must stop after the eighth,
// 202801. The year for each week comes from its issue code, so the same title pattern lands in
// 2026, 2027 and 2028. The start date is taken as printed and is not moved to a Monday: 2 January
// 2027 is a Saturday.
TEST_F(FetchTest, TheAllIssuesWalkGoesFromNovemberOverTheYearEndAndReadsAtMostEightIssues) {
    std::vector<std::string> codes;
    int year = 2026, month = 11;
    for (int i = 0; i < 9; ++i) {
        std::string code = MeetingWorkbookWebImporter::IssueCode(year, month);
        codes.push_back(code);
        WriteFeed(code, {WriteWeek(code + ".rtf", fmt::format("{} 2–8.", kMonths[static_cast<std::size_t>(month - 1)]))});
        month += 2;
        // The comma operator keeps both changes under the condition: month 13 becomes 1 and the
        // year goes up with it.
        if (month > 12) month -= 12, ++year;
    }

    WorkbookImportResult result = Importer().ImportAllAvailable(store, Date(2026, 12, 20));

    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Weeks, 8);
    EXPECT_EQ(result.Message, fmt::format("Imported 8 issues, 8 weeks, {} parts. No week was skipped.", result.Parts));
    std::vector<std::string> feeds;
    for (const std::string& path : server.Paths())
        if (path.starts_with("/files/feed/")) feeds.push_back(path.substr(12));
    EXPECT_EQ(feeds, std::vector<std::string>(codes.begin(), codes.begin() + 8));
    EXPECT_TRUE(store.meetings.contains(Date(2026, 11, 2)));
    EXPECT_TRUE(store.meetings.contains(Date(2027, 1, 2)));
    EXPECT_TRUE(store.meetings.contains(Date(2028, 1, 2)));
    EXPECT_FALSE(store.meetings.contains(Date(2028, 3, 2)));
}

// The issue 202703 has no feed. It is asked for once and ends the walk, so 202705 is not requested
// although it has a week. A single failed file does not end the walk: 202701 still counts through
// its other week, and the failed title is reported. A week that crosses the year end is stored
// under its start date.
TEST_F(FetchTest, TheAllIssuesWalkEndsAtTheFirstIssueWithoutWeeks) {
    WriteFeed("202611", {WriteWeek("a.rtf", "NOVEMBER 2–8."), WriteWeek("b.rtf", "DECEMBER 28–JANUÁR 3.")});
    WriteFeed("202701", {WriteWeek("c.rtf", "JANUÁR 4–10."), {server.FileUrl("gone.rtf"), "JANUÁR 11–17."}});
    WriteFeed("202705", {WriteWeek("d.rtf", "MÁJUS 3–9.")});

    WorkbookImportResult result = Importer().ImportAllAvailable(store, Date(2026, 11, 1));

    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Weeks, 3);
    EXPECT_EQ(result.SkippedWeeks, (std::vector<std::string>{"JANUÁR 11–17."}));
    EXPECT_EQ(Requests("/files/feed/202703"), 1);
    EXPECT_EQ(Requests("/files/feed/202705"), 0);
    EXPECT_EQ(store.meetings[Date(2026, 12, 28)].WeekLabel, "DECEMBER 28–JANUÁR 3.");
}

// A stop requested before the run starts comes out as an exception, not as a result with Ok set to
// false.
TEST_F(FetchTest, ACancelledTokenEndsTheFetch) {
    WriteFeed("202601", {WriteWeek("w1.rtf", "JANUÁR 5–11.")});
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(Importer().ImportIssue(store, Date(2026, 1, 10), source.get_token()), OperationCanceledError);
    EXPECT_EQ(store.saves, 0);
}

// The stop arrives in the pause after the first file. Neither the second file is requested nor the
// first week saved, which shows that weeks are stored after the fetch of their issue has finished,
// not one by one as they arrive.
TEST_F(FetchTest, ACancellationDuringAPauseEndsTheRunAtOnce) {
    WriteFeed("202601", {WriteWeek("w1.rtf", "JANUÁR 5–11."), WriteWeek("w2.rtf", "JANUÁR 12–18.")});
    std::stop_source source;
    sleeper->cancelOnWait = &source;
    EXPECT_THROW(Importer().ImportAllAvailable(store, Date(2026, 1, 10), source.get_token()), OperationCanceledError);
    EXPECT_EQ(Requests("/files/w2.rtf"), 0);
    EXPECT_EQ(store.saves, 0);
}

// The missing file comes first, so its failing waits happen before the good file is reached. The
// run must still get there and store that week.
TEST_F(FetchTest, AFailingPauseNeverEndsARun) {
    sleeper->failWaits = true;
    WriteFeed("202601", {{server.FileUrl("missing.rtf"), "JANUÁR 12–18."}, WriteWeek("w1.rtf", "JANUÁR 5–11.")});
    WorkbookImportResult result = Importer().ImportIssue(store, Date(2026, 1, 10));
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Weeks, 1);
}

// The last argument forces a run. Two days after the previous one, an unforced call returns
// nothing and a forced call goes ahead. A store error is turned into a failed result and its
// message is kept as the summary, while the remembered time stays, so the next attempt is not
// pushed back.
TEST_F(FetchTest, OnlyAnOkAutomaticRunMovesTheTimeAndAFailureBecomesItsSummary) {
    WriteFeed("202603", {WriteWeek("w1.rtf", "MÁRCIUS 2–8.")});
    auto importer = Importer();
    const Instant before = clock->UtcNow().Add(TimeSpan::FromDays(-2));
    importer.SetLastAutoImportUtc(before);

    EXPECT_EQ(importer.AutoImportIfDue(store, Date(2026, 3, 4), false), std::nullopt);
    store.failSaves = true;
    auto failed = importer.AutoImportIfDue(store, Date(2026, 3, 4), true);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->Ok);
    EXPECT_EQ(failed->Message, "The automatic workbook import failed: disk I/O error");
    EXPECT_EQ(importer.LastAutoImportSummary(), failed->Message);
    EXPECT_EQ(importer.LastAutoImportUtc(), before);

    store.failSaves = false;
    // 18:00 at an offset of 60 minutes is 17:00 UTC, which is the time expected to be remembered
    // below.
    clock->Set(Instant(Date(2026, 3, 4), TimeOfDay(18, 0), 60));
    auto forced = importer.AutoImportIfDue(store, Date(2026, 3, 4), true);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->Ok);
    EXPECT_EQ(forced->Message, "Imported 1 issues, 1 weeks, 10 parts. No week was skipped.");
    EXPECT_EQ(importer.LastAutoImportSummary(), forced->Message);
    EXPECT_EQ(importer.LastAutoImportUtc(), Instant(Date(2026, 3, 4), TimeOfDay(17, 0)));
    EXPECT_FALSE(importer.IsAutoImportDue(clock->UtcNow().Add(TimeSpan::FromDays(6))));
}

// The flag opens plain http for loopback addresses alone: a named host is refused with it, and
// loopback is refused without it. A file address fails even with the flag set. Null preferences
// are accepted by the constructor.
TEST(ImporterAddress, OnlyHttpsOrALoopbackTestBaseIsAccepted) {
    EXPECT_NO_THROW(MeetingWorkbookWebImporter(nullptr, {"https://workbook.example/issues/"}));
    EXPECT_THROW(MeetingWorkbookWebImporter(nullptr, {"http://workbook.example/issues/", true}), ArgumentError);
    EXPECT_THROW(MeetingWorkbookWebImporter(nullptr, {"http://127.0.0.1:8080/issues/"}), ArgumentError);
    EXPECT_THROW(MeetingWorkbookWebImporter(nullptr, {"file:///tmp/issues/", true}), ArgumentError);
    EXPECT_THROW(MeetingWorkbookWebImporter(nullptr, {""}), ArgumentError);
}

struct IssueCase {
    Date date;
    WorkbookIssue issue;
};

// An issue covers two months and is named after the first, an odd one, so February maps to 1 and
// December to 11. The last day of a month does not look ahead to the next issue. The code pads the
// month to two digits.
TEST(IssueFor, MapsADateToTheIssueOfItsYear) {
    for (IssueCase c : {IssueCase{Date(2026, 2, 15), {2026, 1}}, IssueCase{Date(2026, 1, 31), {2026, 1}},
                        IssueCase{Date(2026, 12, 1), {2026, 11}}, IssueCase{Date(2026, 11, 30), {2026, 11}},
                        IssueCase{Date(2026, 8, 1), {2026, 7}}})
        EXPECT_EQ(MeetingWorkbookWebImporter::IssueFor(c.date), c.issue) << c.date.ToIsoString();
    EXPECT_EQ(MeetingWorkbookWebImporter::IssueCode(2026, 1), "202601");
}

struct EntriesCase {
    const char* name;
    std::string json;
    std::vector<WeekFile> files;
};

class ParseRtfEntriesTest : public ::testing::TestWithParam<EntriesCase> {};

TEST_P(ParseRtfEntriesTest, ReadsTheFileList) {
    EXPECT_EQ(MeetingWorkbookWebImporter::ParseRtfEntries(GetParam().json), GetParam().files) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRtfEntriesTest,
    ::testing::Values(
        EntriesCase{"titles and suffixes",
                    R"({"files":{"H":{"RTF":[{"file":{"url":"https://x/a/w1.rtf"},"title":"JANUÁR 5–11."},
                        {"file":{"url":"https://x/a/W2.RTF"}},{"file":{"url":"https://x/a/w3.rtf"},"title":""},
                        {"file":{"url":"https://x/a/w4.pdf"},"title":"no"},{"file":{"url":null}},{"file":{}},
                        {"title":"no file"},{"file":{"url":"w5.rtf"},"title":null}]}}})",
                    {{"https://x/a/w1.rtf", "JANUÁR 5–11."},
                     {"https://x/a/W2.RTF", "W2.RTF"},
                     {"https://x/a/w3.rtf", "w3.rtf"},
                     {"w5.rtf", "w5.rtf"}}},
        EntriesCase{"no first level", R"({"other":{"H":{"RTF":[{"file":{"url":"a.rtf"}}]}}})", {}},
        EntriesCase{"no second level", R"({"files":{"E":{}}})", {}},
        EntriesCase{"list is no array", R"({"files":{"H":{"RTF":{"file":{"url":"a.rtf"}}}}})", {}},
        EntriesCase{"other members around", R"({"x":[1,{"y":2}],"files":{"z":true,"H":{"RTF":[]}},"w":null})", {}}),
    tavrel::test::CaseName());

// A null or absent member is tolerated, but in these places a member of the wrong kind is an
// error: a number as url or title, or a string where the file object belongs. A trailing comma is
// refused as well.
TEST(ParseRtfEntries, WrongKindsAndBadJsonFail) {
    for (const char* json : {"[1]", "not json", R"({"files":[1]})", R"({"files":{"H":{"RTF":[5]}}})",
                             R"({"files":{"H":{"RTF":[{"file":"a.rtf"}]}}})",
                             R"({"files":{"H":{"RTF":[{"file":{"url":7}}]}}})",
                             R"({"files":{"H":{"RTF":[{"file":{"url":"a.rtf"},"title":3}]}}})",
                             R"({"files":{},})"})
        EXPECT_THROW(MeetingWorkbookWebImporter::ParseRtfEntries(json), FormatError) << json;
}

TEST(ParseRtfEntries, NestingDeeperThan64LevelsFails) {
    std::string deep = std::string(64, '[') + std::string(64, ']');
    std::string tooDeep = std::string(65, '[') + std::string(65, ']');
    // The object itself counts as a level. substr(1, 126) cuts one bracket from each end of the
    // 128 characters and leaves 63 levels, which together with the object makes exactly 64.
    EXPECT_NO_THROW(MeetingWorkbookWebImporter::ParseRtfEntries("{\"x\":" + deep.substr(1, 126) + "}"));
    EXPECT_THROW(MeetingWorkbookWebImporter::ParseRtfEntries("{\"x\":" + tooDeep + "}"), FormatError);
}

}  // namespace
