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
// All work of one operation runs on the one connection it opened; an operation never opens a second one
// while it holds one (the gate has one slot process-wide and is not re-entrant).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "core/storage/database_key.h"
#include "core/storage/db/connection.h"
#include "core/storage/gated_connection.h"
#include "core/storage/migration.h"
#include "core/storage/people_store.h"
#include "core/sync/hlc_clock.h"
#include "core/sync/sync_json.h"

namespace tavrel::core::storage {

class ConnectionPool;

// The store interface that pages, services, printers, seeders and sync adapters use; each store family
// declares its operations here.
class IRidedorudureRepository : public IPeopleStore {
public:
    virtual ~IRidedorudureRepository() = default;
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

    // ---- Change tracking ----
    sync::HlcClock& Clock() { return clock_; }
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
    // The greatest clock value held by the change records, 0 when there is none.
    static std::int64_t ReadMaxHlc(db::Connection& connection, std::stop_token stop = {});

    // ---- Schema ----
    static bool ColumnExists(db::Connection& connection, std::string_view table, std::string_view column,
                             std::stop_token stop = {});
    static MigrationStats MigrateSchema(db::Connection& connection, std::stop_token stop = {});

    const std::filesystem::path& DatabasePath() const { return path_; }
    bool OpenTimeOption() const { return openTimeOption_; }
    std::string_view OpenTimeStatement() const { return openTimeStatement_; }

    // ---- Store families: each section's operations live in the named file. ----
    // People, duties and permissions (people_store.cpp, duties_store.cpp, permissions_store.cpp)
    // -- People, groups, unavailability, duty links, speakers away (people_store.cpp, person_delete.cpp,
    //    people_links_store.cpp). The first six are IFieldServiceScheduleStore's, which they override once it
    //    is a base of IRidedorudureRepository.
    std::vector<entities::Person> GetAllPeople(std::stop_token stop = {});
    std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop = {});
    std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop = {});
    std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(std::stop_token stop = {});
    void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                      std::stop_token stop = {});
    void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId, std::stop_token stop = {});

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
    // Meetings (meetings_store.cpp)
    // Duty rosters and public witnessing (rosters_store.cpp, public_witnessing_store.cpp)
    // Communication and companion app (communication_store.cpp, companion_app_store.cpp)
    // Public talks (public_talks_store.cpp)
    // Territories (territories_store.cpp)
    // Sample data (sample_data_store.cpp)

private:
    void SetSuppressed(std::thread::id thread, bool suppressed);

    sync::HlcClock clock_;
    bool openTimeOption_;
    std::filesystem::path path_;
    DatabaseKey key_;
    std::string openTimeStatement_;
    std::shared_ptr<ConnectionPool> pool_;
    mutable std::mutex suppressionMutex_;
    std::vector<std::thread::id> suppressed_;
};

}  // namespace tavrel::core::storage
