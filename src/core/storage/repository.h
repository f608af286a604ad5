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

#include "core/entities/duties.h"
#include "core/storage/change_tracking.h"
#include "core/storage/companion_app_store.h"
#include "core/storage/database_key.h"
#include "core/storage/db/connection.h"
#include "core/storage/devices_store.h"
#include "core/storage/duties_store.h"
#include "core/storage/emergency_contacts_store.h"
#include "core/storage/field_service_schedule_store.h"
#include "core/storage/field_service_store.h"
#include "core/storage/gated_connection.h"
#include "core/storage/message_templates_store.h"
#include "core/storage/midweek_meeting_store.h"
#include "core/storage/migration.h"
#include "core/storage/notice_board_store.h"
#include "core/storage/notifications_store.h"
#include "core/storage/permission_reads.h"
#include "core/storage/permissions_store.h"
#include "core/storage/people_store.h"
#include "core/storage/row_writer.h"
#include "core/storage/settings_documents_store.h"
#include "core/storage/sharing_config_store.h"
#include "core/storage/store_base.h"
#include "core/storage/user_activity_store.h"
#include "core/sync/change_keys.h"
#include "core/sync/hlc_clock.h"
#include "core/sync/sync_json.h"

namespace tavrel::core::storage {

class ConnectionPool;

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
    virtual INotificationsStore& Notifications() = 0;
    virtual INoticeBoardStore& NoticeBoard() = 0;
    virtual IMessageTemplatesStore& MessageTemplates() = 0;
    virtual IEmergencyContactsStore& EmergencyContacts() = 0;
    virtual ISettingsDocumentsStore& SettingsDocuments() = 0;
    virtual ICompanionAppStore& CompanionApp() = 0;
    virtual IUserActivityStore& UserActivities() = 0;
    virtual IDevicesStore& Devices() = 0;
    virtual ISharingConfigStore& SharingConfig() = 0;
    virtual IMidweekMeetingStore& MidweekMeetings() = 0;
};

class SqliteRidedorudureRepository : public IRidedorudureRepository {
public:
    using GatedSqliteConnection = storage::GatedSqliteConnection;

    // Suspends change stamping for the calling thread until it is disposed (or destroyed).
    class StampSuppression {
    public:
        StampSuppression(StampSuppression&& other) noexcept;
        StampSuppression& operator=(StampSuppression&&) = delete;
        ~StampSuppression();
        void Dispose() noexcept;

    private:
        friend class SqliteRidedorudureRepository;
        StampSuppression(SqliteRidedorudureRepository* owner, std::thread::id thread)
            : owner_(owner), thread_(thread) {}
        SqliteRidedorudureRepository* owner_;
        std::thread::id thread_;
    };

    // The first open-time text runs on every open; the second is appended when the open-time option is set.
    static constexpr std::string_view kOpenTimeText = "PRAGMA temp_store = MEMORY;";
    static constexpr std::string_view kOpenTimeOptionText = "PRAGMA journal_mode = WAL;";
    static constexpr std::string_view kCheckpointText = "PRAGMA wal_checkpoint(TRUNCATE)";

    // ArgumentError unless the key has exactly 32 bytes. Opens nothing; the file is created by the first open.
    SqliteRidedorudureRepository(std::filesystem::path databasePath, std::span<const std::uint8_t> key,
                                 bool openTimeOption);
    ~SqliteRidedorudureRepository() override;
    SqliteRidedorudureRepository(const SqliteRidedorudureRepository&) = delete;
    SqliteRidedorudureRepository& operator=(const SqliteRidedorudureRepository&) = delete;

    // Initialises the engine once per process.
    static void EnsureProviderInitialized();

    // Within one hold of the gate: the schema script, the migration, and the clock raised to the greatest
    // stored clock value. Run once after construction; a second run changes nothing.
    void Initialize(std::stop_token stop = {});

    // Waits for the gate, opens the database (or takes the kept handle) and runs the open-time statement.
    // The caller owns the connection; disposing it gives the gate back. On failure the gate is given back
    // before the error propagates.
    GatedSqliteConnection Open(std::stop_token stop = {});

    // Writes the log back into the database file and truncates it.
    void Checkpoint(std::stop_token stop = {});

    // Discards every kept handle of the process (before the database files are deleted).
    static void ClearAllPools();

    // ---- Change tracking (change_stamp.cpp, sync_queries.cpp, remote_apply.cpp) ----
    sync::HlcClock& Clock() { return clock_; }
    // Suspends change stamping for the calling thread (the flow that applies one remote change) until the
    // handle is disposed; stamps of every other thread are written as usual. One switch, not a count.
    StampSuppression SuppressSyncStamping();
    // Whether change stamping is suspended for the calling thread.
    bool IsStampingSuppressed() const;
    // Change stamps, on the calling operation's connection (and inside its transaction, if it has one),
    // right after the operation's own statement. An upsert stamp marks the key live and queues the entity's
    // payload; a delete stamp marks it deleted. While stamping is suppressed for this thread they do nothing.
    void StampUpsert(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop = {}, sync::EntityRef entity = {});
    void StampDelete(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop = {});
    // A stamp by itself, on a connection and in a transaction of its own: all of it or nothing. Takes the
    // gate, so a caller that holds a connection must not call these.
    void RecordLocalUpsert(std::string_view entityType, std::string_view entityId, const Guid& actor,
                           sync::EntityRef entity, std::stop_token stop = {});
    void RecordLocalDelete(std::string_view entityType, std::string_view entityId, const Guid& actor,
                           std::stop_token stop = {});
    // Runs one statement that yields no rows on the caller's connection: a fresh prepare per call, the pairs
    // bound by their exact names with their values unchanged, the statement released before this returns.
    // A given transaction must still be active (InvalidOperationError); the statement runs inside whatever
    // transaction the connection has open. A token already triggered never runs the statement.
    static void Exec(db::Connection& connection, const db::Transaction* transaction, std::stop_token stop,
                     std::string_view sql, const db::Params& parameters);
    // Hands a clock value seen on another device to the clock (ignored when it lies too far ahead).
    void ObserveRemoteHlc(std::int64_t hlc);
    // The greatest clock value held by the change records, 0 when there is none.
    static std::int64_t ReadMaxHlc(db::Connection& connection, std::stop_token stop = {});

    // The sync engine's reads and writes; each takes a connection of its own.
    // Every pending outbox entry, oldest clock value first.
    std::vector<SyncOutboxEntry> GetSyncOutbox(std::stop_token stop = {});
    // In one transaction, removes each pushed entry whose clock value is at most the one pushed; a newer
    // entry of the same key (stamped after the outbox was read) stays queued.
    void RemoveOutboxEntries(std::span<const PushedOutboxKey> pushed, std::stop_token stop = {});
    std::optional<SyncStateEntry> GetSyncState(std::string_view entityType, std::string_view entityId,
                                               std::stop_token stop = {});
    std::optional<SyncTombstoneEntry> GetSyncTombstone(std::string_view entityType, std::string_view entityId,
                                                       std::stop_token stop = {});
    HlcMap GetAllSyncStateHlcs(std::stop_token stop = {});
    HlcMap GetAllSyncTombstoneHlcs(std::stop_token stop = {});
    std::vector<SyncTombstoneEntry> GetTombstones(std::stop_token stop = {});
    // The pull cursor of a scope; 0 when none is stored or the stored value is no integer.
    std::int64_t GetSyncCursor(std::string_view scope, std::stop_token stop = {});
    void SetSyncCursor(std::string_view scope, std::int64_t value, std::stop_token stop = {});
    // Record a remote change that was applied through the entity's store: in one transaction the key's
    // tombstone (or sync state) is removed, its sync state (or tombstone) written with the remote clock value
    // and actor, and its outbox entry dropped; after the commit the clock observes the remote value.
    void ApplyRemoteUpsert(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                           const Guid& actor, std::stop_token stop = {});
    void ApplyRemoteDelete(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                           const Guid& actor, std::stop_token stop = {});

    // ---- Schema ----
    static bool ColumnExists(db::Connection& connection, std::string_view table, std::string_view column,
                             std::stop_token stop = {});
    static MigrationStats MigrateSchema(db::Connection& connection, std::stop_token stop = {});

    const std::filesystem::path& DatabasePath() const { return path_; }
    bool OpenTimeOption() const { return openTimeOption_; }
    std::string_view OpenTimeStatement() const { return openTimeStatement_; }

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
    std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(const Guid& personId,
                                                                             std::stop_token stop = {}) override;
    void SaveGlobalPermissionGrant(const entities::GlobalPermissionGrant& grant, std::stop_token stop = {}) override;
    void DeleteGlobalPermissionGrant(const Guid& personId, std::stop_token stop = {}) override;
    std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
                                                                      std::stop_token stop = {}) override;
    void SaveMenuPermission(const entities::MenuPermission& permission, std::stop_token stop = {}) override;
    void DeleteMenuPermission(const Guid& personId, std::string_view menuKey, std::stop_token stop = {}) override;
    static entities::DutyCategoryPermission MapDutyCategoryPermission(const db::Reader& row);
    static entities::GlobalPermissionGrant MapGlobalPermissionGrant(const db::Reader& row);
    static entities::MenuPermission MapMenuPermission(const db::Reader& row);
    // -- People, groups, unavailability, duty links, speakers away (people_store.cpp, person_delete.cpp,
    //    people_links_store.cpp). The first six are IFieldServiceScheduleStore's, which they override once it
    //    is a base of IRidedorudureRepository.
    std::vector<entities::Person> GetAllPeople(std::stop_token stop = {}) override;
    std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop = {}) override;
    std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop = {}) override;
    std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(std::stop_token stop = {}) override;
    void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                      std::stop_token stop = {}) override;
    void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId, std::stop_token stop = {}) override;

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
    void SaveUnavailabilityEntry(const entities::UnavailabilityEntry& entry, std::stop_token stop = {}) override;
    void DeleteUnavailabilityEntry(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::SpeakerAwayEngagement> GetAllSpeakerAwayEngagements(std::stop_token stop = {}) override;
    void SaveSpeakerAwayEngagement(const entities::SpeakerAwayEngagement& engagement,
                                   std::stop_token stop = {}) override;
    void DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token stop = {}) override;

    // Row readers: a new entity from the row the reader stands on, by column ordinal.
    static entities::Person MapPerson(const db::Reader& row);
    static entities::UnavailabilityEntry MapUnavailabilityEntry(const db::Reader& row);

    // Field service and ridedorudure events (field_service_store.cpp, events_store.cpp)
    // The first six are IFieldServiceScheduleStore's operations, with its signatures; that interface joins the
    // bases once the people operations it also declares exist.
    std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop = {}) override;
    std::vector<entities::RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceAssignment> GetFieldServiceAssignmentsInRange(Date firstDay, Date lastDay,
                                                                                    std::stop_token stop = {}) override;
    void SaveFieldServiceAssignment(const entities::FieldServiceAssignment& assignment, std::stop_token stop = {}) override;
    void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop = {}) override;
    void SaveRidedorudureEvent(const entities::RidedorudureEvent& event, std::stop_token stop = {}) override;
    void DeleteRidedorudureEvent(const Guid& id, std::stop_token stop = {}) override;
    void SaveRidedorudureProfile(const entities::RidedorudureProfile& profile, std::stop_token stop = {}) override;
    void SaveFieldServiceMeetingTime(const entities::FieldServiceMeetingTime& meetingTime,
                                     std::stop_token stop = {}) override;
    void DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceActivity> GetFieldServiceActivitiesForPerson(const Guid& personId,
                                                                                  std::stop_token stop = {}) override;
    void SaveFieldServiceActivity(const entities::FieldServiceActivity& activity, std::stop_token stop = {}) override;
    void DeleteFieldServiceActivity(const Guid& id, std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceReport> GetAllFieldServiceReports(std::stop_token stop = {}) override;
    std::vector<entities::FieldServiceReport> GetFieldServiceReportsForMonth(std::int32_t year, std::int32_t month,
                                                                             std::stop_token stop = {}) override;
    void SaveFieldServiceReport(const entities::FieldServiceReport& report, std::stop_token stop = {}) override;
    void DeleteFieldServiceReport(const Guid& id, std::stop_token stop = {}) override;

    // ---- Store families that are classes of their own (one accessor each) ----
    INotificationsStore& Notifications() override { return Family<NotificationsStore>(); }
    INoticeBoardStore& NoticeBoard() override { return Family<NoticeBoardStore>(); }
    IMessageTemplatesStore& MessageTemplates() override { return Family<MessageTemplatesStore>(); }
    IEmergencyContactsStore& EmergencyContacts() override { return Family<EmergencyContactsStore>(); }
    ISettingsDocumentsStore& SettingsDocuments() override { return Family<SettingsDocumentsStore>(); }
    ICompanionAppStore& CompanionApp() override { return Family<CompanionAppStore>(); }
    IUserActivityStore& UserActivities() override { return Family<UserActivityStore>(); }
    IDevicesStore& Devices() override { return Family<DevicesStore>(); }
    ISharingConfigStore& SharingConfig() override { return Family<SharingConfigStore>(); }
    IMidweekMeetingStore& MidweekMeetings() override { return Family<MidweekMeetingStore>(); }

private:
    // The store of class S, made on first use and kept for the repository's life.
    template <class S>
    S& Family();

    void SetSuppressed(std::thread::id thread, bool suppressed);

    // The frames of a plain save and a plain delete, each on a connection of its own: the one row
    // statement, then its change stamp on the same connection. The table is named like its entity type.
    // A save is stamped with the entity's change key and actor; a delete with the given key and no actor.
    template <class E>
    void SaveStamped(std::string_view table, const db::Params& row, const E& entity, std::stop_token stop);
    void DeleteStamped(std::string_view table, const db::Params& match, std::string_view key,
                       std::stop_token stop);

    sync::HlcClock clock_;
    bool openTimeOption_;
    std::filesystem::path path_;
    DatabaseKey key_;
    std::string openTimeStatement_;
    std::shared_ptr<ConnectionPool> pool_;
    mutable std::mutex suppressionMutex_;
    std::vector<std::thread::id> suppressed_;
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
    UpsertRow(*c, table, row, stop);
    StampUpsert(*c, table, sync::ChangeKeyOf(entity), sync::ActorOf(entity), stop, entity);
}

}  // namespace tavrel::core::storage
