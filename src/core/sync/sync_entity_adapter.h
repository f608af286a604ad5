#pragma once
// The binding of the sync engine to the store: one adapter per replicated entity type reads a change payload
// into an entity of its class, saves it through the class's store save, and turns the key text of a remote
// delete back into the arguments of the class's store delete. The registry finds the adapter of a type text.
// Adapters hold no state and switch no stamping off themselves: the caller applies under the change log's
// suppression guard. Remote changes apply as they come, without any rights check: every holder of the shared
// sync key is trusted alike.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::core::storage {
class IRidedorudureRepository;
}

namespace tavrel::core::sync {

class SyncEntityAdapter {
public:
    SyncEntityAdapter() = default;
    virtual ~SyncEntityAdapter() = default;
    SyncEntityAdapter(const SyncEntityAdapter&) = delete;
    SyncEntityAdapter& operator=(const SyncEntityAdapter&) = delete;

    // The entity-type text under which the store stamps changes of the class.
    virtual std::string_view EntityType() const = 0;

    // The payload read as an entity of the class (held by value); empty for the JSON null. FormatError when
    // the payload is not JSON of the class's shape (the empty payload included).
    virtual std::any Deserialize(std::span<const std::uint8_t> payload) const = 0;

    // Saves the entity through the one store save of its class and nothing else. ArgumentError, with nothing
    // written, for an empty value or a value of another class. The store's errors pass unchanged.
    virtual void Apply(storage::IRidedorudureRepository& repository, const std::any& entity,
                       std::stop_token stop = {}) const = 0;

    // Deletes what the key text names through the one store delete of the class. A class without a delete
    // completes without reading the text; the classes whose deletes are refused throw NotSupportedError. A key
    // text that does not parse (an identifier not in the 36-character hyphenated form, a bad date, time or
    // integer, too few parts) is a FormatError raised before the store is called.
    virtual void Delete(storage::IRidedorudureRepository& repository, std::string_view entityId,
                        std::stop_token stop = {}) const = 0;
};

class SyncEntityRegistry {
public:
    // Registers each adapter under its type text, in the given order. ArgumentError for a missing adapter,
    // an empty type text, or a second adapter of a type text already registered.
    explicit SyncEntityRegistry(std::vector<std::unique_ptr<SyncEntityAdapter>> adapters);
    SyncEntityRegistry(SyncEntityRegistry&&) noexcept = default;
    SyncEntityRegistry& operator=(SyncEntityRegistry&&) noexcept = default;

    // A new registry holding one new adapter of each of the 48 replicated types.
    static SyncEntityRegistry Default();

    // The adapter registered under exactly that text (letter case significant), or none.
    const SyncEntityAdapter* TryGet(std::string_view entityType) const;
    // The registered type texts in registration order.
    const std::vector<std::string>& KnownTypes() const { return knownTypes_; }

private:
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters_;
    std::vector<std::string> knownTypes_;
    std::map<std::string, const SyncEntityAdapter*, std::less<>> byType_;
};

}  // namespace tavrel::core::sync
