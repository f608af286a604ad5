#pragma once
// Reusable message texts; saves and deletes are replicated.
#include <stop_token>
#include <vector>

#include "core/entities/communication.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IMessageTemplatesStore {
public:
    virtual ~IMessageTemplatesStore() = default;
    // A stored NULL subject or body reads as the empty text.
    virtual std::vector<entities::MessageTemplate> GetAllMessageTemplates(std::stop_token stop = {}) = 0;
    // InvalidOperationError when the name, subject or body is absent.
    virtual void SaveMessageTemplate(const entities::MessageTemplate& messageTemplate, std::stop_token stop = {}) = 0;
    virtual void DeleteMessageTemplate(const Guid& id, std::stop_token stop = {}) = 0;
};

class MessageTemplatesStore : public IMessageTemplatesStore, public StoreBase {
public:
    MessageTemplatesStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::MessageTemplate> GetAllMessageTemplates(std::stop_token stop) override;
    void SaveMessageTemplate(const entities::MessageTemplate& messageTemplate, std::stop_token stop) override;
    void DeleteMessageTemplate(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
