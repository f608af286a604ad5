#pragma once
// The notice board: notices (replicated) and the files attached to them (local to this installation, bytes
// included; listed without their bytes).
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/entities/communication.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class INoticeBoardStore {
public:
    virtual ~INoticeBoardStore() = default;
    virtual std::vector<entities::NoticeBoardItem> GetNoticeBoardItems(std::stop_token stop = {}) = 0;
    // InvalidOperationError for a notice without a title.
    virtual void SaveNoticeBoardItem(const entities::NoticeBoardItem& item, std::stop_token stop = {}) = 0;
    // Removes the notice's attachments and the notice; only the notice is tombstoned.
    virtual void DeleteNoticeBoardItem(const Guid& id, std::stop_token stop = {}) = 0;

    // The attachments of one notice with an empty Data and the stored length of their bytes as Size.
    virtual std::vector<entities::NoticeBoardAttachment> GetNoticeBoardAttachments(const Guid& noticeItemId,
                                                                                   std::stop_token stop = {}) = 0;
    // The bytes of one attachment; none when there is no such attachment or it holds none.
    virtual Bytes GetNoticeBoardAttachmentData(const Guid& attachmentId, std::stop_token stop = {}) = 0;
    // Stores the bytes with it; the attachment's own Size is not stored. InvalidOperationError without a name.
    virtual void SaveNoticeBoardAttachment(const entities::NoticeBoardAttachment& attachment,
                                           std::stop_token stop = {}) = 0;
    virtual void DeleteNoticeBoardAttachment(const Guid& attachmentId, std::stop_token stop = {}) = 0;
    // Records the attachment's copy in the external file store; its other members keep their values.
    // InvalidOperationError without a file id.
    virtual void UpdateNoticeBoardAttachmentDrive(const Guid& attachmentId, const Text& driveFileId,
                                                  const Text& driveLink, const Instant& updatedAt,
                                                  std::stop_token stop = {}) = 0;
};

class NoticeBoardStore : public INoticeBoardStore, public StoreBase {
public:
    NoticeBoardStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::NoticeBoardItem> GetNoticeBoardItems(std::stop_token stop) override;
    void SaveNoticeBoardItem(const entities::NoticeBoardItem& item, std::stop_token stop) override;
    void DeleteNoticeBoardItem(const Guid& id, std::stop_token stop) override;
    std::vector<entities::NoticeBoardAttachment> GetNoticeBoardAttachments(const Guid& noticeItemId,
                                                                           std::stop_token stop) override;
    Bytes GetNoticeBoardAttachmentData(const Guid& attachmentId, std::stop_token stop) override;
    void SaveNoticeBoardAttachment(const entities::NoticeBoardAttachment& attachment, std::stop_token stop) override;
    void DeleteNoticeBoardAttachment(const Guid& attachmentId, std::stop_token stop) override;
    void UpdateNoticeBoardAttachmentDrive(const Guid& attachmentId, const Text& driveFileId, const Text& driveLink,
                                          const Instant& updatedAt, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
