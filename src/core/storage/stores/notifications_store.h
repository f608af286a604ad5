#pragma once
// Notifications: messages to one person that may ask for an answer. Assignment-confirmation requests are the
// notifications of kind 1 whose Link holds the request's key. Saves and deletes are replicated.
#include <stop_token>
#include <vector>

#include "core/entities/communication.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class INotificationsStore {
public:
    virtual ~INotificationsStore() = default;
    virtual std::vector<entities::Notification> GetAllNotifications(std::stop_token stop = {}) = 0;
    // The kind-1 notifications; with a key only those whose Link begins with it, exactly and case-sensitively
    // (an empty key gives those that have a Link).
    virtual std::vector<entities::Notification> GetAssignmentNotifications(const Text& keyPrefix,
                                                                           std::stop_token stop = {}) = 0;
    virtual std::vector<entities::Notification> GetNotificationsForPerson(const Guid& personId,
                                                                          std::stop_token stop = {}) = 0;
    // InvalidOperationError for a notification without a title.
    virtual void SaveNotification(const entities::Notification& notification, std::stop_token stop = {}) = 0;
    virtual void DeleteNotification(const Guid& id, std::stop_token stop = {}) = 0;
};

class NotificationsStore : public INotificationsStore, public StoreBase {
public:
    NotificationsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::Notification> GetAllNotifications(std::stop_token stop) override;
    std::vector<entities::Notification> GetAssignmentNotifications(const Text& keyPrefix,
                                                                   std::stop_token stop) override;
    std::vector<entities::Notification> GetNotificationsForPerson(const Guid& personId,
                                                                  std::stop_token stop) override;
    void SaveNotification(const entities::Notification& notification, std::stop_token stop) override;
    void DeleteNotification(const Guid& id, std::stop_token stop) override;

    // Id, RecipientPersonId, Kind, Title, Body, Link, RequiresResponse, Response, CreatedAt, CreatedBy, ReadAt,
    // RespondedAt, UpdatedAt, UpdatedBy, ResponseOptions, ResponseChoice, ResponseDeadline, BatchId.
    static entities::Notification MapNotification(const db::Reader& row);
};

}  // namespace tavrel::core::storage
