/*
 * Checks the ids and keys of field service records, when a report counts as empty, and when a
 * meeting time is open to everyone. Ids are computed from the identifying values, so the same
 * person and date give the same id wherever it is made. The expected strings are fixed results: if
 * one of them fails, the computation has changed, and adjusting the string would hide that.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/entities/field_service.h"

namespace tavrel::core::entities {
namespace {

// The frozen ids below are computed from this value, so changing it invalidates them.
const Guid kAnna = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
const Guid kBen = Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");

TEST(FieldServiceMakeIdTest, IdsAreFrozen) {
    // Stored and synchronised between installations: these values must never change. They are the
    // ids of "FieldServiceActivity:<person>|2026-03-07" and "FieldServiceReport:<person>|2026|03".
    EXPECT_EQ(FieldServiceActivity::MakeId(kAnna, Date(2026, 3, 7)).ToString(), "5408eee6-2819-935d-a08d-241147f9f8a5");
    EXPECT_EQ(FieldServiceReport::MakeId(kAnna, 2026, 3).ToString(), "2d90ebf9-a3c8-ae5c-a121-9378c3a8b670");
}

TEST(FieldServiceMakeIdTest, EveryIdentifyingValueCountsAndThePrefixesKeepTheKindsApart) {
    std::set<Guid> ids = {
        FieldServiceActivity::MakeId(kAnna, Date(2026, 3, 7)), FieldServiceActivity::MakeId(kAnna, Date(2026, 3, 8)),
        FieldServiceActivity::MakeId(kBen, Date(2026, 3, 7)),  FieldServiceReport::MakeId(kAnna, 2026, 3),
        FieldServiceReport::MakeId(kAnna, 2026, 4),            FieldServiceReport::MakeId(kAnna, 2027, 3),
        FieldServiceReport::MakeId(kBen, 2026, 3),
    };
    // Each entry differs from another in person, day, month, year or kind. If one of those were
    // ignored, two entries would fall together and the set would be smaller.
    EXPECT_EQ(ids.size(), 7u);
    // Making an id twice gives the same result, so nothing random goes into it.
    EXPECT_EQ(FieldServiceActivity::MakeId(kAnna, Date(2026, 3, 7)), FieldServiceActivity::MakeId(kAnna, Date(2026, 3, 7)));
    EXPECT_EQ(FieldServiceReport::MakeId(kBen, 2026, 12), FieldServiceReport::MakeId(kBen, 2026, 12));
    // Year 2026 month 1 and year 202 month 61 must not collide through the digits.
    EXPECT_NE(FieldServiceReport::MakeId(kAnna, 2026, 1), FieldServiceReport::MakeId(kAnna, 202, 61));
}

TEST(FieldServiceAssignmentTest, KeyTextIsTheStoredDateAndTimeJoinedByABar) {
    FieldServiceAssignment a;
    a.Date = Date(2026, 3, 7);
    a.StartTime = TimeOfDay(9, 30);
    // The key writes seven fraction digits even when they are zero, unlike the plain text form of
    // a time.
    EXPECT_EQ(a.KeyText(), "2026-03-07|09:30:00.0000000");
    // 5,000,000 ticks of 100 nanoseconds are half a second.
    EXPECT_EQ(FieldServiceAssignment::KeyText(Date(1, 1, 1), TimeOfDay(23, 59, 59, 5'000'000)),
              "0001-01-01|23:59:59.5000000");
    EXPECT_NE(FieldServiceAssignment::KeyText(a.Date, TimeOfDay(9, 0)), a.KeyText());
}

// Each row changes one thing in an otherwise empty report. The lambdas capture nothing, which is
// what lets them convert to this function pointer.
struct ReportCase {
    const char* what;
    void (*change)(FieldServiceReport&);
    bool empty;
};

class ReportIsEmpty : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportIsEmpty, ReportsNothingOnlyWhenEveryValueIsUnset) {
    FieldServiceReport r;
    r.Hours = 0;
    r.CreditHours = 0;
    r.Note = "   ";
    // Year and month say which report it is, not what was reported, so setting them must leave it
    // empty.
    r.Year = 2026;
    r.Month = 3;
    GetParam().change(r);
    EXPECT_EQ(r.IsEmpty(), GetParam().empty) << GetParam().what;
}

// Numbers count as soon as they differ from zero, which is why -1 hours is not empty while zero
// studies are. A note counts when something other than white space is in it.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportIsEmpty,
    ::testing::Values(ReportCase{"zeros, none and a blank note", [](FieldServiceReport&) {}, true},
                      ReportCase{"absent note", [](FieldServiceReport& r) { r.Note.reset(); }, true},
                      ReportCase{"reported late", [](FieldServiceReport& r) { r.ReportedLate = true; }, false},
                      ReportCase{"participated", [](FieldServiceReport& r) { r.Participated = true; }, false},
                      ReportCase{"auxiliary pioneer", [](FieldServiceReport& r) { r.AuxiliaryPioneer = true; }, false},
                      ReportCase{"one hour", [](FieldServiceReport& r) { r.Hours = 1; }, false},
                      ReportCase{"negative hours", [](FieldServiceReport& r) { r.Hours = -1; }, false},
                      ReportCase{"studies", [](FieldServiceReport& r) { r.BibleStudies = 2; }, false},
                      ReportCase{"zero studies", [](FieldServiceReport& r) { r.BibleStudies = 0; }, true},
                      ReportCase{"credit", [](FieldServiceReport& r) { r.CreditHours = 3; }, false},
                      ReportCase{"a note", [](FieldServiceReport& r) { r.Note = " x "; }, false}));

TEST(FieldServiceMeetingTimeTest, AdmitsEveryoneWhenCombinedUnlimitedOrListingEveryGroup) {
    ServiceGroup g1, g2;
    g1.Id = kAnna;
    g2.Id = kBen;
    const std::vector<ServiceGroup> groups = {g1, g2};
    FieldServiceMeetingTime t;
    EXPECT_TRUE(t.AdmitsEveryone(false, groups));  // no groups listed
    // One of two groups is listed, so the time is limited, unless the flag in the first argument
    // is set as in the check after next.
    t.GroupIds = {kAnna};
    EXPECT_FALSE(t.AdmitsEveryone(false, groups));
    EXPECT_TRUE(t.AdmitsEveryone(true, groups));
    // Listed in the opposite order to groups: what matters is that each group is covered.
    t.GroupIds = {kBen, kAnna};
    EXPECT_TRUE(t.AdmitsEveryone(false, groups));
    t.GroupIds = {Guid::NewGuid()};  // only a group that no longer exists
    // An id that matches no group still makes the list non-empty, so it must not be read as having
    // no limit.
    EXPECT_FALSE(t.AdmitsEveryone(false, groups));
}

}  // namespace
}  // namespace tavrel::core::entities
