// The import runs on a real encrypted database, through the repository's midweek store.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/meeting_workbook/workbook_texts.h"
#include "support/repository_fixture.h"
#include "workbook_test_support.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::meeting_workbook;
using tavrel::core::entities::LifeAndMinistryMeeting;
using tavrel::core::entities::LifeAndMinistryPart;
using Importer = MeetingWorkbookWebImporter;

// Lies in the issue 202603, the one feed that WriteIssue creates, and is the start date the week
// title resolves to.
const Date kMonday(2026, 3, 2);

// Builds a week with a chosen number of parts. The ministry heading comes before part 3, and the
// living heading with the middle song 6 before part 5, so at least five parts are needed for a
// middle song. With six parts and a study, two fall into each section and the study gets number 7.
// The remarks at the start and end have no number and must not be stored as parts.
std::string WeekText(int numbered, bool study) {
    std::string text = "MÁRCIUS 2–8. | ZSOLTÁROK 1\nÉnek: 5\nBevezető megjegyzések (1 perc)\nKINCSEK ISTEN SZAVÁBÓL\n";
    for (int i = 1; i <= numbered; ++i) {
        if (i == 3) text += "FORDÍTS GONDOT A SZOLGÁLATODRA\n";
        if (i == 5) text += "ÉLETÜNK KERESZTÉNYKÉNT\nÉnek: 6\n";
        text += std::to_string(i) + ". Rész " + std::to_string(i) + " (5 perc)\n";
    }
    if (study) text += std::to_string(numbered + 1) + ". Gyülekezeti bibliatanulmányozás (30 perc)\nlff 7. lecke\n";
    return text + "Befejező megjegyzések (3 perc)\nÉnek: 7 és ima\n";
}

class RepositoryRunsTest : public tavrel::test::RepositoryFixture {
protected:
    RepositoryRunsTest() { server.Start(); }

    // The base address is plain http on loopback, which the importer accepts because the flag is
    // true.
    Importer Make() { return Importer(prefs, {server.Base() + "/files/feed/", true, clock, sleeper}); }
    // The file names are fixed, so each call replaces the previous issue. The week's label and
    // Bible reading share one title, separated by a bar.
    void WriteIssue(const std::string& weekText) {
        server.WriteFile("w.rtf", tavrel::test::RtfOf(weekText));
        server.WriteFile("feed/202603", "{\"files\":{\"H\":{\"RTF\":[{\"file\":{\"url\":\"" + server.FileUrl("w.rtf") +
                                            "\"},\"title\":\"MÁRCIUS 2–8. | ZSOLTÁROK 1\"}]}}}");
    }
    // The stored parts in programme order.
    std::vector<LifeAndMinistryPart> StoredParts() {
        auto meeting = Store().FindLifeAndMinistryMeeting(kMonday);
        EXPECT_TRUE(meeting);
        std::vector<LifeAndMinistryPart> parts(meeting->Parts.begin(), meeting->Parts.end());
        std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.Ordinal < b.Ordinal; });
        return parts;
    }
    tavrel::core::storage::IMidweekMeetingStore& Store() { return repo.MidweekMeetings(); }

    // Placed in a subfolder of the fixture's directory, which keeps the served files apart from
    // whatever else is put there.
    tavrel::test::LoopbackServer server{dir / "www"};
    std::shared_ptr<tavrel::test::MemoryPreferences> prefs = std::make_shared<tavrel::test::MemoryPreferences>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Instant(Date(2026, 3, 1), TimeOfDay(9, 0)));
    std::shared_ptr<tavrel::test::RecordingSleeper> sleeper = std::make_shared<tavrel::test::RecordingSleeper>();
};

// Six numbered parts, three placeholders and the study make ten. The songs are told apart by where
// they stand in the text: 5 before the sections, 6 under the living heading and 7 after the
// closing remarks.
TEST_F(RepositoryRunsTest, SixPartsAndTheStudyAreStoredAsTenWithTheStudyLast) {
    WriteIssue(WeekText(6, true));
    WorkbookImportResult result = Make().ImportIssue(Store(), kMonday);
    EXPECT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Parts, 10);
    auto parts = StoredParts();
    ASSERT_EQ(parts.size(), 10u);
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i].Ordinal, static_cast<std::int32_t>(i));
    EXPECT_EQ(parts[9].Number, 7);
    EXPECT_EQ(parts[9].Title, "lff 7. lecke");
    EXPECT_EQ(parts[9].PartType, std::string(kStudyPartType));
    for (std::size_t i = 6; i < 9; ++i) {
        EXPECT_FALSE(parts[i].Number) << i;
        EXPECT_EQ(parts[i].Title, "") << i;
    }
    auto meeting = Store().FindLifeAndMinistryMeeting(kMonday);
    EXPECT_EQ(meeting->OpeningSong, 5);
    EXPECT_EQ(meeting->MiddleSong, 6);
    EXPECT_EQ(meeting->ClosingSong, 7);
    EXPECT_EQ(meeting->BibleReading, "ZSOLTÁROK 1");
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox"), 1);  // the week replicates as one change
}

// A placeholder would have no number, so a number on each of the twelve parts proves that none was
// added.
TEST_F(RepositoryRunsTest, TwelvePartsGetNoPlaceholder) {
    WriteIssue(WeekText(12, false));
    EXPECT_EQ(Make().ImportIssue(Store(), kMonday).Parts, 12);
    auto parts = StoredParts();
    ASSERT_EQ(parts.size(), 12u);
    for (const auto& p : parts) EXPECT_TRUE(p.Number);
}

// The edits are saved and loaded through the real store, so this also covers the way people, notes
// and ids travel through the database, not just the merge itself.
TEST_F(RepositoryRunsTest, AReimportKeepsPeopleDraftIdsAndNotes) {
    WriteIssue(WeekText(6, true));
    Importer importer = Make();
    importer.ImportIssue(Store(), kMonday);
    // Dereferencing copies the meeting, so the edits stay local until they are saved explicitly.
    LifeAndMinistryMeeting edited = *Store().FindLifeAndMinistryMeeting(kMonday);
    const Guid chairman = Guid::NewGuid(), prayer = Guid::NewGuid(), closing = Guid::NewGuid();
    const Guid student = Guid::NewGuid(), helper = Guid::NewGuid(), conductor = Guid::NewGuid();
    edited.ChairmanId = chairman;
    edited.OpeningPrayerId = prayer;
    edited.ClosingPrayerId = closing;
    edited.ChairmanNote = "elnök";
    edited.OpeningPrayerNote = "nyitó ima";
    edited.ClosingPrayerNote = "záró ima";
    edited.IsDraft = true;
    std::map<std::int32_t, Guid> idsByNumber;
    for (LifeAndMinistryPart& p : edited.Parts) {
        // Placeholders have no number and are left out here, as they have no lasting identity to
        // compare. The comparisons with 4 and 7 need no such check, because an empty optional is
        // unequal to any value.
        if (p.Number) idsByNumber[*p.Number] = p.Id;
        if (p.Number == 4) {
            p.AssigneeId = student;
            p.AssistantId = helper;
            p.AssigneeNote = "első";
            p.AssistantNote = "segítő";
        }
        if (p.Number == 7) p.AssigneeId = conductor;
    }
    Store().SaveLifeAndMinistryMeeting(edited);

    // The same unchanged issue is read again, so any difference in the checks below would come
    // from the merge.
    WorkbookImportResult again = importer.ImportIssue(Store(), kMonday);
    EXPECT_TRUE(again.Ok);
    auto meeting = Store().FindLifeAndMinistryMeeting(kMonday);
    EXPECT_EQ(meeting->ChairmanId, chairman);
    EXPECT_EQ(meeting->OpeningPrayerId, prayer);
    EXPECT_EQ(meeting->ClosingPrayerId, closing);
    EXPECT_TRUE(meeting->IsDraft);
    EXPECT_EQ(meeting->ChairmanNote, "elnök");
    EXPECT_EQ(meeting->OpeningPrayerNote, "nyitó ima");
    EXPECT_EQ(meeting->ClosingPrayerNote, "záró ima");
    for (const LifeAndMinistryPart& p : StoredParts()) {
        // Without this check the lookup by number would read an empty optional for the
        // placeholders.
        if (!p.Number) continue;
        EXPECT_EQ(p.Id, idsByNumber[*p.Number]) << *p.Number;
        if (p.Number == 4) {
            EXPECT_EQ(p.AssigneeId, student);
            EXPECT_EQ(p.AssistantId, helper);
            EXPECT_EQ(p.AssigneeNote, "első");
            EXPECT_EQ(p.AssistantNote, "segítő");
        }
        if (p.Number == 7) {
            EXPECT_EQ(p.AssigneeId, conductor);
        }
    }
}

// Goes through three runs with one importer: too early, exactly due, and due but failing. The date
// argument stays the same throughout and selects the issue, while the clock decides whether a run
// is due.
TEST_F(RepositoryRunsTest, TheAutomaticRunIsDueAtExactlySevenDaysAndAFailedRunKeepsTheTime) {
    WriteIssue(WeekText(6, true));
    Importer importer = Make();
    const Instant last = clock->UtcNow();
    importer.SetLastAutoImportUtc(last);

    // Six days and 23 hours after the last run, so nothing may be fetched or stored yet.
    clock->Set(last.Add(TimeSpan::FromDays(7) - TimeSpan::FromHours(1)));
    EXPECT_EQ(importer.AutoImportIfDue(Store(), kMonday, false), std::nullopt);
    EXPECT_FALSE(Store().FindLifeAndMinistryMeeting(kMonday));

    clock->Set(last.Add(TimeSpan::FromDays(7)));
    auto ran = importer.AutoImportIfDue(Store(), kMonday, false);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(ran->Ok) << ran->Message;
    EXPECT_TRUE(Store().FindLifeAndMinistryMeeting(kMonday));
    // A successful run moves the remembered time to the clock's present value, so the seven days
    // start again from here.
    EXPECT_EQ(importer.LastAutoImportUtc(), clock->UtcNow());

    // With its feed gone, the starting issue gives no weeks, and the next run ends as a failure.
    std::filesystem::remove(dir / "www" / "feed" / "202603");
    const Instant succeeded = clock->UtcNow();
    clock->Set(succeeded.Add(TimeSpan::FromDays(8)));
    auto failed = importer.AutoImportIfDue(Store(), kMonday, false);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->Ok);
    // The failed run eight days later replaces the summary but leaves the time of the last success
    // in place, so the following attempt is due straight away.
    EXPECT_EQ(importer.LastAutoImportUtc(), succeeded);
    EXPECT_EQ(importer.LastAutoImportSummary(), "No workbook weeks were imported.");
}

}  // namespace
