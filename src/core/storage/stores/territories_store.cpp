// Territories and what belongs to them, one row each keyed by its own id (the image by its territory's id).
#include "core/storage/stores/territories_store.h"

#include <string>

#include "core/common/errors.h"
#include "core/storage/frames/required_text.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::Territory;
using entities::TerritoryAddress;
using entities::TerritoryAssignment;
using entities::TerritoryBoundary;
using entities::TerritoryCategory;
using entities::TerritoryImage;

constexpr std::string_view kTerritory = "Territory";
constexpr std::string_view kAddress = "TerritoryAddress";
constexpr std::string_view kAssignment = "TerritoryAssignment";
constexpr std::string_view kImage = "TerritoryImage";
constexpr std::string_view kCategory = "TerritoryCategory";
constexpr std::string_view kBoundary = "TerritoryBoundary";

const ColumnTable<Territory>& TerritoryColumns() {
    static const ColumnTable<Territory> table(
        kTerritory,
        {Col<&Territory::Id>("Id"), RequiredTextCol<&Territory::Number>("Number"), Col<&Territory::Name>("Name"),
         Col<&Territory::CityArea>("CityArea"), Col<&Territory::Category>("Category"),
         Col<&Territory::AssignmentType>("AssignmentType"), Col<&Territory::Visibility>("Visibility"),
         Col<&Territory::Link1>("Link1"), Col<&Territory::Link2>("Link2"), Col<&Territory::Notes>("Notes"),
         Col<&Territory::DoNotCalls>("DoNotCalls"), Col<&Territory::PublisherNotes>("PublisherNotes"),
         Col<&Territory::PointsText>("PointsText"), Col<&Territory::UpdatedAt>("UpdatedAt"),
         Col<&Territory::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<TerritoryAddress>& AddressColumns() {
    static const ColumnTable<TerritoryAddress> table(
        kAddress,
        {Col<&TerritoryAddress::Id>("Id"), Col<&TerritoryAddress::TerritoryId>("TerritoryId"),
         RequiredTextCol<&TerritoryAddress::Address>("Address"), Col<&TerritoryAddress::Status>("Status"),
         Col<&TerritoryAddress::Notes>("Notes"), Col<&TerritoryAddress::OrderIndex>("OrderIndex"),
         Col<&TerritoryAddress::UpdatedAt>("UpdatedAt"), Col<&TerritoryAddress::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<TerritoryAssignment>& AssignmentColumns() {
    static const ColumnTable<TerritoryAssignment> table(
        kAssignment,
        {Col<&TerritoryAssignment::Id>("Id"), Col<&TerritoryAssignment::TerritoryId>("TerritoryId"),
         Col<&TerritoryAssignment::PersonId>("PersonId"), Col<&TerritoryAssignment::DateOut>("DateOut"),
         Col<&TerritoryAssignment::DateReturned>("DateReturned"), Col<&TerritoryAssignment::Notes>("Notes"),
         Col<&TerritoryAssignment::UpdatedAt>("UpdatedAt"), Col<&TerritoryAssignment::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<TerritoryImage>& ImageColumns() {
    static const ColumnTable<TerritoryImage> table(
        kImage, {Col<&TerritoryImage::TerritoryId>("TerritoryId"), Col<&TerritoryImage::Data>("Data"),
                 Col<&TerritoryImage::FileName>("FileName"), Col<&TerritoryImage::UpdatedAt>("UpdatedAt"),
                 Col<&TerritoryImage::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<TerritoryCategory>& CategoryColumns() {
    static const ColumnTable<TerritoryCategory> table(
        kCategory, {Col<&TerritoryCategory::Id>("Id"), RequiredTextCol<&TerritoryCategory::Name>("Name"),
                    Col<&TerritoryCategory::UpdatedAt>("UpdatedAt"),
                    Col<&TerritoryCategory::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<TerritoryBoundary>& BoundaryColumns() {
    static const ColumnTable<TerritoryBoundary> table(
        kBoundary, {Col<&TerritoryBoundary::Id>("Id"), Col<&TerritoryBoundary::Kind>("Kind"),
                    Col<&TerritoryBoundary::Name>("Name"), Col<&TerritoryBoundary::PointsText>("PointsText"),
                    Col<&TerritoryBoundary::UpdatedAt>("UpdatedAt"),
                    Col<&TerritoryBoundary::UpdatedBy>("UpdatedBy")});
    return table;
}

constexpr std::string_view kAssignmentIdsOf =
    R"(SELECT "Id" FROM "TerritoryAssignment" WHERE "TerritoryId" = @TerritoryId)";

const std::string& ImageOfSql() {
    static const std::string sql = ImageColumns().Select() + " WHERE \"TerritoryId\" = @TerritoryId";
    return sql;
}

template <class E>
std::vector<E> AllRows(db::Connection& c, const ColumnTable<E>& table, std::stop_token st) {
    return ReadRows(c, table.Select(), {}, table.Reader(), st);
}

}  // namespace

void TerritoriesStore::DeleteStep(db::Connection& c, std::string_view table, std::string_view keyColumn,
                                  const Guid& id, std::stop_token st) {
    // The row and its tombstone commit together, so a failed stamp never leaves a delete that peers miss.
    db::Transaction tx(c, st);
    DeleteRows(c, table, {{"@" + std::string(keyColumn), ToText(id)}}, st);
    StampDelete(c, table, changes::MakeKey(id), Guid(), st);
    tx.Commit(st);
}

// ---- Territories ----

std::vector<Territory> TerritoriesStore::GetAllTerritories(std::stop_token st) {
    return Read(st, [&](db::Connection& c) { return AllRows(c, TerritoryColumns(), st); });
}

void TerritoriesStore::SaveTerritory(const Territory& territory, std::stop_token st) {
    RequireText(territory.Number, "A territory needs a number.");
    SaveStamped(TerritoryColumns(), territory, st);
}

void TerritoriesStore::DeleteTerritory(const Guid& id, std::stop_token st) {
    // One gate hold, no transaction around the whole: each step commits on its own, the territory row last.
    Read(st, [&](db::Connection& c) {
        const std::vector<Guid> assignments = ReadRows(
            c, kAssignmentIdsOf, {{"@TerritoryId", ToText(id)}},
            [](const db::Reader& r) { return ReadGuid(r, 0); }, st);
        for (const Guid& a : assignments) DeleteStep(c, kAssignment, "Id", a, st);
        for (const TerritoryAddress& a : AllRows(c, AddressColumns(), st)) {
            if (a.TerritoryId == id) DeleteStep(c, kAddress, "Id", a.Id, st);
        }
        DeleteStep(c, kImage, "TerritoryId", id, st);
        DeleteStep(c, kTerritory, "Id", id, st);
    });
}

// ---- Addresses ----

std::vector<TerritoryAddress> TerritoriesStore::GetAllTerritoryAddresses(std::stop_token st) {
    return Read(st, [&](db::Connection& c) { return AllRows(c, AddressColumns(), st); });
}

void TerritoriesStore::SaveTerritoryAddress(const TerritoryAddress& address, std::stop_token st) {
    RequireText(address.Address, "A territory address needs its address text.");
    SaveStamped(AddressColumns(), address, st);
}

void TerritoriesStore::DeleteTerritoryAddress(const Guid& id, std::stop_token st) {
    DeleteStamped(kAddress, {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

// ---- Assignments ----

std::vector<TerritoryAssignment> TerritoriesStore::GetAllTerritoryAssignments(std::stop_token st) {
    return Read(st, [&](db::Connection& c) { return AllRows(c, AssignmentColumns(), st); });
}

void TerritoriesStore::SaveTerritoryAssignment(const TerritoryAssignment& assignment, std::stop_token st) {
    SaveStamped(AssignmentColumns(), assignment, st);
}

void TerritoriesStore::DeleteTerritoryAssignment(const Guid& id, std::stop_token st) {
    DeleteStamped(kAssignment, {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

// ---- Images ----

std::optional<TerritoryImage> TerritoriesStore::GetTerritoryImage(const Guid& territoryId, std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadFirst(c, ImageOfSql(), {{"@TerritoryId", ToText(territoryId)}}, ImageColumns().Reader(), st);
    });
}

void TerritoriesStore::SaveTerritoryImage(const TerritoryImage& image, std::stop_token st) {
    if (!image.Data) throw InvalidOperationError("A territory image needs its data.");
    SaveStamped(ImageColumns(), image, st);
}

void TerritoriesStore::DeleteTerritoryImage(const Guid& territoryId, std::stop_token st) {
    DeleteStamped(kImage, {{"@TerritoryId", ToText(territoryId)}}, changes::MakeKey(territoryId), st);
}

// ---- Categories ----

std::vector<TerritoryCategory> TerritoriesStore::GetAllTerritoryCategories(std::stop_token st) {
    return Read(st, [&](db::Connection& c) { return AllRows(c, CategoryColumns(), st); });
}

void TerritoriesStore::SaveTerritoryCategory(const TerritoryCategory& category, std::stop_token st) {
    RequireText(category.Name, "A territory category needs a name.");
    SaveStamped(CategoryColumns(), category, st);
}

void TerritoriesStore::DeleteTerritoryCategory(const Guid& id, std::stop_token st) {
    DeleteStamped(kCategory, {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

// ---- Boundaries ----

std::vector<TerritoryBoundary> TerritoriesStore::GetAllTerritoryBoundaries(std::stop_token st) {
    return Read(st, [&](db::Connection& c) { return AllRows(c, BoundaryColumns(), st); });
}

void TerritoriesStore::SaveTerritoryBoundary(const TerritoryBoundary& boundary, std::stop_token st) {
    SaveStamped(BoundaryColumns(), boundary, st);
}

void TerritoriesStore::DeleteTerritoryBoundary(const Guid& id, std::stop_token st) {
    DeleteStamped(kBoundary, {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

}  // namespace tavrel::core::storage
