// Slot templates, swap requests and week publication states, on a real encrypted database.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using namespace entities;

using tavrel::test::IdN;

// Saves slot templates, swap requests and week publication states through their repo accessors,
// then reads them back both as entities and as raw columns. The raw view shows how enums, flags
// and absent values are stored, and what lands in the outbox. Some tests then overwrite a flag
// with raw SQL to see how a number other than 0 or 1 is read.
class RosterSideStoresTest : public test::RepositoryFixture {};

TEST_F(RosterSideStoresTest, ATemplateKeepsItsCadenceAndAnAbsentWeekOfMonthIsNull) {
    SlotTemplate t;
    t.Id = IdN(1);
    t.EventType = EventType::Weekend;
    t.DutyTypeId = IdN(2);
    t.OrderIndex = 3;
    // The cadence is present and just its week is absent, which is a different case from having no
    // cadence at all. In the raw row the kind is stored as the number 1 and the missing week as
    // NULL.
    t.Cadence = Cadence{CadenceKind::NthWeekOfMonth, std::nullopt};
    t.IsActive = false;
    repo.SlotTemplates().SaveSlotTemplate(t);
    EXPECT_EQ(Rows(R"(SELECT "CadenceKind", "CadenceWeekOfMonth", "IsActive" FROM "SlotTemplate")"),
              "1 | NULL | 0\n");
    auto found = repo.SlotTemplates().FindSlotTemplate(t.Id);
    ASSERT_TRUE(found && found->Cadence);
    EXPECT_EQ(found->Cadence->Kind, CadenceKind::NthWeekOfMonth);
    EXPECT_FALSE(found->Cadence->WeekOfMonth);
    EXPECT_FALSE(found->IsActive);
    EXPECT_TRUE(repo.SlotTemplates().GetSlotTemplatesForEventType(EventType::Midweek).empty());
    EXPECT_EQ(repo.SlotTemplates().GetSlotTemplatesForEventType(EventType::Weekend).size(), 1u);

    // A reader that compared the column with 1 would return false for -1, so this pins the rule
    // that a non-zero flag is true.
    Exec(R"(UPDATE "SlotTemplate" SET "IsActive" = -1)");
    EXPECT_TRUE(repo.SlotTemplates().FindSlotTemplate(t.Id)->IsActive);
}

TEST_F(RosterSideStoresTest, ATemplateWithoutACadenceIsNotWritten) {
    SlotTemplate t;
    t.Id = IdN(1);
    // Cadence was left unset, and the error comes before either the row or its outbox entry is
    // written.
    EXPECT_THROW(repo.SlotTemplates().SaveSlotTemplate(t), ArgumentError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "SlotTemplate")"), 0);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox")"), 0);
    // No template with this id was ever stored, and the delete still leaves a tombstone.
    repo.SlotTemplates().DeleteSlotTemplate(IdN(1));
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone" WHERE "EntityType" = 'SlotTemplate')"), 1);
}

TEST_F(RosterSideStoresTest, SwapRequestsAreStampedWithTheEmptyActorAndReadPerSlot) {
    SwapRequest r;
    r.Id = IdN(1);
    r.AssignmentSlotId = IdN(10);
    r.RequestedByPersonId = IdN(20);
    repo.SwapRequests().SaveSwapRequest(r);
    // The second save reuses the id, so it replaces the stored request. The read below finds one
    // request, with the new status.
    r.Status = SwapRequestStatus::Approved;
    r.ResolvedByPersonId = IdN(30);
    r.ResolvedAt = ParseInstant("2024-03-01T08:00:00.0000000+02:00");
    repo.SwapRequests().SaveSwapRequest(r);

    const auto read = repo.SwapRequests().GetSwapRequestsForSlot(IdN(10));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Status, SwapRequestStatus::Approved);
    EXPECT_EQ(read[0].ResolvedAt, r.ResolvedAt);
    EXPECT_FALSE(read[0].ProposedReplacementPersonId);
    EXPECT_TRUE(repo.SwapRequests().GetSwapRequestsForSlot(IdN(11)).empty());
    // Two saves leave one outbox line, because a later stamp replaces the earlier one. Persons 20
    // and 30 are named in the request, but neither is taken as the actor of the change.
    EXPECT_EQ(Rows(R"(SELECT "UpdatedBy" FROM "sync_outbox")"), ToText(Guid()) + "\n");
}

// The week start is the invariant date text under any culture, so a settings change cannot fail the read.
TEST_F(RosterSideStoresTest, AWeekStartWrittenUnderFinnishAndThaiCulturesIsTheInvariantDateText) {
    // The ICU default locale belongs to the whole process, so it is put back at the end or later
    // tests would run under the last one set here. EXPECT checks continue after a failure, so a
    // failed comparison does not skip the restore.
    const icu::Locale saved = icu::Locale::getDefault();
    int n = 0;
    // These cultures differ in how they write dates: Finnish puts the day first, and the Thai
    // locale counts Buddhist years, in which 2024 is 2567. Each pass saves its own row, so
    // DISTINCT yields a single line just when all three texts agree.
    for (const char* culture : {"fi_FI", "th_TH", "en_US_POSIX"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(culture), status);
        WeekPublishState s;
        s.Id = IdN(++n);
        s.WeekStart = Date(2024, 3, 4);
        s.Module = ScheduleModule::Weekend;
        s.Published = true;
        repo.WeekPublishStates().SaveWeekPublishState(s);
    }
    EXPECT_EQ(Rows(R"(SELECT DISTINCT "WeekStart" FROM "WeekPublishState")"), "2024-03-04\n");
    for (const auto& s : repo.WeekPublishStates().GetAllWeekPublishStates())
        EXPECT_EQ(s.WeekStart, Date(2024, 3, 4));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
}

TEST_F(RosterSideStoresTest, AStoredPublishedFlagOfAnyNonZeroValueReadsTrue) {
    WeekPublishState s;
    s.Id = IdN(1);
    s.WeekStart = Date(2024, 3, 6);  // not a Monday: stored as given
    // The module is set by number and comes back as 9, so neither the save nor the read checks it
    // against a list.
    s.Module = static_cast<ScheduleModule>(9);
    repo.WeekPublishStates().SaveWeekPublishState(s);
    EXPECT_FALSE(repo.WeekPublishStates().GetAllWeekPublishStates()[0].Published);
    Exec(R"(UPDATE "WeekPublishState" SET "Published" = 2)");
    // The element is copied because the vector returned by the call is gone after this statement.
    const auto read = repo.WeekPublishStates().GetAllWeekPublishStates()[0];
    EXPECT_TRUE(read.Published);
    EXPECT_EQ(read.WeekStart, Date(2024, 3, 6));
    EXPECT_EQ(static_cast<int>(read.Module), 9);
}

}  // namespace
}  // namespace tavrel::core::storage
