#pragma once
// The frames every store family is written on. A family is a class of its own deriving from StoreBase, in its
// own pair of files (meetings_store.h/.cpp: its interface, its SQL, its column tables, its operations), and
// is handed out by the repository (repository.h shows the one line that adds it).
//
//   void MeetingsStore::SaveCleaningAssignment(const CleaningAssignment& a, std::stop_token stop) {
//       SaveStamped(CleaningColumns(), a, stop);           // the upsert and its change stamp, one
//       transaction
//   }
//   std::vector<MidweekMeeting> MeetingsStore::GetMidweekMeetingsInRange(Date from, Date to, std::stop_token
//   st) {
//       return Read(st, [&](db::Connection& c) { return ReadRows(c, kRange, {...}, MeetingColumns().Reader(),
//       st); });
//   }
//
// Every operation runs on the one connection it opened and never opens a second one while it holds one (the
// gate has one slot process-wide and is not re-entrant): steps that share a connection take it as a
// parameter.
#include <stop_token>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/changes/change_keys.h"
#include "core/changes/sync_json.h"
#include "core/common/guid.h"
#include "core/common/reflect.h"
#include "core/storage/database/gated_connection.h"
#include "core/storage/db/connection.h"
#include "core/storage/frames/column_table.h"
#include "core/storage/frames/row_reader.h"
#include "core/storage/frames/row_writer.h"

namespace tavrel::core::storage {

class ChangeLog;
class Database;

class StoreBase {
public:
    virtual ~StoreBase() = default;
    StoreBase(const StoreBase&) = delete;
    StoreBase& operator=(const StoreBase&) = delete;

protected:
    // The database the store opens its connections on, and the change log that stamps its saves.
    StoreBase(Database& database, ChangeLog& changes);

    // Waits for the gate and opens the database; disposing the connection gives the gate back.
    GatedSqliteConnection Open(std::stop_token stop);

    // Runs work(connection) on one connection.
    template <class F>
    decltype(auto) Read(std::stop_token stop, F&& work) {
        GatedSqliteConnection c = Open(stop);
        return std::forward<F>(work)(*c);
    }
    // Runs work(connection) on one connection inside one transaction, committed when work returns; a failure
    // or a cancellation rolls back every statement of it, change records included.
    template <class F>
    decltype(auto) Write(std::stop_token stop, F&& work) {
        GatedSqliteConnection c = Open(stop);
        db::Transaction tx(*c, stop);
        if constexpr (std::is_void_v<std::invoke_result_t<F&, db::Connection&>>) {
            std::forward<F>(work)(*c);
            tx.Commit(stop);
        } else {
            decltype(auto) result = std::forward<F>(work)(*c);
            tx.Commit(stop);
            return result;
        }
    }

    // Change stamps on the operation's connection (inside its transaction). They do nothing while stamping is
    // suppressed for the calling thread.
    void StampUpsert(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, changes::EntityRef entity, std::stop_token stop);
    void StampDelete(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop);
    // The upsert stamp of a saved entity: its class name, change key and actor, its payload.
    template <class E>
    void StampSaved(db::Connection& connection, const E& entity, std::stop_token stop) {
        StampUpsert(connection, Reflect<E>::Name, changes::ChangeKeyOf(entity), changes::ActorOf(entity), entity,
                    stop);
    }

    // A plain save: the row's upsert and its stamp in one transaction.
    template <class E>
    void SaveStamped(const ColumnTable<E>& table, const E& entity, std::stop_token stop) {
        Write(stop, [&](db::Connection& c) {
            table.Upsert(c, entity, stop);
            StampSaved(c, entity, stop);
        });
    }
    // A plain delete: the matching rows removed and the key tombstoned with the empty actor (also when no row
    // matched), in one transaction.
    void DeleteStamped(std::string_view table, const db::Params& match, std::string_view key,
                       std::stop_token stop);

    Database& Db() { return database_; }
    ChangeLog& Changes() { return changes_; }

private:
    Database& database_;
    ChangeLog& changes_;
};

}  // namespace tavrel::core::storage
