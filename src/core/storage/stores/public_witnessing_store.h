#pragma once
// Public witnessing: locations, dated shifts at them and the people signed up for a shift. A sign-up is keyed
// by (shift, person); its change key is the shift id text, '|', the person id text.
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/public_witnessing.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IPublicWitnessingStore {
public:
    virtual ~IPublicWitnessingStore() = default;
    // Active and inactive, in the order first stored.
    virtual std::vector<entities::PublicWitnessingLocation> GetAllPublicWitnessingLocations(
        std::stop_token stop = {}) = 0;
    // InvalidOperationError for a location without a name; nothing is written then.
    virtual void SavePublicWitnessingLocation(const entities::PublicWitnessingLocation& location,
                                              std::stop_token stop = {}) = 0;
    // The location row only: its shifts and their sign-ups stay.
    virtual void DeletePublicWitnessingLocation(const Guid& id, std::stop_token stop = {}) = 0;
    // The shifts dated from `from` to `to`, both included, by date and start time; a row whose start time
    // cannot be read is left out.
    virtual std::vector<entities::PublicWitnessingShift> GetPublicWitnessingShiftsInRange(
        Date from, Date to, std::stop_token stop = {}) = 0;
    virtual void SavePublicWitnessingShift(const entities::PublicWitnessingShift& shift,
                                           std::stop_token stop = {}) = 0;
    // The shift's sign-ups first, each tombstoned in the order read, then the shift; one transaction.
    virtual void DeletePublicWitnessingShift(const Guid& id, std::stop_token stop = {}) = 0;
    virtual std::vector<entities::PublicWitnessingSignup> GetAllPublicWitnessingSignups(
        std::stop_token stop = {}) = 0;
    virtual void SavePublicWitnessingSignup(const entities::PublicWitnessingSignup& signup,
                                            std::stop_token stop = {}) = 0;
    virtual void DeletePublicWitnessingSignup(const Guid& shiftId, const Guid& personId,
                                              std::stop_token stop = {}) = 0;
};

class PublicWitnessingStore : public IPublicWitnessingStore, public StoreBase {
public:
    PublicWitnessingStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::PublicWitnessingLocation> GetAllPublicWitnessingLocations(
        std::stop_token stop) override;
    void SavePublicWitnessingLocation(const entities::PublicWitnessingLocation& location,
                                      std::stop_token stop) override;
    void DeletePublicWitnessingLocation(const Guid& id, std::stop_token stop) override;
    std::vector<entities::PublicWitnessingShift> GetPublicWitnessingShiftsInRange(
        Date from, Date to, std::stop_token stop) override;
    void SavePublicWitnessingShift(const entities::PublicWitnessingShift& shift,
                                   std::stop_token stop) override;
    void DeletePublicWitnessingShift(const Guid& id, std::stop_token stop) override;
    std::vector<entities::PublicWitnessingSignup> GetAllPublicWitnessingSignups(
        std::stop_token stop) override;
    void SavePublicWitnessingSignup(const entities::PublicWitnessingSignup& signup,
                                    std::stop_token stop) override;
    void DeletePublicWitnessingSignup(const Guid& shiftId, const Guid& personId,
                                      std::stop_token stop) override;

private:
    // The sign-up's delete and tombstone on the connection the caller holds.
    void DeleteSignupOn(db::Connection& c, const Guid& shiftId, const Guid& personId, std::stop_token stop);
};

}  // namespace tavrel::core::storage
