#pragma once
// The territory family: territories, their addresses, hand-outs, map images, categories and outline polygons.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/territories.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

// Each save is one upsert and its stamp, each delete one statement and its tombstone (also when nothing was
// stored), in one transaction. DeleteTerritory removes the territory's assignments, addresses and image first.
class ITerritoriesStore {
public:
    virtual ~ITerritoriesStore() = default;

    virtual std::vector<entities::TerritoryBoundary> GetAllTerritoryBoundaries(std::stop_token stop = {}) = 0;
    virtual void SaveTerritoryBoundary(const entities::TerritoryBoundary& boundary, std::stop_token stop = {}) = 0;
    virtual void DeleteTerritoryBoundary(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::Territory> GetAllTerritories(std::stop_token stop = {}) = 0;
    virtual void SaveTerritory(const entities::Territory& territory, std::stop_token stop = {}) = 0;
    // Runs in order on one connection without a transaction: a failure leaves what went before deleted, and
    // a second call finishes the work.
    virtual void DeleteTerritory(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::TerritoryAssignment> GetAllTerritoryAssignments(std::stop_token stop = {}) = 0;
    virtual void SaveTerritoryAssignment(const entities::TerritoryAssignment& assignment,
                                         std::stop_token stop = {}) = 0;
    virtual void DeleteTerritoryAssignment(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::TerritoryAddress> GetAllTerritoryAddresses(std::stop_token stop = {}) = 0;
    virtual void SaveTerritoryAddress(const entities::TerritoryAddress& address, std::stop_token stop = {}) = 0;
    virtual void DeleteTerritoryAddress(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::optional<entities::TerritoryImage> GetTerritoryImage(const Guid& territoryId,
                                                                      std::stop_token stop = {}) = 0;
    virtual void SaveTerritoryImage(const entities::TerritoryImage& image, std::stop_token stop = {}) = 0;
    virtual void DeleteTerritoryImage(const Guid& territoryId, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::TerritoryCategory> GetAllTerritoryCategories(std::stop_token stop = {}) = 0;
    virtual void SaveTerritoryCategory(const entities::TerritoryCategory& category, std::stop_token stop = {}) = 0;
    virtual void DeleteTerritoryCategory(const Guid& id, std::stop_token stop = {}) = 0;
};

class TerritoriesStore : public ITerritoriesStore, public StoreBase {
public:
    TerritoriesStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::TerritoryBoundary> GetAllTerritoryBoundaries(std::stop_token stop) override;
    void SaveTerritoryBoundary(const entities::TerritoryBoundary& boundary, std::stop_token stop) override;
    void DeleteTerritoryBoundary(const Guid& id, std::stop_token stop) override;

    std::vector<entities::Territory> GetAllTerritories(std::stop_token stop) override;
    void SaveTerritory(const entities::Territory& territory, std::stop_token stop) override;
    void DeleteTerritory(const Guid& id, std::stop_token stop) override;

    std::vector<entities::TerritoryAssignment> GetAllTerritoryAssignments(std::stop_token stop) override;
    void SaveTerritoryAssignment(const entities::TerritoryAssignment& assignment, std::stop_token stop) override;
    void DeleteTerritoryAssignment(const Guid& id, std::stop_token stop) override;

    std::vector<entities::TerritoryAddress> GetAllTerritoryAddresses(std::stop_token stop) override;
    void SaveTerritoryAddress(const entities::TerritoryAddress& address, std::stop_token stop) override;
    void DeleteTerritoryAddress(const Guid& id, std::stop_token stop) override;

    std::optional<entities::TerritoryImage> GetTerritoryImage(const Guid& territoryId,
                                                              std::stop_token stop) override;
    void SaveTerritoryImage(const entities::TerritoryImage& image, std::stop_token stop) override;
    void DeleteTerritoryImage(const Guid& territoryId, std::stop_token stop) override;

    std::vector<entities::TerritoryCategory> GetAllTerritoryCategories(std::stop_token stop) override;
    void SaveTerritoryCategory(const entities::TerritoryCategory& category, std::stop_token stop) override;
    void DeleteTerritoryCategory(const Guid& id, std::stop_token stop) override;

private:
    // The delete steps on a connection already held: the row, then its tombstone with the empty actor, in
    // one transaction of their own.
    void DeleteStep(db::Connection& c, std::string_view table, std::string_view keyColumn, const Guid& id,
                    std::stop_token stop);
};

}  // namespace tavrel::core::storage
