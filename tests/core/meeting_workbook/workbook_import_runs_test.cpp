/*
 * Checks how a parsed week is merged into a stored meeting, and when the automatic import is due.
 * The first half builds WorkbookWeek values by hand and passes them to UpsertWeek with an
 * in-memory store, often twice, with edits made in between to stand for a user's assignments. The
 * comparison of the two states shows which values come from the workbook and which survive a new
 * import. The second half moves the remembered time relative to a fixed clock and reads back what
 * the importer keeps in its preferences.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/meeting_workbook/workbook_texts.h"
#include "workbook_test_support.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::meeting_workbook;
using tavrel::core::entities::LifeAndMinistryMeeting;
using tavrel::core::entities::LifeAndMinistryPart;
using tavrel::core::entities::MeetingSection;
using Importer = MeetingWorkbookWebImporter;

// The start date of every week built here and the key under which the store holds it.
const Date kMonday(2026, 1, 5);

// The length is fixed at 5 minutes because these tests do not depend on it.
WorkbookPart Numbered(std::int32_t number, MeetingSection section, std::string title, Text detail = std::nullopt) {
    return {number, section, std::move(title), 5, std::move(detail)};
}

// No middle song is set, so a stored week must have none either.
WorkbookWeek Week(std::vector<WorkbookPart> parts) {
    WorkbookWeek w;
    w.StartDate = kMonday;
    w.EndDate = kMonday.AddDays(6);
    w.WeekLabel = "JANUÁR 5–11.";
    w.BibleReading = "ÉZSAIÁS 1–2";
    w.OpeningSong = 1;
    w.ClosingSong = 3;
    w.Parts = std::move(parts);
    return w;
}

// Six numbered parts over the three sections, the study, and two unnumbered parts.
WorkbookWeek SixAndStudy() {
    using S = MeetingSection;
    // The study carries number 6 and stands before number 7, so the tests can see that it is moved
    // to the end by what it is, not by its number. The unnumbered opening and closing remarks must
    // not become stored parts.
    return Week({{std::nullopt, S::Opening, "Bevezető megjegyzések", 1, std::nullopt},
                 Numbered(1, S::Treasures, "Kincsek"), Numbered(2, S::Treasures, "Lelki kincsek"),
                 Numbered(3, S::Ministry, "Beszélgetés"), Numbered(4, S::Ministry, "Újralátogatás"),
                 Numbered(5, S::Living, "Helyi szükségletek"),
                 Numbered(6, S::Living, "Gyülekezeti bibliatanulmányozás", Text("lff 12. lecke")),
                 Numbered(7, S::Living, "Éves beszámoló"),
                 {std::nullopt, S::Closing, "Befejező megjegyzések", 3, std::nullopt}});
}

class UpsertWeekTest : public ::testing::Test {
protected:
    // Returns the number of parts stored, placeholders included.
    std::int32_t Upsert(const WorkbookWeek& week) { return Importer::UpsertWeek(store, week, clock); }
    // Refers to the meeting inside the store, so a test that needs the state before another import
    // has to take a copy. Throws when the week was not stored.
    const LifeAndMinistryMeeting& Stored() { return store.meetings.at(kMonday); }

    tavrel::test::MemoryMeetingStore store;
    FixedClock clock{Instant(Date(2026, 1, 2), TimeOfDay(8, 30), 60)};
};

// Numbers 1 to 5 and 7 keep their order, three placeholders fill positions 6 to 8, and the study
// takes position 9, which makes ten. A placeholder belongs to the living section and has an empty
// title, no number and no minutes. The study is stored with its detail as title, and its own name
// moves into the part type.
TEST_F(UpsertWeekTest, SixNumberedPartsAndTheStudyMakeTenWithTheStudyLast) {
    EXPECT_EQ(Upsert(SixAndStudy()), 10);
    const LifeAndMinistryMeeting& m = Stored();
    ASSERT_EQ(m.Parts.size(), 10u);
    for (std::size_t i = 0; i < m.Parts.size(); ++i) {
        // Ordinals run from 0 without gaps, placeholders and study included.
        EXPECT_EQ(m.Parts[i].Ordinal, static_cast<std::int32_t>(i));
        EXPECT_EQ(m.Parts[i].WeekStart, kMonday);
    }
    std::vector<Optional<std::int32_t>> numbers;
    for (const auto& p : m.Parts) numbers.push_back(p.Number);
    EXPECT_EQ(numbers, (std::vector<Optional<std::int32_t>>{1, 2, 3, 4, 5, 7, std::nullopt, std::nullopt,
                                                            std::nullopt, 6}));
    EXPECT_EQ(m.Parts[0].PartType, "Kincsek");
    EXPECT_EQ(m.Parts[4].PartType, std::string(kSecondLivingPartType));
    EXPECT_EQ(m.Parts[5].PartType, std::string(kDefaultLivingPartType));
    const LifeAndMinistryPart& filler = m.Parts[6];
    EXPECT_EQ(filler.Section, MeetingSection::Living);
    EXPECT_EQ(filler.Title, "");
    EXPECT_FALSE(filler.Minutes);
    EXPECT_EQ(filler.PartType, std::string(kDefaultLivingPartType));
    const LifeAndMinistryPart& study = m.Parts[9];
    EXPECT_EQ(study.PartType, std::string(kStudyPartType));
    EXPECT_EQ(study.Title, "lff 12. lecke");
    EXPECT_EQ(m.WeekLabel, "JANUÁR 5–11.");
    EXPECT_EQ(m.BibleReading, "ÉZSAIÁS 1–2");
    EXPECT_FALSE(m.MiddleSong);
    EXPECT_EQ(m.UpdatedAt, clock.UtcNow());
    EXPECT_EQ(m.UpdatedBy, Guid::Empty());
}

// Ten is the size a short week is filled up to, not a limit: twelve parts stay twelve. In the
// second week two titles count as a study, one that merely begins with the phrase and one in
// capitals. The later one wins and number 8 is dropped, so three parts, six placeholders and one
// study make ten.
TEST_F(UpsertWeekTest, TwelvePartsGetNoPlaceholderAndOnlyTheLastStudyIsKept) {
    std::vector<WorkbookPart> parts;
    for (int i = 1; i <= 12; ++i) parts.push_back(Numbered(i, MeetingSection::Ministry, fmt::format("Rész {}", i)));
    EXPECT_EQ(Upsert(Week(parts)), 12);
    EXPECT_EQ(Stored().Parts.size(), 12u);

    parts.resize(3);
    parts.push_back(Numbered(8, MeetingSection::Treasures, "Gyülekezeti bibliatanulmányozás előkészítése"));
    parts.push_back(Numbered(9, MeetingSection::Living, "GYÜLEKEZETI BIBLIATANULMÁNYOZÁS", Text("  ")));
    EXPECT_EQ(Upsert(Week(parts)), 10);
    const LifeAndMinistryPart& last = Stored().Parts.back();
    EXPECT_EQ(last.Number, 9);
    EXPECT_EQ(last.Title, "GYÜLEKEZETI BIBLIATANULMÁNYOZÁS");  // a blank detail keeps the title
    for (const auto& p : Stored().Parts) EXPECT_NE(p.Number, 8);
}

// The position at the end depends on the title, but the special part type and the detail used as
// title also require the living section. Here the part type is the plain title and the detail does
// not replace it.
TEST_F(UpsertWeekTest, AStudyOutsideTheLivingSectionKeepsItsTitleButComesLast) {
    Upsert(Week({Numbered(1, MeetingSection::Ministry, "Gyülekezeti bibliatanulmányozás", Text("lff")),
                 Numbered(2, MeetingSection::Ministry, "Beszélgetés")}));
    const LifeAndMinistryPart& last = Stored().Parts.back();
    EXPECT_EQ(last.Number, 1);
    EXPECT_EQ(last.PartType, "Gyülekezeti bibliatanulmányozás");
    EXPECT_EQ(last.Title, "Gyülekezeti bibliatanulmányozás");
}

// People, notes, the draft flag and part ids come from the stored meeting, while labels and titles
// come from the new workbook. Parts are matched by section and number, so a renamed part keeps its
// assignees.
TEST_F(UpsertWeekTest, AReimportKeepsPeopleNotesAndIdsOfMatchedParts) {
    Upsert(SixAndStudy());
    // A copy, because the next import replaces what the store holds and the old ids are needed for
    // the comparison at the end.
    LifeAndMinistryMeeting edited = Stored();
    const Guid chairman = Guid::NewGuid(), opening = Guid::NewGuid(), closing = Guid::NewGuid();
    const Guid reader = Guid::NewGuid(), helper = Guid::NewGuid(), conductor = Guid::NewGuid(), filler = Guid::NewGuid();
    edited.ChairmanId = chairman;
    edited.OpeningPrayerId = opening;
    edited.ClosingPrayerId = closing;
    edited.ChairmanNote = "elnök megjegyzés";
    edited.OpeningPrayerNote = "nyitó";
    edited.ClosingPrayerNote = "záró";
    edited.IsDraft = true;
    edited.Parts[2].AssigneeId = reader;  // number 3, Ministry
    edited.Parts[2].AssistantId = helper;
    edited.Parts[2].AssigneeNote = "első alkalom";
    edited.Parts[2].AssistantNote = "segítő";
    edited.Parts[9].AssigneeId = conductor;  // the study, number 6, stored under its detail as title
    edited.Parts[6].AssigneeId = filler;     // a placeholder never matches
    store.meetings[kMonday] = edited;

    // The workbook renames part 3; people follow the number, not the title.
    WorkbookWeek again = SixAndStudy();
    // Index 3 here is the part that is stored at index 2, since the opening remarks at index 0 are
    // not stored.
    again.Parts[3].Title = "Beszélgetés kezdeményezése";
    again.WeekLabel = "JANUÁR 5–11. (javított)";
    EXPECT_EQ(Upsert(again), 10);

    const LifeAndMinistryMeeting& m = Stored();
    EXPECT_EQ(m.ChairmanId, chairman);
    EXPECT_EQ(m.OpeningPrayerId, opening);
    EXPECT_EQ(m.ClosingPrayerId, closing);
    EXPECT_TRUE(m.IsDraft);
    EXPECT_EQ(m.ChairmanNote, "elnök megjegyzés");
    EXPECT_EQ(m.OpeningPrayerNote, "nyitó");
    EXPECT_EQ(m.ClosingPrayerNote, "záró");
    EXPECT_EQ(m.WeekLabel, "JANUÁR 5–11. (javított)");
    EXPECT_EQ(m.Parts[2].Title, "Beszélgetés kezdeményezése");
    EXPECT_EQ(m.Parts[2].AssigneeId, reader);
    EXPECT_EQ(m.Parts[2].AssistantId, helper);
    EXPECT_EQ(m.Parts[2].AssigneeNote, "első alkalom");
    EXPECT_EQ(m.Parts[2].AssistantNote, "segítő");
    EXPECT_EQ(m.Parts[9].AssigneeId, conductor);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(m.Parts[i].Id, edited.Parts[i].Id) << i;
    EXPECT_EQ(m.Parts[9].Id, edited.Parts[9].Id);
    // Placeholders have no number to match by, so they are made anew on each import: they get new
    // ids, and the person set on the first of them is lost.
    for (std::size_t i = 6; i < 9; ++i) {
        EXPECT_FALSE(m.Parts[i].AssigneeId) << i;
        EXPECT_NE(m.Parts[i].Id, edited.Parts[i].Id) << i;
    }
}

// Both new parts match the one stored part. Its id goes to the first, because ids must stay
// distinct within the week, but the assignee is copied to both.
TEST_F(UpsertWeekTest, ASecondPartWithTheSameKeyGetsANewId) {
    Upsert(Week({Numbered(1, MeetingSection::Treasures, "Első")}));
    LifeAndMinistryMeeting edited = Stored();
    const Guid person = Guid::NewGuid();
    edited.Parts[0].AssigneeId = person;
    store.meetings[kMonday] = edited;

    Upsert(Week({Numbered(1, MeetingSection::Treasures, "Első"), Numbered(1, MeetingSection::Treasures, "Ismét")}));
    const auto& parts = Stored().Parts;
    EXPECT_EQ(parts[0].Id, edited.Parts[0].Id);
    EXPECT_NE(parts[1].Id, edited.Parts[0].Id);
    EXPECT_EQ(parts[1].AssigneeId, person);
}

// The start date is the key of a stored week, so without it there is nothing to look up or save
// under. The rest of the week is complete, which leaves the missing date as the one reason to
// refuse it.
TEST_F(UpsertWeekTest, AWeekWithoutAStartDateIsRefusedBeforeTheStoreIsRead) {
    WorkbookWeek week = SixAndStudy();
    week.StartDate.reset();
    store.failSaves = true;
    EXPECT_THROW(Upsert(week), InvalidOperationError);
    EXPECT_TRUE(store.meetings.empty());
}

// With a number, the title plays no part in the key; without one, the title decides and its case
// counts. The section is part of the key in both cases. The titles "4" and "#4" are tried because
// neither may produce the key of part number 4.
TEST(PartKey, KeepsNumberedAndTitledKeysApart) {
    EXPECT_EQ(Importer::PartKey(MeetingSection::Ministry, 4, "x"), Importer::PartKey(MeetingSection::Ministry, 4, "y"));
    EXPECT_NE(Importer::PartKey(MeetingSection::Ministry, 4, ""), Importer::PartKey(MeetingSection::Living, 4, ""));
    EXPECT_NE(Importer::PartKey(MeetingSection::Ministry, std::nullopt, "4"),
              Importer::PartKey(MeetingSection::Ministry, 4, ""));
    EXPECT_NE(Importer::PartKey(MeetingSection::Ministry, std::nullopt, "#4"),
              Importer::PartKey(MeetingSection::Ministry, 4, ""));
    EXPECT_NE(Importer::PartKey(MeetingSection::Ministry, std::nullopt, "a"),
              Importer::PartKey(MeetingSection::Ministry, std::nullopt, "A"));
}

// The text starts with a space because it is appended to a finished sentence. Titles are joined by
// a bare comma.
TEST(SkippedSuffix, NamesTheCountAndTheTitles) {
    EXPECT_EQ(Importer::SkippedSuffix({}), " No week was skipped.");
    EXPECT_EQ(Importer::SkippedSuffix({"JANUÁR 5–11.", "JANUÁR 12–18."}),
              " Skipped weeks: 2: JANUÁR 5–11.,JANUÁR 12–18.");
}

// The automatic run's due rule and remembered values; the feed is never reachable here, so every run that
// goes ahead ends without weeks.
class AutoImportTest : public ::testing::Test {
protected:
    // Takes the preferences as an argument so that a test can pass null.
    Importer Make(std::shared_ptr<core::storage::IAppPreferences> preferences) {
        return Importer(std::move(preferences), {"http://127.0.0.1:9/feed/", true, clock, sleeper});
    }
    Instant Now() const { return clock->UtcNow(); }

    std::shared_ptr<tavrel::test::MemoryPreferences> prefs = std::make_shared<tavrel::test::MemoryPreferences>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Instant(Date(2026, 3, 9), TimeOfDay(10, 0)));
    std::shared_ptr<tavrel::test::RecordingSleeper> sleeper = std::make_shared<tavrel::test::RecordingSleeper>();
    tavrel::test::MemoryMeetingStore store;
};

// With no remembered time a run is due. The boundary is inclusive: seven days exactly is due, one
// hour less is not. A call that is not due also leaves the summary untouched.
TEST_F(AutoImportTest, DueAtExactlySevenDaysNotAtSixDaysAnd23Hours) {
    Importer importer = Make(prefs);
    EXPECT_TRUE(importer.IsAutoImportDue(Now()));
    // The same instant written with another offset, which shows that points in time are compared
    // and not the local clock readings.
    importer.SetLastAutoImportUtc(Now().Add(TimeSpan::FromDays(-7)).ToOffset(120));
    EXPECT_TRUE(importer.IsAutoImportDue(Now()));
    importer.SetLastAutoImportUtc(Now().Add(TimeSpan::FromDays(-7) + TimeSpan::FromHours(1)));
    EXPECT_FALSE(importer.IsAutoImportDue(Now()));
    EXPECT_EQ(importer.AutoImportIfDue(store, Date(2026, 3, 9), false), std::nullopt);
    EXPECT_EQ(importer.LastAutoImportSummary(), "");
    importer.SetLastAutoImportUtc(Now().Add(TimeSpan::FromDays(1)));  // a time ahead of now blocks until 7 days after it
    // The remembered time is one day ahead, so this moment is 5 days and 23 hours after it. The
    // next check, at 8 days from now, is exactly seven days after it.
    EXPECT_FALSE(importer.IsAutoImportDue(Now().Add(TimeSpan::FromDays(7) + TimeSpan::FromHours(-1))));
    EXPECT_TRUE(importer.IsAutoImportDue(Now().Add(TimeSpan::FromDays(8))));
    // Text that cannot be read as a time counts as no time at all, so a damaged preference leads
    // to a run rather than blocking it.
    prefs->values[std::string(Importer::kLastAutoImportUtcKey)] = "last tuesday";
    EXPECT_FALSE(importer.LastAutoImportUtc());
    EXPECT_TRUE(importer.IsAutoImportDue(Now()));
}

// The stored text keeps the local time and its offset instead of being converted to UTC. Clearing
// the time writes an empty string under the same key.
TEST_F(AutoImportTest, TheTimeIsWrittenWithItsOffsetAndReadBack) {
    Importer importer = Make(prefs);
    Instant at(Date(2026, 3, 1), TimeOfDay(7, 15, 30), 60);
    importer.SetLastAutoImportUtc(at);
    EXPECT_EQ(prefs->values[std::string(Importer::kLastAutoImportUtcKey)], "2026-03-01T07:15:30+01:00");
    EXPECT_EQ(importer.LastAutoImportUtc(), at);
    importer.SetLastAutoImportUtc(std::nullopt);
    EXPECT_EQ(prefs->values[std::string(Importer::kLastAutoImportUtcKey)], "");
}

TEST_F(AutoImportTest, AFailedRunKeepsTheTimeAndStoresItsSummary) {
    Importer importer = Make(prefs);
    const Instant earlier = Now().Add(TimeSpan::FromDays(-10));
    importer.SetLastAutoImportUtc(earlier);
    auto result = importer.AutoImportIfDue(store, Date(2026, 3, 9), false);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Ok);
    EXPECT_EQ(result->Message, "No workbook weeks were imported.");
    EXPECT_EQ(importer.LastAutoImportSummary(), "No workbook weeks were imported.");
    EXPECT_EQ(importer.LastAutoImportUtc(), earlier);
    // A returned value means that a run took place, not that it succeeded. Because the failure
    // left the ten-day-old time alone, no force flag is needed for another attempt.
    EXPECT_TRUE(importer.AutoImportIfDue(store, Date(2026, 3, 9), false));  // due again at once
}

// Without preferences the setters have no effect, and the getters give no time and an empty
// summary, so the weekly limit does not apply.
TEST_F(AutoImportTest, WithoutPreferencesItIsAlwaysDueAndRemembersNothing) {
    Importer importer = Make(nullptr);
    importer.SetLastAutoImportUtc(Now());
    importer.SetLastAutoImportSummary(Text("x"));
    EXPECT_FALSE(importer.LastAutoImportUtc());
    EXPECT_EQ(importer.LastAutoImportSummary(), "");
    EXPECT_TRUE(importer.IsAutoImportDue(Now()));
}

}  // namespace
