#pragma once
// A fresh repository for the meeting store families, with raw reads of the change records they write.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/storage/text/value_text.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage::test {

class MeetingsStoreTest : public tavrel::test::RepositoryFixture {
protected:
    static Guid G(int n) { return Guid::Parse(fmt_guid(n)); }
    static Instant At(int day) { return ParseInstant("2026-03-" + Two(day) + "T10:30:00.0000000+01:00"); }

    // Every change record of the database, as text.
    std::string ChangeRecords() {
        return Rows(R"(SELECT "EntityType", "EntityId", "HlcTimestamp", "UpdatedBy" FROM "sync_state" ORDER BY 1, 2)") +
               "--\n" +
               Rows(R"(SELECT "EntityType", "EntityId", "HlcTimestamp", "DeletedBy" FROM "sync_tombstone" ORDER BY 1, 2)") +
               "--\n" +
               Rows(R"(SELECT "EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "Payload" )"
                    R"(FROM "sync_outbox" ORDER BY 1, 2)");
    }
    // "state" (a sync state), "tombstone" or "" for the key, followed by the pending outbox operation and
    // actor: "tombstone Delete 00000000-...".
    std::string KeyState(std::string_view type, std::string_view key) {
        std::string where = " WHERE \"EntityType\" = '" + std::string(type) + "' AND \"EntityId\" = '" +
                            std::string(key) + "'";
        std::string out;
        if (Count("SELECT count(*) FROM \"sync_state\"" + where)) out += "state";
        if (Count("SELECT count(*) FROM \"sync_tombstone\"" + where))
            out += "tombstone by " + Rows("SELECT \"DeletedBy\" FROM \"sync_tombstone\"" + where);
        std::string outbox = Rows("SELECT \"Operation\", \"UpdatedBy\" FROM \"sync_outbox\"" + where);
        return out + (outbox.empty() ? "" : " / " + outbox);
    }
    std::int64_t ChangeCount() {
        return Count(R"(SELECT (SELECT count(*) FROM "sync_state") + (SELECT count(*) FROM "sync_tombstone") +
                            (SELECT count(*) FROM "sync_outbox"))");
    }
    // A trigger that aborts every statement of `event` ("INSERT ON sync_outbox") whose row matches `when`.
    void FailOn(std::string_view event, std::string_view when = "1") {
        Exec("CREATE TRIGGER fault BEFORE " + std::string(event) + " WHEN " + std::string(when) +
             " BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");
    }

    static constexpr std::string_view kEmpty = "00000000-0000-0000-0000-000000000000";

private:
    static std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    static std::string fmt_guid(int n) {
        std::string digits = std::to_string(n);
        return "00000000-0000-0000-0000-" + std::string(12 - digits.size(), '0') + digits;
    }
};

}  // namespace tavrel::core::storage::test
