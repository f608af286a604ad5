#pragma once
// A fresh initialised repository in a temporary folder, with a stand-in store family (service groups) that
// saves and deletes as the real families do: its own statement, then the stamp on the same connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/people.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/repository.h"
#include "core/storage/text/value_text.h"
#include "storage_test_support.h"

namespace tavrel::core::storage::test {

class ChangeTrackingTest : public ::testing::Test {
protected:
    ChangeTrackingTest() : repo(file, MakeKey(5), true) { repo.Initialize(); }

    void SaveGroup(const entities::ServiceGroup& g, const Guid& actor = Guid()) {
        auto c = repo.Open();
        UpsertRow(*c, "ServiceGroup",
                  {{"@Id", ToText(g.Id)},
                   {"@Name", ToDbValue(g.Name)},
                   {"@CreatedAt", ToText(g.CreatedAt)},
                   {"@UpdatedAt", ToText(g.UpdatedAt)}});
        repo.Changes().StampUpsert(*c, "ServiceGroup", ToText(g.Id), actor, {}, g);
    }
    void DeleteGroup(const Guid& id) {
        auto c = repo.Open();
        DeleteRows(*c, "ServiceGroup", {{"@Id", ToText(id)}});
        repo.Changes().StampDelete(*c, "ServiceGroup", ToText(id), Guid());
    }

    // One statement on a connection of the test's own.
    void Run(std::string_view sql, const db::Params& params = {}) {
        auto c = repo.Open();
        c->Execute(sql, params);
    }
    std::int64_t Count(std::string_view sql, const db::Params& params = {}) {
        auto c = repo.Open();
        return c->Scalar(sql, params).AsInteger();
    }
    // A trigger that fails every write of `event` ("INSERT ON sync_state") whose row matches `when`.
    void FailOn(std::string_view event, std::string_view when = "1") {
        Run(std::string("CREATE TRIGGER fault BEFORE ") + std::string(event) + " WHEN " + std::string(when) +
            " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    }
    void RemoveFault() { Run("DROP TRIGGER IF EXISTS fault"); }
    // The outbox as texts, payload bytes included (the records compare their payloads by identity).
    static std::string Describe(const SyncOutboxEntry& e) {
        return e.ToString() + " " + (e.Payload ? std::string(e.Payload->begin(), e.Payload->end()) : "<none>");
    }
    std::vector<std::string> Outbox() {
        std::vector<std::string> out;
        for (const auto& e : repo.Changes().GetSyncOutbox()) out.push_back(Describe(e));
        return out;
    }
    static bool GateTaken() { return ConnectionGate::Process().IsTaken(); }

    static entities::ServiceGroup Group(std::string_view idText, std::string name) {
        entities::ServiceGroup g;
        g.Id = Guid::Parse(idText);
        g.Name = std::move(name);
        g.CreatedAt = Instant(Date(2024, 9, 1), TimeOfDay(8, 0), 0);
        g.UpdatedAt = g.CreatedAt;
        return g;
    }

    tavrel::test::TempDir dir;
    std::filesystem::path file = dir / "changes.db";
    SqliteRidedorudureRepository repo;
};

}  // namespace tavrel::core::storage::test
