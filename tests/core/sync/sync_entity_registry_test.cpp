/*
 * Checks the registry that finds a sync adapter by its entity type text: what the default one
 * holds, how lookup treats near misses, and which adapter lists the constructor refuses. The
 * lookup and refusal tests build it from stub adapters that carry only a name, so they need no
 * store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/common/errors.h"
#include "core/sync/sync_entity_adapter.h"

namespace tavrel::core::sync {
namespace {

// An adapter of any type text that does nothing.
class NamedAdapter final : public SyncEntityAdapter {
public:
    explicit NamedAdapter(std::string type) : type_(std::move(type)) {}
    std::string_view EntityType() const override { return type_; }
    std::any Deserialize(std::span<const std::uint8_t>) const override { return {}; }
    void Apply(storage::IRidedorudureRepository&, const std::any&, std::stop_token) const override {}
    void Delete(storage::IRidedorudureRepository&, std::string_view, std::stop_token) const override {}

private:
    std::string type_;
};

std::vector<std::unique_ptr<SyncEntityAdapter>> Adapters(std::vector<std::string> types) {
    std::vector<std::unique_ptr<SyncEntityAdapter>> out;
    // The list is this function's own copy, so each text can be moved out. An empty text still
    // gives an adapter, not a null entry.
    for (auto& t : types) out.push_back(std::make_unique<NamedAdapter>(std::move(t)));
    return out;
}

TEST(SyncEntityRegistryTest, DefaultHoldsEveryReplicatedTypeInNewAdapters) {
    auto a = SyncEntityRegistry::Default();
    auto b = SyncEntityRegistry::Default();
    std::set<std::string> expected;
    for (const auto& t : changes::ReplicatedTypes()) expected.insert(std::string(t.EntityType));
    for (const auto* r : {&a, &b}) {
        // The set comparison below would miss a type listed twice; the fixed count catches it.
        // Adding a replicated type means changing this number too.
        EXPECT_EQ(r->KnownTypes().size(), 48u);
        EXPECT_EQ(std::set<std::string>(r->KnownTypes().begin(), r->KnownTypes().end()), expected);
        for (const auto& t : r->KnownTypes()) {
            ASSERT_NE(r->TryGet(t), nullptr) << t;
            EXPECT_EQ(r->TryGet(t)->EntityType(), t);
        }
    }
    // Each call builds its own adapters, so two registries share none.
    EXPECT_NE(a.TryGet("Person"), b.TryGet("Person"));
}

TEST(SyncEntityRegistryTest, LooksUpExactTextsInRegistrationOrder) {
    SyncEntityRegistry registry(Adapters({"Zeta", "Alpha", "Person"}));
    EXPECT_EQ(registry.KnownTypes(), (std::vector<std::string>{"Zeta", "Alpha", "Person"}));
    EXPECT_NE(registry.TryGet("Alpha"), nullptr);
    // Only the exact text matches: other case, a trailing space and the empty text give null, not
    // an exception.
    for (auto miss : {"person", "PERSON", "Person ", "", "Beta"}) EXPECT_EQ(registry.TryGet(miss), nullptr) << miss;
}

TEST(SyncEntityRegistryTest, RefusesDuplicateMissingAndUnnamedAdapters) {
    EXPECT_THROW(SyncEntityRegistry(Adapters({"Person", "Territory", "Person"})), ArgumentError);
    EXPECT_THROW(SyncEntityRegistry(Adapters({"Person", ""})), ArgumentError);
    // The helper cannot make a null entry, so one is appended here.
    auto withGap = Adapters({"Person"});
    withGap.push_back(nullptr);
    EXPECT_THROW(SyncEntityRegistry(std::move(withGap)), ArgumentError);
    EXPECT_TRUE(SyncEntityRegistry(Adapters({})).KnownTypes().empty());
}

}  // namespace
}  // namespace tavrel::core::sync
