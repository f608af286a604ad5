// Companion-app users and installs, and user activity: stored forms, keys used exactly, change records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/common/errors.h"
#include "core/storage/stores/companion_app_store.h"
#include "core/storage/stores/user_activity_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::MobileAppInstall;
using entities::MobileAppUser;
using entities::UserActivity;

const Guid kPerson = Guid::Parse("7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10");
const Guid kActor = Guid::Parse("99999999-8888-7777-6666-555555555555");

// Shortcuts to the two stores of the repository and builders for sample entities. Rows are checked
// through the stores and as raw columns, change records through the base fixture.
class CompanionAppStoreTest : public CommunicationTest {
protected:
    ICompanionAppStore& store() { return repo.CompanionApp(); }
    IUserActivityStore& activity() { return repo.UserActivities(); }

    // The id may be absent, which one test needs. LastSeenUtc, platform and the version members
    // keep their defaults, so a test sets just the ones it is about.
    static MobileAppInstall Install(Text deviceId) {
        MobileAppInstall i;
        i.DeviceId = std::move(deviceId);
        i.PersonId = kPerson;
        i.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        i.UpdatedBy = kActor;
        return i;
    }
    static UserActivity Activity(const Guid& person, Text platform) {
        UserActivity a;
        a.PersonId = person;
        // The seven fractional digits must survive the round trip, so a store that cut the time to
        // milliseconds would fail the comparison.
        a.LastSeenUtc = At("2024-03-09T18:05:00.1234567+00:00");
        a.Platform = std::move(platform);
        a.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        a.UpdatedBy = kActor;
        return a;
    }
};

TEST_F(CompanionAppStoreTest, EmptyTablesGiveEmptyLists) {
    EXPECT_TRUE(store().GetAllMobileAppUsers().empty());
    EXPECT_TRUE(store().GetAllMobileAppInstalls().empty());
    EXPECT_TRUE(activity().GetAllUserActivity().empty());
}

TEST_F(CompanionAppStoreTest, UsersReadBackWithTheirPinAndStoredFlag) {
    // The PIN is text: stored as a number, "0042" would lose its leading zeros.
    MobileAppUser withPin{kPerson, "0042", true, At("2024-03-09T19:05:00.0000000+01:00"), kActor};
    // The opposite case in every member: no PIN, flag off, default time and the empty Guid as
    // actor.
    MobileAppUser withoutPin{Id("0b0b0b0b-0000-0000-0000-000000000001"), std::nullopt, false, Instant(), Guid()};
    store().SaveMobileAppUser(withPin);
    store().SaveMobileAppUser(withoutPin);
    auto users = store().GetAllMobileAppUsers();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(Members(users[0]), Members(withPin));
    EXPECT_EQ(Members(users[1]), Members(withoutPin));
    // The raw columns show that the flag is stored as 1 or 0 and that a missing PIN is NULL, not
    // an empty string.
    EXPECT_EQ(Rows(R"(SELECT "Pin", "Delegate" FROM "MobileAppUser" ORDER BY rowid)"), "0042 | 1\nNULL | 0\n");
    // The actor of the change record comes from the UpdatedBy of the entity, also when that is the
    // empty Guid.
    EXPECT_EQ(RecordsOf("MobileAppUser", ToText(kPerson)).Actor, ToText(kActor));
    EXPECT_EQ(RecordsOf("MobileAppUser", ToText(withoutPin.PersonId)).Actor, ToText(Guid()));

    // Other writers' forms: any non-zero flag is set, any standard Guid text is the same person.
    Exec(R"(UPDATE "MobileAppUser" SET "Delegate" = -1, "PersonId" = '{7D3C3F1E-2B7A-4F0E-9A59-0C2F4B1E6A10}'
            WHERE "Pin" = '0042';
            UPDATE "MobileAppUser" SET "Delegate" = 2 WHERE "Pin" IS NULL;)");
    // The rows now hold -1 and 2 as flags and a braced upper-case guid. Reading has to accept
    // these forms although the store itself writes others.
    users = store().GetAllMobileAppUsers();
    EXPECT_EQ(users[0].PersonId, kPerson);
    EXPECT_TRUE(users[0].Delegate);
    EXPECT_TRUE(users[1].Delegate);
}

TEST_F(CompanionAppStoreTest, InstallDeviceIdIsUsedExactly) {
    // The blanks at both ends are part of the id. Together with "device a" below this shows that
    // ids are neither trimmed nor compared without regard to case.
    MobileAppInstall blanks = Install(" Device A ");
    // An empty version must stay distinct from the absent DeviceModel: the raw rows show an empty
    // text for one and NULL for the other.
    blanks.AppVersion = "";
    blanks.Platform = "ios";
    MobileAppInstall lower = Install("device a");
    // The offset is kept as given. A conversion to UTC would change the stored text expected
    // below.
    lower.LastSeenUtc = At("2024-03-09T19:05:00.0000000-07:00");
    store().SaveMobileAppInstall(blanks);
    store().SaveMobileAppInstall(lower);
    // An empty id is a usable key with a row and a change record of its own, unlike an absent id,
    // which the store refuses.
    store().SaveMobileAppInstall(Install(""));
    auto installs = store().GetAllMobileAppInstalls();
    ASSERT_EQ(installs.size(), 3u);
    EXPECT_EQ(Members(installs[0]), Members(blanks));
    EXPECT_EQ(Members(installs[1]), Members(lower));
    EXPECT_EQ(Rows(R"(SELECT "AppVersion", "DeviceModel", "LastSeenUtc" FROM "MobileAppInstall" ORDER BY rowid)"),
              " | NULL | 0001-01-01T00:00:00.0000000+00:00\n"
              "NULL | NULL | 2024-03-09T19:05:00.0000000-07:00\n"
              "NULL | NULL | 0001-01-01T00:00:00.0000000+00:00\n");
    EXPECT_EQ(RecordsOf("MobileAppInstall", " Device A ").Operation, "Upsert");
    EXPECT_EQ(RecordsOf("MobileAppInstall", "").Operation, "Upsert");

    // The id without blanks matches no row, so all three installs remain. The call still writes a
    // tombstone for "Device A", which the last check of this test finds.
    store().DeleteMobileAppInstall("Device A");
    EXPECT_EQ(store().GetAllMobileAppInstalls().size(), 3u);
    store().DeleteMobileAppInstall(" Device A ");
    installs = store().GetAllMobileAppInstalls();
    ASSERT_EQ(installs.size(), 2u);
    EXPECT_EQ(installs[0].DeviceId, "device a");
    EXPECT_EQ(RecordsOf("MobileAppInstall", " Device A ").Tombstones, 1);
    EXPECT_EQ(RecordsOf("MobileAppInstall", "Device A").Tombstones, 1);
}

TEST_F(CompanionAppStoreTest, InstallSavedTwiceKeepsOneRow) {
    MobileAppInstall i = Install("A1");
    store().SaveMobileAppInstall(i);
    // The second save differs in this member only, so reading "17.4" proves that the existing row
    // was updated. The outbox keeps one entry for the key.
    i.OsVersion = "17.4";
    store().SaveMobileAppInstall(i);
    auto installs = store().GetAllMobileAppInstalls();
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0].OsVersion, "17.4");
    EXPECT_EQ(RecordsOf("MobileAppInstall", "A1").Outbox, 1);
}

TEST_F(CompanionAppStoreTest, InstallWithoutDeviceIdWritesNothing) {
    // An install without an id has no key. The call must throw and leave both the table and the
    // change records empty.
    EXPECT_THROW(store().SaveMobileAppInstall(Install(std::nullopt)), InvalidOperationError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "MobileAppInstall")"), 0);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(CompanionAppStoreTest, RepeatedDeletesOfUnknownKeysTombstoneOnce) {
    // The helper runs the lambda twice and expects one tombstone and one outbox entry, with a
    // later clock value after the second run.
    ExpectRepeatedDeleteTombstonesOnce("MobileAppInstall", "never-saved",
                                       [&] { store().DeleteMobileAppInstall("never-saved"); });
    ExpectRepeatedDeleteTombstonesOnce("UserActivity", ToText(kPerson), [&] { activity().DeleteUserActivity(kPerson); });
}

TEST_F(CompanionAppStoreTest, UserActivityReadsBackAndSwitchesBetweenUpsertAndDelete) {
    // An absent platform and an empty one must stay apart in storage and after reading.
    UserActivity none = Activity(kPerson, std::nullopt);
    UserActivity empty = Activity(Id("0b0b0b0b-0000-0000-0000-000000000001"), "");
    activity().SaveUserActivity(none);
    activity().SaveUserActivity(empty);
    auto all = activity().GetAllUserActivity();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(Members(all[0]), Members(none));
    EXPECT_EQ(Members(all[1]), Members(empty));
    // The first line is the NULL of the absent platform. The second is blank, which is the empty
    // text followed by its newline.
    EXPECT_EQ(Rows(R"(SELECT "Platform" FROM "UserActivity" ORDER BY rowid)"), "NULL\n\n");

    // Delete and save take turns on one key. The delete removes the sync state and turns the
    // outbox entry into "Delete"; the save then removes the tombstone and turns it back into
    // "Upsert". The outbox never holds two entries for the key.
    activity().DeleteUserActivity(kPerson);
    Records r = RecordsOf("UserActivity", ToText(kPerson));
    EXPECT_EQ(r.Operation, "Delete");
    EXPECT_EQ(r.State, 0);
    activity().SaveUserActivity(none);
    r = RecordsOf("UserActivity", ToText(kPerson));
    EXPECT_EQ(r.Tombstones, 0);
    EXPECT_EQ(r.Outbox, 1);
    EXPECT_EQ(r.Operation, "Upsert");
    EXPECT_EQ(r.Actor, ToText(kActor));
}

TEST_F(CompanionAppStoreTest, SuppressedFlowChangesRowsWithoutChangeRecords) {
    {
        // Lives until the end of the inner block, so the writes run without stamping and the
        // checks follow once it is over.
        auto suppression = repo.Changes().SuppressSyncStamping();
        store().SaveMobileAppUser(MobileAppUser{kPerson, "1", false, Instant(), kActor});
        store().SaveMobileAppInstall(Install("A1"));
        store().SaveMobileAppInstall(Install("A2"));
        store().DeleteMobileAppInstall("A2");
        activity().SaveUserActivity(Activity(kPerson, "android"));
        // This person has no row. Outside suppression such a delete leaves a tombstone, so the
        // zero count below covers that path too.
        activity().DeleteUserActivity(Id("0b0b0b0b-0000-0000-0000-000000000001"));
    }
    EXPECT_EQ(store().GetAllMobileAppUsers().size(), 1u);
    EXPECT_EQ(store().GetAllMobileAppInstalls().size(), 1u);
    EXPECT_EQ(activity().GetAllUserActivity().size(), 1u);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage::test
