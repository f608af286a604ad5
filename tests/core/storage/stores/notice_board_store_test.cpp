// The notice board: notices replicated, attachments local with their bytes, listed without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/common/errors.h"
#include "core/storage/stores/notice_board_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::NoticeBoardAttachment;
using entities::NoticeBoardItem;
using entities::NoticeCategory;

const Guid kNotice = Guid::Parse("363e99a9-0647-6a51-ba3e-25717850c26c");
const Guid kOtherNotice = Guid::Parse("0b0b0b0b-0000-0000-0000-000000000001");

class NoticeBoardStoreTest : public CommunicationTest {
protected:
    INoticeBoardStore& store() { return repo.NoticeBoard(); }

    static NoticeBoardItem Item(const Guid& id) {
        NoticeBoardItem n;
        n.Id = id;
        n.Title = "Hall cleaning";
        n.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        n.UpdatedBy = Guid::Parse("99999999-8888-7777-6666-555555555555");
        return n;
    }
    static NoticeBoardAttachment Attachment(std::string_view id, const Guid& notice, Bytes data) {
        NoticeBoardAttachment a;
        a.Id = Id(id);
        a.NoticeItemId = notice;
        a.FileName = "rota.pdf";
        a.Data = std::move(data);
        a.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        a.UpdatedBy = Guid::Parse("11111111-2222-3333-4444-555555555555");
        return a;
    }
    static Bytes Data(std::vector<std::uint8_t> bytes) { return Bytes(std::move(bytes)); }
};

TEST_F(NoticeBoardStoreTest, NoticesReadBackUnchanged) {
    NoticeBoardItem full = Item(kNotice);
    full.Category = NoticeCategory(9);
    full.Title = "";
    full.Body = "";
    full.DisplayDate = Date(2024, 3, 1);
    full.ExpiryDate = Date(2024, 12, 31);
    full.Link = "https://example.org/rota";
    full.Ordinal = -3;
    NoticeBoardItem minimal = Item(kOtherNotice);
    EXPECT_TRUE(store().GetNoticeBoardItems().empty());
    store().SaveNoticeBoardItem(full);
    store().SaveNoticeBoardItem(minimal);
    auto items = store().GetNoticeBoardItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Members(items[0]), Members(full));
    EXPECT_EQ(Members(items[1]), Members(minimal));
    EXPECT_EQ(Rows(R"(SELECT "Body", "DisplayDate", "Link" FROM "NoticeBoardItem" ORDER BY rowid)"),
              " | 2024-03-01 | https://example.org/rota\nNULL | NULL | NULL\n");
    Records r = RecordsOf("NoticeBoardItem", ToText(kNotice));
    EXPECT_EQ(r.Operation, "Upsert");
    EXPECT_EQ(r.Actor, "99999999-8888-7777-6666-555555555555");
}

TEST_F(NoticeBoardStoreTest, NoticeWithoutTitleWritesNothing) {
    NoticeBoardItem n = Item(kNotice);
    n.Title = std::nullopt;
    EXPECT_THROW(store().SaveNoticeBoardItem(n), InvalidOperationError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "NoticeBoardItem")"), 0);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(NoticeBoardStoreTest, ListingLeavesTheBytesOutAndGivesTheirStoredLength) {
    struct Case {
        const char* id;
        Bytes data;
        std::int64_t size;
        Bytes read;
    };
    const std::vector<Case> cases = {
        {"a0000000-0000-0000-0000-000000000001", Data({1, 2, 3}), 3, Data({1, 2, 3})},
        {"a0000000-0000-0000-0000-000000000002", Data({}), 0, Data({})},
        {"a0000000-0000-0000-0000-000000000003", std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        NoticeBoardAttachment a = Attachment(c.id, kNotice, c.data);
        a.Size = 999;  // not what the store keeps
        a.ContentType = "application/pdf";
        store().SaveNoticeBoardAttachment(a);
    }
    store().SaveNoticeBoardAttachment(Attachment("b0000000-0000-0000-0000-000000000001", kOtherNotice, Data({7})));

    auto listed = store().GetNoticeBoardAttachments(kNotice);
    ASSERT_EQ(listed.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(listed[i].Id, Id(cases[i].id));
        EXPECT_EQ(listed[i].FileName, "rota.pdf");
        EXPECT_EQ(listed[i].ContentType, "application/pdf");
        EXPECT_EQ(listed[i].Data, Data({}));
        EXPECT_EQ(listed[i].Size, cases[i].size);
        EXPECT_EQ(store().GetNoticeBoardAttachmentData(Id(cases[i].id)), cases[i].read);
    }
    EXPECT_EQ(Rows(R"(SELECT typeof("Data") FROM "NoticeBoardAttachment" ORDER BY rowid)"),
              "blob\nblob\nnull\nblob\n");
    EXPECT_EQ(store().GetNoticeBoardAttachmentData(Id("c0000000-0000-0000-0000-000000000000")), std::nullopt);
    EXPECT_TRUE(store().GetNoticeBoardAttachments(Id("c0000000-0000-0000-0000-000000000000")).empty());
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(NoticeBoardStoreTest, AttachmentWithoutFileNameWritesNothing) {
    NoticeBoardAttachment a = Attachment("a0000000-0000-0000-0000-000000000001", kNotice, Data({1}));
    a.FileName = std::nullopt;
    EXPECT_THROW(store().SaveNoticeBoardAttachment(a), InvalidOperationError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "NoticeBoardAttachment")"), 0);
}

TEST_F(NoticeBoardStoreTest, DriveUpdateSetsOnlyTheFileStoreMembers) {
    const Guid id = Id("a0000000-0000-0000-0000-000000000001");
    store().SaveNoticeBoardAttachment(Attachment("a0000000-0000-0000-0000-000000000001", kNotice, Data({4, 5})));
    const Instant later = At("2024-04-01T10:00:00.0000000+02:00");

    store().UpdateNoticeBoardAttachmentDrive(id, "file-1", "https://drive.example/file-1", later);
    auto a = store().GetNoticeBoardAttachments(kNotice).at(0);
    EXPECT_EQ(a.DriveFileId, "file-1");
    EXPECT_EQ(a.DriveLink, "https://drive.example/file-1");
    EXPECT_EQ(a.UpdatedAt, later);
    EXPECT_EQ(a.UpdatedBy, Guid::Parse("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(store().GetNoticeBoardAttachmentData(id), Data({4, 5}));

    store().UpdateNoticeBoardAttachmentDrive(id, "file-2", std::nullopt, later);
    EXPECT_EQ(Rows(R"(SELECT "DriveFileId", "DriveLink" FROM "NoticeBoardAttachment")"), "file-2 | NULL\n");

    EXPECT_THROW(store().UpdateNoticeBoardAttachmentDrive(id, std::nullopt, "x", later), InvalidOperationError);
    EXPECT_EQ(Rows(R"(SELECT "DriveFileId", "DriveLink" FROM "NoticeBoardAttachment")"), "file-2 | NULL\n");
    EXPECT_NO_THROW(store().UpdateNoticeBoardAttachmentDrive(Id("c0000000-0000-0000-0000-000000000000"), "f", "l",
                                                            later));
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(NoticeBoardStoreTest, NoticeDeleteRemovesItsAttachmentsAndTombstonesTheNoticeOnly) {
    store().SaveNoticeBoardItem(Item(kNotice));
    store().SaveNoticeBoardItem(Item(kOtherNotice));
    for (const char* id : {"a0000000-0000-0000-0000-000000000001", "a0000000-0000-0000-0000-000000000002",
                           "a0000000-0000-0000-0000-000000000003"})
        store().SaveNoticeBoardAttachment(Attachment(id, kNotice, Data({1})));
    store().SaveNoticeBoardAttachment(Attachment("b0000000-0000-0000-0000-000000000001", kOtherNotice, Data({2})));

    store().DeleteNoticeBoardItem(kNotice);
    EXPECT_EQ(store().GetNoticeBoardItems().size(), 1u);
    EXPECT_TRUE(store().GetNoticeBoardAttachments(kNotice).empty());
    EXPECT_EQ(store().GetNoticeBoardAttachments(kOtherNotice).size(), 1u);
    Records r = RecordsOf("NoticeBoardItem", ToText(kNotice));
    EXPECT_EQ(r.State, 0);
    EXPECT_EQ(r.Tombstones, 1);
    EXPECT_EQ(r.Operation, "Delete");
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox" WHERE "EntityType" <> 'NoticeBoardItem')"), 0);

    ExpectRepeatedDeleteTombstonesOnce("NoticeBoardItem", "c0000000-0000-0000-0000-000000000000",
                                       [&] { store().DeleteNoticeBoardItem(Id("c0000000-0000-0000-0000-000000000000")); });
}

TEST_F(NoticeBoardStoreTest, AFailedNoticeDeleteKeepsItsAttachments) {
    store().SaveNoticeBoardItem(Item(kNotice));
    store().SaveNoticeBoardAttachment(Attachment("a0000000-0000-0000-0000-000000000001", kNotice, Data({1})));
    Exec(R"(CREATE TRIGGER fail BEFORE DELETE ON "NoticeBoardItem" BEGIN SELECT RAISE(ABORT, 'no'); END;)");
    EXPECT_THROW(store().DeleteNoticeBoardItem(kNotice), DatabaseError);
    EXPECT_EQ(store().GetNoticeBoardAttachments(kNotice).size(), 1u);
    EXPECT_EQ(RecordsOf("NoticeBoardItem", ToText(kNotice)).Tombstones, 0);
}

TEST_F(NoticeBoardStoreTest, AttachmentDeleteRemovesOneRowAndRecordsNothing) {
    store().SaveNoticeBoardAttachment(Attachment("a0000000-0000-0000-0000-000000000001", kNotice, Data({1})));
    store().SaveNoticeBoardAttachment(Attachment("a0000000-0000-0000-0000-000000000002", kNotice, Data({2})));
    store().DeleteNoticeBoardAttachment(Id("a0000000-0000-0000-0000-000000000001"));
    store().DeleteNoticeBoardAttachment(Id("a0000000-0000-0000-0000-000000000001"));
    auto left = store().GetNoticeBoardAttachments(kNotice);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Id, Id("a0000000-0000-0000-0000-000000000002"));
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(NoticeBoardStoreTest, SuppressedFlowChangesNoticesWithoutChangeRecords) {
    {
        auto suppression = repo.Changes().SuppressSyncStamping();
        store().SaveNoticeBoardItem(Item(kNotice));
        store().SaveNoticeBoardItem(Item(kOtherNotice));
        store().DeleteNoticeBoardItem(kOtherNotice);
    }
    EXPECT_EQ(store().GetNoticeBoardItems().size(), 1u);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage::test
