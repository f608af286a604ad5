#pragma once
// The repository over the encrypted database. SqliteRidedorudureRepository is the one implementation of
// IRidedorudureRepository; every store family adds its operations to it in a file of its own
// (people_store.cpp, field_service_store.cpp, ...), written on the frames below:
//
//   void SqliteRidedorudureRepository::SaveServiceGroup(const ServiceGroup& g, std::stop_token st) {
//       auto c = Open(st);                                     // waits for the gate; released when c goes
//       UpsertRow(*c, "ServiceGroup", {{"@Id", ToText(g.Id)}, {"@Name", g.Name}, ...}, st);
//       StampUpsert(*c, ...);                                  // change tracking, on the same connection
//   }
//
// A save or delete of exactly that shape calls SaveStamped or DeleteStamped, which hold the frame once.
//
// All work of one operation runs on the one connection it opened; an operation never opens a second one
// while it holds one (the gate has one slot process-wide and is not re-entrant).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/common/clock.h"
#include "core/entities/duties.h"
#include "core/storage/change_log.h"
#include "core/storage/change_tracking.h"
#include "core/storage/database.h"
#include "core/storage/database_key.h"
#include "core/storage/db/connection.h"
#include "core/storage/duties_store.h"
#include "core/storage/field_service_schedule_store.h"
#include "core/storage/field_service_store.h"
#include "core/storage/gated_connection.h"
#include "core/storage/migration.h"
#include "core/storage/people_store.h"
#include "core/storage/permission_reads.h"
#include "core/storage/permissions_store.h"
#include "core/storage/row_writer.h"
#include "core/storage/store_base.h"
#include "core/sync/change_keys.h"
#include "core/sync/hlc_clock.h"
#include "core/sync/sync_json.h"

namespace tavrel::core::storage {

class ConnectionPool;
class SqliteRidedorudureRepository;
namespace detail {
void WritePerson(SqliteRidedorudureRepository& repository, db::Connection& connection,
                 const entities::Person& person, std::stop_token stop);
void WriteServiceGroup(SqliteRidedorudureRepository& repository, db::Connection& connection,
                       const entities::ServiceGroup& group, std::stop_token stop);
}  // namespace detail

// The store interface that pages, services, printers, seeders and sync adapters use; each store family
// declares its operations here.
// A family that is a store class of its own (store_base.h) is handed out by an accessor: one line here and
// one in SqliteRidedorudureRepository, e.g.
//   virtual IMeetingsStore& Meetings() = 0;                                  // here
//   IMeetingsStore& Meetings() override { return Family<MeetingsStore>(); }  // in the repository
class IRidedorudureRepository : public IFieldServiceScheduleStore,
                                public IPeopleStore,
                                public IFieldServiceStore,
                                public IPermissionReads,
                                public IDutiesStore,
                                public IPermissionsStore {
public:
    virtual ~IRidedorudureRepository() = default;
    // Store families:
};

class SqliteRidedorudureRepository : public IRidedorudureRepository {
public:
    using GatedSqliteConnection = storage::GatedSqliteConnection;

    // ArgumentError unless the key has exactly 32 bytes. Opens nothing; the file is created by the first
    // open. Change records take their instants and clock values from `clock` (the system clock when none is
    // given).
    SqliteRidedorudureRepository(std::filesystem::path databasePath, std::span<const std::uint8_t> key,
                                 bool openTimeOption, std::shared_ptr<const IClock> clock = nullptr);
    ~SqliteRidedorudureRepository() override;
    SqliteRidedorudureRepository(const SqliteRidedorudureRepository&) = delete;
    SqliteRidedorudureRepository& operator=(const SqliteRidedorudureRepository&) = delete;

    // The database (open, initialise, checkpoint) and the change log (stamps, outbox, remote applies).
    storage::Database& Db() { return database_; }
    ChangeLog& Changes() { return changes_; }

    // Shorthands of the database's own operations.
    void Initialize(std::stop_token stop = {}) { database_.Initialize(stop); }
    GatedSqliteConnection Open(std::stop_token stop = {}) { return database_.Open(stop); }
    void Checkpoint(std::stop_token stop = {}) { database_.Checkpoint(stop); }
    static void ClearAllPools() { storage::Database::ClearAllPools(); }

    // ---- Store families: each section's operations live in the named file. ----
    // People, duties and permissions (people_store.cpp, duties_store.cpp, permissions_store.cpp)

    // Duty types (duties_store.cpp). Rows come in the order they were first stored.
    std::optional<entities::DutyType> FindDutyType(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::DutyType> GetAllDutyTypes(std::stop_token stop = {}) override;
    void SaveDutyType(const entities::DutyType& dutyType, std::stop_token stop = {}) override;
    void DeleteDutyType(const Guid& id, std::stop_token stop = {}) override;
    // Id, Name, Category, AllowedRoles, AllowedGenders, RecurrencePattern, Section.
    static entities::DutyType MapDutyType(const db::Reader& row);

    // Role assignments (role_assignments_store.cpp).
    std::vector<entities::RidedorudureRoleAssignment> GetAllRidedorudureRoleAssignments(
        std::stop_token stop = {}) override;
    void SaveRidedorudureRoleAssignment(const entities::RidedorudureRoleAssignment& assignment,
                                        std::stop_token stop = {}) override;

    // Permission records (permissions_store.cpp). A stored flag is true for any integer but 0.
    std::vector<entities::DutyCategoryPermission> GetDutyCategoryPermissionsForPerson(
        const Guid& personId, std::stop_token stop = {}) override;
    void SaveDutyCategoryPermission(const entities::DutyCategoryPermission& permission,
                                    std::stop_token stop = {}) override;
    void DeleteDutyCategoryPermission(const Guid& personId, entities::DutyCategory category,
                                      std::stop_token stop = {}) override;
    std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(
        const Guid& personId, std::stop_token stop = {}) override;
    void SaveGlobalPermissionGrant(const entities::GlobalPermissionGrant& grant,
                                   std::stop_token stop = {}) override;
    void DeleteGlobalPermissionGrant(const Guid& personId, std::stop_token stop = {}) override;
    std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
                                                                      std::stop_token stop = {}) override;
    void SaveMenuPermission(const entities::MenuPermission& permission, std::stop_token stop = {}) override;
    void DeleteMenuPermission(const Guid& personId, std::string_view menuKey,
                              std::stop_token stop = {}) override;
    static entities::DutyCategoryPermission MapDutyCategoryPermission(const db::Reader& row);
    static entities::GlobalPermissionGrant MapGlobalPermissionGrant(const db::Reader& row);
    static entities::MenuPermission MapMenuPermission(const db::Reader& row);
    // -- People, groups, unavailability, duty links, speakers away (people_store.cpp, person_delete.cpp,
    //    people_links_store.cpp). The first six are IFieldServiceScheduleStore's, which they override once it
    //    is a base of IRidedorudureRepository.
    std::vector<entities::Person> GetAllPeople(std::stop_token stop = {}) override;
    std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop = {}) override;
    std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop = {}) override;
    std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(
        std::stop_token stop = {}) override;
    void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                      std::stop_token stop = {}) override;
    void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                        std::stop_token stop = {}) override;

    std::optional<entities::Person> FindPerson(const Guid& id, std::stop_token stop = {}) override;
    void SavePerson(const entities::Person& person, std::stop_token stop = {}) override;
    void DeletePerson(const Guid& id, std::stop_token stop = {}) override;
    void SavePeople(std::span<const PersonSave> saves, std::stop_token stop = {}) override;
    std::vector<entities::PersonDutyTypeAssignment> GetDutyTypeAssignmentsForPerson(
        const Guid& personId, std::stop_token stop = {}) override;
    void SaveServiceGroup(const entities::ServiceGroup& group, std::stop_token stop = {}) override;
    void DeleteServiceGroup(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::UnavailabilityEntry> GetUnavailabilityForPerson(const Guid& personId,
                                                                          std::stop_token stop = {}) override;
    void SaveUnavailabilityEntry(const entities::UnavailabilityEntry& entry,
                                 std::stop_token stop = {}) override;
    void DeleteUnavailabilityEntry(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::SpeakerAwayEngagement> GetAllSpeakerAwayEngagements(
        std::stop_token stop = {}) override;
    void SaveSpeakerAwayEngagement(const entities::SpeakerAwayEngagement& engagement,
                                   std::stop_token stop = {}) override;
    void DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token stop = {}) override;

    // Row readers: a new entity from the row the reader stands on, by column ordinal.
    static entities::Person MapPerson(const db::Reader& row);
    static entities::UnavailabilityEntry MapUnavailabilityEntry(const db::Reader& row);

    // Field service and ridedorudure events (field_service_store.cpp, events_store.cpp)
    // The first six are IFieldServiceScheduleStore's operations, with its signatures; that interface joins
    // the bases once the people operations it also declares exist.
    std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop = {}) override;
    std::vector<entities::RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(
        std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceAssignment> GetFieldServiceAssignmentsInRange(
        Date firstDay, Date lastDay, std::stop_token stop = {}) override;
    void SaveFieldServiceAssignment(const entities::FieldServiceAssignment& assignment,
                                    std::stop_token stop = {}) override;
    void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop = {}) override;
    void SaveRidedorudureEvent(const entities::RidedorudureEvent& event, std::stop_token stop = {}) override;
    void DeleteRidedorudureEvent(const Guid& id, std::stop_token stop = {}) override;
    void SaveRidedorudureProfile(const entities::RidedorudureProfile& profile,
                                 std::stop_token stop = {}) override;
    void SaveFieldServiceMeetingTime(const entities::FieldServiceMeetingTime& meetingTime,
                                     std::stop_token stop = {}) override;
    void DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceActivity> GetFieldServiceActivitiesForPerson(
        const Guid& personId, std::stop_token stop = {}) override;
    void SaveFieldServiceActivity(const entities::FieldServiceActivity& activity,
                                  std::stop_token stop = {}) override;
    void DeleteFieldServiceActivity(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceReport> GetAllFieldServiceReports(std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceReport> GetFieldServiceReportsForMonth(
        std::int32_t year, std::int32_t month, std::stop_token stop = {}) override;
    void SaveFieldServiceReport(const entities::FieldServiceReport& report,
                                std::stop_token stop = {}) override;
    void DeleteFieldServiceReport(const Guid& id, std::stop_token stop = {}) override;

    // ---- Store families that are classes of their own (one accessor each) ----

private:
    // The store of class S, made on first use and kept for the repository's life.
    template <class S>
    S& Family();

    // Forwards for the families still written as members of this class.
    void StampUpsert(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop = {}, sync::EntityRef entity = {}) {
        changes_.StampUpsert(connection, entityType, entityId, actor, stop, entity);
    }
    void StampDelete(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop = {}) {
        changes_.StampDelete(connection, entityType, entityId, actor, stop);
    }
    friend void detail::WritePerson(SqliteRidedorudureRepository&, db::Connection&, const entities::Person&,
                                    std::stop_token);
    friend void detail::WriteServiceGroup(SqliteRidedorudureRepository&, db::Connection&,
                                          const entities::ServiceGroup&, std::stop_token);
    friend class StandardDutyTypeSeeder;

    // The frames of a plain save and a plain delete, each in one transaction on a connection of its own:
    // the one row statement, then its change stamp. The table is named like its entity type. A save is
    // stamped with the entity's change key and actor; a delete with the given key and no actor.
    template <class E>
    void SaveStamped(std::string_view table, const db::Params& row, const E& entity, std::stop_token stop);
    void DeleteStamped(std::string_view table, const db::Params& match, std::string_view key,
                       std::stop_token stop);

    storage::Database database_;
    ChangeLog changes_;
    std::mutex familiesMutex_;
    std::vector<std::pair<std::type_index, std::unique_ptr<StoreBase>>> families_;
};

template <class S>
S& SqliteRidedorudureRepository::Family() {
    std::lock_guard lock(familiesMutex_);
    for (auto& [type, store] : families_)
        if (type == std::type_index(typeid(S))) return static_cast<S&>(*store);
    families_.emplace_back(std::type_index(typeid(S)), std::make_unique<S>(*this));
    return static_cast<S&>(*families_.back().second);
}

template <class E>
void SqliteRidedorudureRepository::SaveStamped(std::string_view table, const db::Params& row, const E& entity,
                                               std::stop_token stop) {
    auto c = Open(stop);
    db::Transaction tx(*c, stop);
    UpsertRow(*c, table, row, stop);
    StampUpsert(*c, table, sync::ChangeKeyOf(entity), sync::ActorOf(entity), stop, entity);
    tx.Commit(stop);
}

}  // namespace tavrel::core::storage
