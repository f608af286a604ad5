#pragma once
// The one adapter shape that serves every replicated type: the type text, the key form and the tombstone rule
// come from the replicated-type table; the adapter binds the class's store family, save and delete. The key
// parts are parsed by the delete's parameter types, all of them before the store is called.
#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/changes/change_keys.h"
#include "core/changes/sync_json.h"
#include "core/common/errors.h"
#include "core/common/reflect.h"
#include "core/storage/repository.h"
#include "core/sync/sync_entity_adapter.h"

namespace tavrel::core::sync {

using SyncAdapterList = std::vector<std::unique_ptr<SyncEntityAdapter>>;

// What a tombstone of a type with a store delete does with a key text that is not an identifier.
enum class NonIdKey {
    Refuse,  // a FormatError
    Skip,    // completes without calling the store
};

namespace detail {

template <class F>
struct StoreDelete;
template <class S, class... A>
struct StoreDelete<void (S::*)(A...)> {
    using Args = std::tuple<std::remove_cvref_t<A>...>;
    static constexpr std::size_t KeyArity = sizeof...(A) - 1;
    static_assert(sizeof...(A) >= 2 &&
                      std::is_same_v<std::tuple_element_t<sizeof...(A) - 1, Args>, std::stop_token>,
                  "a store delete takes its key parts, then the stop token");
};

// An identifier key part: exactly the 36-character hyphenated form, either letter case; none otherwise.
inline std::optional<Guid> TryParseIdPart(std::string_view part) { return Guid::TryParseExact(part); }

template <class P>
P ParseKeyPart(std::string_view part) {
    if constexpr (std::is_same_v<P, Guid>) {
        if (auto id = TryParseIdPart(part)) return *id;
        throw FormatError(fmt::format("The key part '{}' is not an identifier.", part));
    } else if constexpr (std::is_same_v<P, Date>) {
        return changes::ParseDatePart(part);
    } else if constexpr (std::is_same_v<P, TimeOfDay>) {
        return changes::ParseTimePart(part);
    } else if constexpr (std::is_same_v<P, std::int32_t>) {
        return changes::ParseIntegerPart(part);
    } else if constexpr (std::is_enum_v<P>) {
        return static_cast<P>(changes::ParseIntegerPart(part));  // a value that names no member deletes nothing
    } else if constexpr (std::is_same_v<P, std::string_view>) {
        return part;
    } else {
        static_assert(sizeof(P) == 0, "no key part form for this parameter type");
    }
}

template <auto Remove, class Store, std::size_t... I>
void CallDelete(Store& store, const std::vector<std::string>& parts, std::stop_token stop,
                std::index_sequence<I...>) {
    using Args = typename StoreDelete<decltype(Remove)>::Args;
    // Every part is parsed before the store is called.
    std::tuple<std::tuple_element_t<I, Args>...> args{ParseKeyPart<std::tuple_element_t<I, Args>>(parts[I])...};
    (store.*Remove)(std::get<I>(args)..., std::move(stop));
}

}  // namespace detail

// E: the entity class; Family: the repository's accessor of its store; Save: the store's save of one E;
// Remove: the store's delete by key parts, or nullptr for a type whose tombstones are ignored or refused.
template <class E, auto Family, auto Save, auto Remove = nullptr, NonIdKey OnNonIdKey = NonIdKey::Refuse>
class StoreSyncAdapter final : public SyncEntityAdapter {
public:
    static constexpr bool kHasDelete = !std::is_same_v<decltype(Remove), std::nullptr_t>;

    // InvalidOperationError when the binding does not fit the type's key form or tombstone rule.
    StoreSyncAdapter() : type_(changes::ReplicatedTypeOf(Reflect<E>::Name)) {
        bool fits = type_.OnTombstone == changes::TombstoneRule::Delete ? kHasDelete : !kHasDelete;
        if constexpr (kHasDelete) fits = fits && detail::StoreDelete<decltype(Remove)>::KeyArity == type_.PartCount;
        if (!fits)
            throw InvalidOperationError(
                fmt::format("The {} adapter does not fit the type's key form.", type_.EntityType));
    }

    std::string_view EntityType() const override { return type_.EntityType; }

    std::any Deserialize(std::span<const std::uint8_t> payload) const override {
        auto entity = changes::SyncJson::Deserialize<E>(payload);
        if (!entity) return {};
        return std::any(std::move(*entity));
    }

    void Apply(storage::IRidedorudureRepository& repository, const std::any& entity,
               std::stop_token stop) const override {
        if (!entity.has_value())
            throw ArgumentError(fmt::format("There is no {} to apply.", type_.EntityType));
        const E* value = std::any_cast<E>(&entity);
        if (!value)
            throw ArgumentError(fmt::format("The {} adapter was given an entity of another class.", type_.EntityType));
        ((repository.*Family)().*Save)(*value, std::move(stop));
    }

    void Delete(storage::IRidedorudureRepository& repository, std::string_view entityId,
                std::stop_token stop) const override {
        if constexpr (!kHasDelete) {
            if (type_.OnTombstone == changes::TombstoneRule::NotSupported)
                throw NotSupportedError(fmt::format(
                    "A {} is never deleted, so a remote delete of one cannot be applied.", type_.EntityType));
        } else {
            constexpr std::size_t arity = detail::StoreDelete<decltype(Remove)>::KeyArity;
            if constexpr (OnNonIdKey == NonIdKey::Skip) {
                static_assert(arity == 1, "only a single identifier key may be skipped");
                if (!detail::TryParseIdPart(entityId)) return;
            }
            // A single part is the whole text, separators included; a composite key is split by its form.
            std::vector<std::string> parts =
                arity == 1 ? std::vector<std::string>{std::string(entityId)} : changes::SplitKey(entityId, type_);
            detail::CallDelete<Remove>((repository.*Family)(), parts, std::move(stop),
                                       std::make_index_sequence<arity>());
        }
    }

private:
    const changes::ReplicatedType& type_;
};

// Appends one new adapter of each given class.
template <class... Adapter>
void AddSyncAdapters(SyncAdapterList& out) {
    (out.push_back(std::make_unique<Adapter>()), ...);
}

// The adapters of each family, appended in a fixed order.
void AddPeopleSyncAdapters(SyncAdapterList& out);
void AddMeetingSyncAdapters(SyncAdapterList& out);
void AddRosterSyncAdapters(SyncAdapterList& out);
void AddCommunicationSyncAdapters(SyncAdapterList& out);
void AddFieldServiceAndTerritorySyncAdapters(SyncAdapterList& out);

}  // namespace tavrel::core::sync
