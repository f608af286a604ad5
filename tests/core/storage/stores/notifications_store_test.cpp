// Notifications: the stored form of every member, the kind-1 key filter, and the change records of saves and
// deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/common/errors.h"
#include "core/storage/stores/notifications_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::Notification;
using entities::NotificationKind;
using entities::NotificationResponse;

class NotificationsStoreTest : public CommunicationTest {
protected:
    INotificationsStore& store() { return repo.Notifications(); }

    static Notification Make(std::string_view id, NotificationKind kind, Text link) {
        Notification n;
        n.Id = Id(id);
        n.RecipientPersonId = Id("7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10");
        n.Kind = kind;
        n.Title = "Please confirm";
        n.Link = std::move(link);
        n.CreatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        n.UpdatedAt = n.CreatedAt;
        return n;
    }
    static Notification Full() {
        Notification n = Make("363e99a9-0647-6a51-ba3e-25717850c26c", NotificationKind(7), "roster:2024-03-10|a");
        n.Title = "";
        n.Body = "";
        n.RequiresResponse = true;
        n.ResponseOptions = "yes;no";
        n.ResponseChoice = "yes";
        n.Response = NotificationResponse(42);
        n.ResponseDeadline = At("2024-03-10T08:00:00.1234567-05:30");
        n.BatchId = Id("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
        n.CreatedBy = Id("11111111-2222-3333-4444-555555555555");
        n.ReadAt = At("2024-03-09T20:00:00.0000000+00:00");
        n.RespondedAt = At("2024-03-09T21:00:00.0000000+14:00");
        n.UpdatedBy = Id("99999999-8888-7777-6666-555555555555");
        return n;
    }
    static std::vector<std::string> Links(const std::vector<Notification>& rows) {
        std::vector<std::string> out;
        for (const auto& n : rows) out.push_back(n.Link.value_or("<null>") + "#" + std::to_string(int(n.Kind)));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(NotificationsStoreTest, EmptyTableGivesEmptyLists) {
    EXPECT_TRUE(store().GetAllNotifications().empty());
    EXPECT_TRUE(store().GetAssignmentNotifications(std::nullopt).empty());
    EXPECT_TRUE(store().GetAssignmentNotifications("").empty());
    EXPECT_TRUE(store().GetNotificationsForPerson(Id("7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10")).empty());
}

TEST_F(NotificationsStoreTest, SavedNotificationsReadBackUnchanged) {
    Notification minimal = Make("0b0b0b0b-0000-0000-0000-000000000001", NotificationKind::Default, std::nullopt);
    for (const Notification& n : {Full(), minimal}) {
        SCOPED_TRACE(Members(n));
        store().SaveNotification(n);
        auto all = store().GetAllNotifications();
        auto it = std::find_if(all.begin(), all.end(), [&](const Notification& x) { return x.Id == n.Id; });
        ASSERT_NE(it, all.end());
        EXPECT_EQ(Members(*it), Members(n));
    }
    // Empty texts stay texts, absent ones are NULL; the empty batch is its all-zero text.
    EXPECT_EQ(Rows(R"(SELECT "Title", "Body", "Link", "ResponseOptions", "ReadAt", "BatchId" FROM "Notification"
                      ORDER BY "Id")"),
              "Please confirm | NULL | NULL | NULL | NULL | 00000000-0000-0000-0000-000000000000\n"
              " |  | roster:2024-03-10|a | yes;no | 2024-03-09T20:00:00.0000000+00:00 | "
              "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee\n");
}

TEST_F(NotificationsStoreTest, StoredRowsReadByTheirOwnRules) {
    // A row from before the last four columns, flags and codes as other writers left them.
    Exec(R"(INSERT INTO "Notification" ("Id", "RecipientPersonId", "Kind", "Title", "Body", "Link",
              "RequiresResponse", "Response", "CreatedAt", "CreatedBy", "ReadAt", "RespondedAt", "UpdatedAt",
              "UpdatedBy", "ResponseOptions", "ResponseChoice", "ResponseDeadline", "BatchId")
            VALUES ('{363E99A9-0647-6A51-BA3E-25717850C26C}', '7d3c3f1e2b7a4f0e9a590c2f4b1e6a10', 99, 'Old', NULL,
              NULL, -1, 17, '2024-03-09T19:05:00.0000000+01:00', '00000000-0000-0000-0000-000000000000', NULL,
              NULL, '2024-03-09T19:05:00.0000000+01:00', '00000000-0000-0000-0000-000000000000', NULL, NULL,
              NULL, NULL),
            ('0b0b0b0b-0000-0000-0000-000000000002', '7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10', 1, 'Two', NULL,
              NULL, 2, 0, '2024-03-09T19:05:00.0000000+01:00', '00000000-0000-0000-0000-000000000000', NULL,
              NULL, '2024-03-09T19:05:00.0000000+01:00', '00000000-0000-0000-0000-000000000000', NULL, NULL,
              NULL, NULL);)");
    auto all = store().GetAllNotifications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Id, Id("363e99a9-0647-6a51-ba3e-25717850c26c"));
    EXPECT_EQ(all[0].Kind, NotificationKind(99));
    EXPECT_EQ(all[0].Response, NotificationResponse(17));
    EXPECT_TRUE(all[0].RequiresResponse);
    EXPECT_TRUE(all[1].RequiresResponse);
    EXPECT_EQ(all[0].BatchId, Guid());
    EXPECT_FALSE(all[0].ResponseOptions || all[0].ResponseChoice || all[0].ResponseDeadline);
    EXPECT_EQ(store().GetNotificationsForPerson(Id("7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10")).size(), 1u);

    // One unreadable row fails the whole read; no partial list.
    Exec(R"(UPDATE "Notification" SET "CreatedBy" = 'not a guid' WHERE "Title" = 'Two')");
    EXPECT_THROW(store().GetAllNotifications(), FormatError);
}

TEST_F(NotificationsStoreTest, KeyFilterIsAnExactPrefixOfKindOneLinks) {
    const std::vector<std::pair<Text, NotificationKind>> stored = {
        {std::nullopt, NotificationKind::AssignmentConfirmation},
        {"", NotificationKind::AssignmentConfirmation},
        {"roster:2024|a", NotificationKind::AssignmentConfirmation},
        {"roster:2024|b", NotificationKind::AssignmentConfirmation},
        {"Roster:2024|c", NotificationKind::AssignmentConfirmation},
        {"roster%x", NotificationKind::AssignmentConfirmation},
        {"roster_y", NotificationKind::AssignmentConfirmation},
        {"roster:2024|a", NotificationKind::Default},
        {"roster:2024|a", NotificationKind(2)},
    };
    int i = 0;
    for (const auto& [link, kind] : stored) {
        char id[37];
        std::snprintf(id, sizeof id, "0b0b0b0b-0000-0000-0000-%012d", ++i);
        store().SaveNotification(Make(id, kind, link));
    }
    struct Case {
        Text key;
        std::vector<std::string> links;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"#1", "<null>#1", "Roster:2024|c#1", "roster%x#1", "roster:2024|a#1", "roster:2024|b#1",
                        "roster_y#1"}},
        {"", {"#1", "Roster:2024|c#1", "roster%x#1", "roster:2024|a#1", "roster:2024|b#1", "roster_y#1"}},
        {"roster:2024|", {"roster:2024|a#1", "roster:2024|b#1"}},
        {"roster:2024|a", {"roster:2024|a#1"}},
        {"roster%", {"roster%x#1"}},
        {"roster_", {"roster_y#1"}},
        {"%", {}},
        {"ROSTER", {}},
        {"roster:2024|a-and-more", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value_or("<no key>"));
        auto expected = c.links;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Links(store().GetAssignmentNotifications(c.key)), expected);
    }
}

TEST_F(NotificationsStoreTest, SaveWithoutTitleWritesNothing) {
    Notification n = Full();
    n.Title = std::nullopt;
    EXPECT_THROW(store().SaveNotification(n), InvalidOperationError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "Notification")"), 0);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(NotificationsStoreTest, SaveStampsUnderItsIdWithUpdatedByAndReplacesTheRow) {
    Notification n = Full();
    store().SaveNotification(n);
    n.Title = "Second";
    store().SaveNotification(n);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "Notification")"), 1);
    EXPECT_EQ(store().GetAllNotifications().at(0).Title, "Second");
    Records r = RecordsOf("Notification", "363e99a9-0647-6a51-ba3e-25717850c26c");
    EXPECT_EQ(r.State, 1);
    EXPECT_EQ(r.Operation, "Upsert");
    EXPECT_EQ(r.Actor, "99999999-8888-7777-6666-555555555555");
}

TEST_F(NotificationsStoreTest, DeleteRemovesTheRowAndTombstonesEvenWithoutOne) {
    store().SaveNotification(Full());
    store().SaveNotification(Make("0b0b0b0b-0000-0000-0000-000000000001", NotificationKind::Default, "x"));
    store().DeleteNotification(Full().Id);
    ASSERT_EQ(store().GetAllNotifications().size(), 1u);
    Records r = RecordsOf("Notification", ToText(Full().Id));
    EXPECT_EQ(r.State, 0);
    EXPECT_EQ(r.Tombstones, 1);
    EXPECT_EQ(r.Operation, "Delete");

    ExpectRepeatedDeleteTombstonesOnce("Notification", "0c0c0c0c-0000-0000-0000-000000000009", [&] {
        store().DeleteNotification(Id("0C0C0C0C-0000-0000-0000-000000000009"));
    });
}

TEST_F(NotificationsStoreTest, SuppressedFlowChangesRowsWithoutChangeRecords) {
    {
        auto suppression = repo.Changes().SuppressSyncStamping();
        store().SaveNotification(Full());
        store().SaveNotification(Make("0b0b0b0b-0000-0000-0000-000000000001", NotificationKind::Default, "x"));
        store().DeleteNotification(Full().Id);
    }
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "Notification")"), 1);
    EXPECT_EQ(ChangeRecordCount(), 0);
    store().DeleteNotification(Full().Id);
    EXPECT_EQ(RecordsOf("Notification", ToText(Full().Id)).Tombstones, 1);
}

}  // namespace
}  // namespace tavrel::core::storage::test
