// Assignment-confirmation keys, the index of requests and the operations on stored requests.
#include "core/scheduling/assignment_confirmations.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/entities/standard_duty_catalog.h"
#include "roster_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace entities;
using test::IdN;
using C = AssignmentConfirmations;

const Date kMonday(2024, 3, 11);

// The key is stored in Link, and an inactive request, one with RequiresResponse false, is a held
// one. The choice and the response are set independently, so a test can build a row where only one
// of them is filled.
Notification Request(int id, std::string key, int person, bool active, Text choice = std::nullopt,
                     NotificationResponse response = NotificationResponse::None) {
    Notification n;
    n.Id = IdN(id);
    n.RecipientPersonId = IdN(person);
    n.Kind = NotificationKind::AssignmentConfirmation;
    n.Link = std::move(key);
    n.RequiresResponse = active;
    n.ResponseChoice = std::move(choice);
    n.Response = response;
    return n;
}

// Keys replicate inside notification rows: the same on every device, whatever its culture.
TEST(AssignmentKeyTest, KeysAreTheSameUnderFinnishAndThaiCultures) {
    // The default locale belongs to the whole process, so it is saved here and put back after the
    // loop; other tests would otherwise run under the last culture. The loop uses EXPECT, not
    // ASSERT, so a mismatch cannot skip the restoring call.
    const icu::Locale saved = icu::Locale::getDefault();
    for (const char* culture : {"fi_FI", "th_TH@numbers=thai", "ar_EG", "en_US_POSIX"}) {
        // ICU functions do nothing when the status they receive already holds a failure, so every
        // pass starts with a new one.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(culture), status);
        // Locale-aware formatting would break this key: Finnish writes the time as 9.05, and the
        // Thai calendar counts 2024 as 2567. Hours and minutes are padded to two digits.
        EXPECT_EQ(C::KeyField(kMonday, TimeOfDay(9, 5), "Conductor"),
                  "confirm|field|2024-03-11|09:05|Conductor")
            << culture;
        EXPECT_EQ(C::KeyTask(kMonday, IdN(7), 12), "confirm|task|2024-03-11|" + IdN(7).ToString() + "|12")
            << culture;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
    EXPECT_EQ(C::KeyEletunkPart(kMonday, IdN(1), true),
              "confirm|midweek|2024-03-11|part:" + IdN(1).ToString() + "#assistant");
    EXPECT_EQ(C::KeyHelyiSzukseglet(kMonday, IdN(1)),
              "confirm|localneeds|2024-03-11|part:" + IdN(1).ToString());
    // An absent role leaves the last field empty but keeps its separator, so the key still has
    // four fields.
    EXPECT_EQ(C::KeyWeekend(kMonday, std::nullopt), "confirm|weekend|2024-03-11|");
}

TEST(AssignmentKeyTest, AreaForKeyGivesTheMondayAndTheModule) {
    DutyType attendant;
    attendant.Id = IdN(7);
    attendant.Name = std::string(standard_duty_names::kAttendant);
    // A task key carries the duty's id and not its module, so the module has to be looked up in
    // this list. Id 7 is in it and gives TaskAreaOne; id 8 is missing and gives no module, though
    // the week is still known.
    const std::vector<DutyType> duties{attendant};
    const Date sunday = kMonday.AddDays(6);
    struct Case {
        Text Key;
        Date Week;
        Optional<ScheduleModule> Module;
    };
    // Week and module are worked out separately. A key without a date falls back to
    // Date::MinValue() but keeps its module, a field key has a week and no module, and an absent
    // key has neither. A Sunday key such as 2024-03-17 belongs to the week that began on Monday
    // 2024-03-11.
    for (const Case& c :
         std::vector<Case>{{C::KeyEletunkRole(sunday, "Chairman"), kMonday, ScheduleModule::Midweek},
                           {C::KeyHelyiSzukseglet(kMonday, IdN(1)), kMonday, ScheduleModule::Midweek},
                           {C::KeyWeekend(sunday, "Reader"), kMonday, ScheduleModule::Weekend},
                           {C::KeyTask(kMonday, IdN(7), 1), kMonday, ScheduleModule::TaskAreaOne},
                           {C::KeyTask(kMonday, IdN(8), 1), kMonday, std::nullopt},  // a duty not in the list
                           {"confirm|task|2024-03-11|nope|1", kMonday, std::nullopt},
                           {C::KeyField(kMonday, TimeOfDay(9, 0), "Host"), kMonday, std::nullopt},
                           {"confirm|weekend", Date::MinValue(), ScheduleModule::Weekend},
                           {std::nullopt, Date::MinValue(), std::nullopt}}) {
        const auto [week, module] = C::AreaForKey(c.Key, duties);
        EXPECT_EQ(week, c.Week) << c.Key.value_or("(absent)");
        EXPECT_EQ(module, c.Module) << c.Key.value_or("(absent)");
    }
}

TEST(AssignmentConfirmationIndexTest, StatusFollowsHoldAndAnswer) {
    const std::string key = C::KeyWeekend(kMonday, "Reader");
    // A held request reports None even after an answer, as for person 1. For an active one the
    // choice decides: person 4 has the choice "no" and no response value, and still reads as
    // declined. The row with an empty key must not be found under that key.
    std::vector<Notification> rows{
        Request(1, key, 1, false, "yes", NotificationResponse::Accepted), Request(2, key, 2, true),
        Request(3, key, 3, true, "yes", NotificationResponse::Accepted),
        Request(4, key, 4, true, "no", NotificationResponse::None), Request(5, "", 5, true)};
    rows.push_back(Request(8, key, 6, true));
    rows.back().Kind = NotificationKind::Default;  // another kind is not indexed
    Notification older = Request(6, key, 2, false);
    Notification newer = Request(7, key, 3, true);
    rows[1].CreatedAt = Instant(Date(2024, 1, 1), TimeOfDay(0, 0));
    older.CreatedAt = Instant(Date(2023, 1, 1), TimeOfDay(0, 0));  // does not replace person 2's
    newer.CreatedAt = Instant(Date(2025, 1, 1), TimeOfDay(0, 0));  // replaces the answered one of person 3
    rows.push_back(older);
    rows.push_back(newer);
    // For one key and person the request with the latest CreatedAt counts, not the one that comes
    // last in the list. Person 2's older held row is appended last but one and still loses to the
    // 2024 row.
    C index(rows);
    EXPECT_EQ(index.Status(key, IdN(1)), ConfirmState::None);
    EXPECT_EQ(index.Status(key, IdN(2)), ConfirmState::Pending);
    EXPECT_EQ(index.Status(key, IdN(3)), ConfirmState::Pending);
    EXPECT_EQ(index.Status(key, IdN(4)), ConfirmState::Declined);
    EXPECT_EQ(index.Status("", IdN(5)), ConfirmState::None);
    EXPECT_EQ(index.Status(key, IdN(6)), ConfirmState::None);
    EXPECT_EQ(index.Status(key, Guid()), ConfirmState::None);
    // A value outside the enumeration must get the same marker as None.
    EXPECT_EQ(C::Marker(static_cast<ConfirmState>(7)), C::Marker(ConfirmState::None));

    // Updates the index in memory without loading it again. The key now belongs to person 8, so
    // person 2's pending state goes away, and with false as last argument person 8 shows nothing
    // yet.
    index.NoteAssigned(key, IdN(8), false);
    EXPECT_EQ(index.Status(key, IdN(2)), ConfirmState::None);
    EXPECT_EQ(index.Status(key, IdN(8)), ConfirmState::None);
    // The same person can be noted again; true now turns the missing state into Pending.
    index.NoteAssigned(key, IdN(8), true);
    EXPECT_EQ(index.Status(key, IdN(8)), ConfirmState::Pending);
}

// The operations on stored requests, over the real notifications store.
class ConfirmationStoreTest : public test::RosterFixture {
protected:
    void SetUp() override { RequireConfirmations(true); }
    // Uses the same profile id each time, so a test that calls it after SetUp changes the setting
    // of the one profile.
    void RequireConfirmations(bool required) {
        RidedorudureProfile profile;
        profile.Id = IdN(4242);
        profile.Code = "100-200-300";
        profile.RequireAssignmentConfirmations = required;
        repo.Profile().SaveRidedorudureProfile(profile);
    }
    // Takes the rows by value because it fills in the title before saving.
    void Store(std::vector<Notification> rows) {
        for (Notification& n : rows) {
            n.Title = "Please confirm";
            repo.Notifications().SaveNotification(n);
        }
    }
    // No filter is passed, so requests for different people and keys come back together.
    std::vector<Notification> Stored() {
        return repo.Notifications().GetAssignmentNotifications(std::nullopt);
    }
    Notification StoredOf(int id) {
        for (const Notification& n : Stored())
            if (n.Id == IdN(id)) return n;
        // ASSERT and FAIL return without a value and cannot be used in a function that returns
        // one. ADD_FAILURE records the failure, and the empty notification lets the test go on.
        ADD_FAILURE() << "no request " << id;
        return {};
    }
    std::vector<Guid> StoredIds() {
        std::vector<Guid> ids;
        for (const Notification& n : Stored()) ids.push_back(n.Id);
        // Sorted by text so that comparisons do not depend on the order in which the store returns
        // its rows.
        std::sort(ids.begin(), ids.end(),
                  [](const Guid& a, const Guid& b) { return a.ToString() < b.ToString(); });
        return ids;
    }
    const std::string key = C::KeyWeekend(kMonday, "Reader");
};

TEST_F(ConfirmationStoreTest, AnEmptyPersonDeletesTheKeysRequestsAndCreatesNone) {
    Store({Request(1, key, 1, true), Request(2, key, 2, false), Request(3, key + "x", 1, true)});
    // An empty guid means that nobody holds the assignment any more. Active and held requests for
    // the key both go, and the active flag at the end does not lead to a new request.
    C::SetAssignment(repo, key, Guid(), "Reader", kMonday, IdN(9), true);
    EXPECT_EQ(StoredIds(), std::vector<Guid>{IdN(3)});  // a key that only begins with it stays
    // Each deletion leaves a tombstone for synchronization, one for request 1 and one for request
    // 2.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone" WHERE "EntityType" = 'Notification')"), 2);
}

TEST_F(ConfirmationStoreTest, MovingAnAssignmentReplacesTheRequestAndTheSamePersonChangesNothing) {
    Store({Request(1, key, 1, true)});
    // Without a date the title and body use their short wording, and false as last argument
    // creates the new request already held.
    C::SetAssignment(repo, key, IdN(2), "Reader", std::nullopt, IdN(9), false);
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    const Notification n = rows[0];
    EXPECT_EQ(n.RecipientPersonId, IdN(2));
    EXPECT_EQ(n.Link, key);
    EXPECT_FALSE(n.RequiresResponse);
    EXPECT_EQ(n.Title, "Please confirm: Reader");
    EXPECT_EQ(n.Body,
              "You have been given an assignment: Reader. Please confirm that you can take it, or decline.");
    EXPECT_FALSE(n.ResponseChoice);
    EXPECT_EQ(n.CreatedBy, IdN(9));
    EXPECT_EQ(n.UpdatedBy, IdN(9));

    // The highest timestamp is compared, so a rewrite of the row would show even if the number of
    // outbox rows stayed the same.
    const std::int64_t outbox = Count(R"(SELECT max("HlcTimestamp") FROM "sync_outbox")");
    // The person already has a request, so the new label, date and active flag are all ignored.
    // Changing the hold state needs one of the hold or release calls.
    C::SetAssignment(repo, key, IdN(2), "Other label", kMonday, IdN(9), true);
    EXPECT_EQ(Count(R"(SELECT max("HlcTimestamp") FROM "sync_outbox")"), outbox);
    EXPECT_EQ(Stored()[0].Title, "Please confirm: Reader");
}

TEST_F(ConfirmationStoreTest, ADatedRequestNamesItsDate) {
    C::SetAssignment(repo, key, IdN(2), "Reader", kMonday, IdN(9), true);
    const Notification n = Stored().at(0);
    EXPECT_TRUE(n.RequiresResponse);
    // Only the fixed beginnings are compared, which leaves the wording of the date open.
    EXPECT_TRUE(n.Title->starts_with("Please confirm: Reader - "));
    EXPECT_TRUE(n.Body->starts_with("You have been given the assignment Reader on "));
}

TEST_F(ConfirmationStoreTest, WithoutRequiredConfirmationsOtherPeoplesRequestsStillGo) {
    RequireConfirmations(false);
    Store({Request(1, key, 1, true)});
    // Removing the previous person's request does not depend on the setting; only the creation of
    // a new one does. Person 1's request goes and person 2 gets none.
    C::SetAssignment(repo, key, IdN(2), "Reader", kMonday, IdN(9), true);
    EXPECT_TRUE(Stored().empty());
}

TEST_F(ConfirmationStoreTest, ClearAllPendingKeepsOnlyAnsweredRequests) {
    // Request 3 has a choice but no response value and still counts as answered. Being held does
    // not protect request 2, which has no choice.
    Store({Request(1, key, 1, true), Request(2, key, 2, false), Request(3, key, 3, false, "yes")});
    C::ClearAllPending(repo);
    EXPECT_EQ(StoredIds(), std::vector<Guid>{IdN(3)});
}

TEST_F(ConfirmationStoreTest, HoldingAModuleWeekSkipsAnsweredRequestsOtherWeeksAndFieldKeys) {
    const std::string nextWeek = C::KeyWeekend(kMonday.AddDays(7), "Reader");
    const std::string field = C::KeyField(kMonday, TimeOfDay(9, 0), "Host");
    Store({Request(1, key, 1, true), Request(2, key, 2, true, "yes"), Request(3, nextWeek, 3, true),
           Request(4, field, 4, true), Request(5, key, 5, false)});
    // The week must be given by its Monday. A Tuesday equals no key's week, so nothing changes and
    // nothing fails. The empty duty list is enough because weekend keys do not need one.
    C::HoldForModule(repo, kMonday.AddDays(1), ScheduleModule::Weekend, {}, IdN(9));  // not a Monday
    EXPECT_TRUE(StoredOf(1).RequiresResponse);

    C::HoldForModule(repo, kMonday, ScheduleModule::Weekend, {}, IdN(9));
    std::vector<bool> active;
    for (int id = 1; id <= 5; ++id) active.push_back(StoredOf(id).RequiresResponse);
    // Only request 1 changes. Request 2 has an answer, 3 belongs to the next week, 4 has a field
    // key that maps to no module, and 5 was held from the start.
    EXPECT_EQ(active, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(StoredOf(1).UpdatedBy, IdN(9));
    EXPECT_EQ(StoredOf(5).UpdatedBy, Guid());  // already held: not saved again

    Notification answered = StoredOf(2);
    answered.RequiresResponse = false;  // a held request with an answer
    repo.Notifications().SaveNotification(answered);
    // Releasing is not the mirror image of holding: holding skips answered requests, but releasing
    // also makes the answered request 2 active again.
    C::ReleaseForModule(repo, kMonday, ScheduleModule::Weekend, {}, IdN(9));
    for (int id : {1, 2, 5}) EXPECT_TRUE(StoredOf(id).RequiresResponse) << id;
}

TEST_F(ConfirmationStoreTest, AFieldServiceMeetingIsHeldForAllItsRolesAndNoOtherStartTime) {
    Store({Request(1, C::KeyField(kMonday, TimeOfDay(9, 0), "Host"), 1, true),
           Request(2, C::KeyField(kMonday, TimeOfDay(9, 0), "Conductor"), 2, true),
           Request(3, C::KeyField(kMonday, TimeOfDay(9, 30), "Host"), 3, true),
           Request(4, C::KeyWeekend(kMonday, "Host"), 4, true)});
    // Field keys belong to no module, so they have their own call. It matches the date and start
    // time and ignores the role, so both 9:00 requests are held while 9:30 and the weekend key
    // stay active.
    C::SetFieldOccurrenceActive(repo, kMonday, TimeOfDay(9, 0), false, IdN(9));
    std::vector<bool> active;
    for (int id = 1; id <= 4; ++id) active.push_back(StoredOf(id).RequiresResponse);
    EXPECT_EQ(active, (std::vector<bool>{false, false, true, true}));
}

}  // namespace
}  // namespace tavrel::core::scheduling
