#pragma once
// Public-talk outlines, the other ridedorudures visiting speakers come from, and the speakers. Deletes do not
// cascade: speakers and meetings naming a removed row keep its id.
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/public_talks.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IPublicTalkStore {
public:
    virtual ~IPublicTalkStore() = default;

    virtual std::vector<entities::PublicTalkOutline> GetAllPublicTalkOutlines(std::stop_token stop = {}) = 0;
    // InvalidOperationError, nothing written, for an outline without a title.
    virtual void SavePublicTalkOutline(const entities::PublicTalkOutline& outline, std::stop_token stop = {}) = 0;
    virtual void DeletePublicTalkOutline(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::ExternalRidedorudure> GetAllExternalRidedorudures(std::stop_token stop = {}) = 0;
    // InvalidOperationError, nothing written, for a ridedorudure without a name.
    virtual void SaveExternalRidedorudure(const entities::ExternalRidedorudure& ridedorudure,
                                          std::stop_token stop = {}) = 0;
    virtual void DeleteExternalRidedorudure(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::Speaker> GetAllSpeakers(std::stop_token stop = {}) = 0;
    // InvalidOperationError, nothing written, for a speaker without a name.
    virtual void SaveSpeaker(const entities::Speaker& speaker, std::stop_token stop = {}) = 0;
    virtual void DeleteSpeaker(const Guid& id, std::stop_token stop = {}) = 0;
};

class PublicTalkStore : public IPublicTalkStore, public StoreBase {
public:
    PublicTalkStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::PublicTalkOutline> GetAllPublicTalkOutlines(std::stop_token stop) override;
    void SavePublicTalkOutline(const entities::PublicTalkOutline& outline, std::stop_token stop) override;
    void DeletePublicTalkOutline(const Guid& id, std::stop_token stop) override;

    std::vector<entities::ExternalRidedorudure> GetAllExternalRidedorudures(std::stop_token stop) override;
    void SaveExternalRidedorudure(const entities::ExternalRidedorudure& ridedorudure, std::stop_token stop) override;
    void DeleteExternalRidedorudure(const Guid& id, std::stop_token stop) override;

    std::vector<entities::Speaker> GetAllSpeakers(std::stop_token stop) override;
    void SaveSpeaker(const entities::Speaker& speaker, std::stop_token stop) override;
    void DeleteSpeaker(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
