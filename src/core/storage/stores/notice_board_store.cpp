#include "core/storage/stores/notice_board_store.h"

#include <string>

#include "core/storage/frames/required_text.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

using entities::NoticeBoardAttachment;
using entities::NoticeBoardItem;

const ColumnTable<NoticeBoardItem>& ItemColumns() {
    static const ColumnTable<NoticeBoardItem> table(
        "NoticeBoardItem",
        {Col<&NoticeBoardItem::Id>("Id"), Col<&NoticeBoardItem::Category>("Category"),
         RequiredTextCol<&NoticeBoardItem::Title>("Title"), Col<&NoticeBoardItem::Body>("Body"),
         Col<&NoticeBoardItem::DisplayDate>("DisplayDate"), Col<&NoticeBoardItem::ExpiryDate>("ExpiryDate"),
         Col<&NoticeBoardItem::Link>("Link"), Col<&NoticeBoardItem::Ordinal>("Ordinal"),
         Col<&NoticeBoardItem::UpdatedAt>("UpdatedAt"), Col<&NoticeBoardItem::UpdatedBy>("UpdatedBy")});
    return table;
}

// What a save stores: every member but Size, the bytes included.
const ColumnTable<NoticeBoardAttachment>& AttachmentColumns() {
    static const ColumnTable<NoticeBoardAttachment> table(
        kNoticeBoardAttachmentTable,
        {Col<&NoticeBoardAttachment::Id>("Id"), Col<&NoticeBoardAttachment::NoticeItemId>("NoticeItemId"),
         RequiredTextCol<&NoticeBoardAttachment::FileName>("FileName"),
         Col<&NoticeBoardAttachment::ContentType>("ContentType"), Col<&NoticeBoardAttachment::Data>("Data"),
         Col<&NoticeBoardAttachment::DriveFileId>("DriveFileId"), Col<&NoticeBoardAttachment::DriveLink>("DriveLink"),
         Col<&NoticeBoardAttachment::UpdatedAt>("UpdatedAt"), Col<&NoticeBoardAttachment::UpdatedBy>("UpdatedBy")});
    return table;
}

// A listed attachment: the length of the stored bytes in place of the bytes (SQLite takes a blob's length from
// the record header, so the bytes are not loaded); no bytes give NULL, listed as 0. Data stays empty.
NoticeBoardAttachment MapListedAttachment(const db::Reader& r) {
    NoticeBoardAttachment a;
    a.Id = ReadGuid(r, 0);
    a.NoticeItemId = ReadGuid(r, 1);
    a.FileName = r.GetString(2);
    a.ContentType = ReadNullableString(r, 3);
    a.Size = r.IsNull(4) ? 0 : r.GetInt64(4);
    a.DriveFileId = ReadNullableString(r, 5);
    a.DriveLink = ReadNullableString(r, 6);
    a.UpdatedAt = ReadDateTimeOffset(r, 7);
    a.UpdatedBy = ReadGuid(r, 8);
    return a;
}

constexpr std::string_view kSelectAttachments =
    R"(SELECT "Id", "NoticeItemId", "FileName", "ContentType", length("Data"), "DriveFileId", "DriveLink",
              "UpdatedAt", "UpdatedBy"
       FROM "NoticeBoardAttachment" WHERE "NoticeItemId" = @NoticeId ORDER BY rowid)";
constexpr std::string_view kSelectData = R"(SELECT "Data" FROM "NoticeBoardAttachment" WHERE "Id" = @Id)";
constexpr std::string_view kUpdateDrive =
    R"(UPDATE "NoticeBoardAttachment" SET "DriveFileId" = @DriveFileId, "DriveLink" = @DriveLink,
              "UpdatedAt" = @UpdatedAt WHERE "Id" = @Id)";

}  // namespace

std::vector<NoticeBoardItem> NoticeBoardStore::GetNoticeBoardItems(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, ItemColumns().Select() + " ORDER BY rowid", {}, ItemColumns().Reader(), stop);
    });
}

void NoticeBoardStore::SaveNoticeBoardItem(const NoticeBoardItem& item, std::stop_token stop) {
    RequireText(item.Title, "A notice needs a title.");
    SaveStamped(ItemColumns(), item, stop);
}

void NoticeBoardStore::DeleteNoticeBoardItem(const Guid& id, std::stop_token stop) {
    const std::string key = ToText(id);
    Write(stop, [&](db::Connection& c) {
        DeleteRows(c, kNoticeBoardAttachmentTable, {{"@NoticeItemId", key}}, stop);
        DeleteRows(c, ItemColumns().Table(), {{"@Id", key}}, stop);
        StampDelete(c, ItemColumns().Table(), key, Guid(), stop);
    });
}

std::vector<NoticeBoardAttachment> NoticeBoardStore::GetNoticeBoardAttachments(const Guid& noticeItemId,
                                                                               std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, kSelectAttachments, {{"@NoticeId", ToText(noticeItemId)}}, MapListedAttachment,
                        stop);
    });
}

Bytes NoticeBoardStore::GetNoticeBoardAttachmentData(const Guid& attachmentId, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        auto data = ReadFirst(
            c, kSelectData, {{"@Id", ToText(attachmentId)}}, [](const db::Reader& r) { return ReadNullableBlob(r, 0); },
            stop);
        return data ? *data : Bytes();
    });
}

void NoticeBoardStore::SaveNoticeBoardAttachment(const NoticeBoardAttachment& attachment, std::stop_token stop) {
    RequireText(attachment.FileName, "An attachment needs a file name.");
    Write(stop, [&](db::Connection& c) { AttachmentColumns().Upsert(c, attachment, stop); });
}

void NoticeBoardStore::DeleteNoticeBoardAttachment(const Guid& attachmentId, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        DeleteRows(c, kNoticeBoardAttachmentTable, {{"@Id", ToText(attachmentId)}}, stop);
    });
}

void NoticeBoardStore::UpdateNoticeBoardAttachmentDrive(const Guid& attachmentId, const Text& driveFileId,
                                                        const Text& driveLink, const Instant& updatedAt,
                                                        std::stop_token stop) {
    RequireText(driveFileId, "A drive update needs the file's id in the file store.");
    Write(stop, [&](db::Connection& c) {
        c.Execute(kUpdateDrive,
                  {{"@DriveFileId", *driveFileId}, {"@DriveLink", ToDbValue(driveLink)},
                   {"@UpdatedAt", ToText(updatedAt)}, {"@Id", ToText(attachmentId)}},
                  stop);
    });
}

}  // namespace tavrel::core::storage
