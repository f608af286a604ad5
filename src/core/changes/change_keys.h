#pragma once
// The replicated entity types and their change keys. A change key is (entity-type text, entity-id text); the
// entity-type text is the entity class's name, which is also its table's name, and the entity-id text is the
// entity's key members in their stored text forms, joined by '|'. Both are stored and exchanged with other
// devices, so every device must form and read them alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/errors.h"
#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::changes {

inline constexpr char kKeySeparator = '|';

// Row keys of the two single documents, also their entity-id texts; distinct from every entity-type text.
inline constexpr std::string_view kEmailTemplatesKey = "email-templates";
inline constexpr std::string_view kMobileAppSettingsKey = "mobile-app-settings";

enum class KeyPartKind { Guid, Date, Time, Integer, Text };

// What the actor of an upsert stamp is.
enum class ActorRule {
    UpdatedBy,  // the entity's UpdatedBy (for CleaningAssignment the operation's actor, which it also sets there)
    Empty,      // the empty Guid: the class has no UpdatedBy
};

// How a reader treats a remote tombstone of the type.
enum class TombstoneRule {
    Delete,      // delete the entity the key names
    Ignore,      // the type has no delete: accept and delete nothing
    NotSupported // refuse with a NotSupportedError
};

struct KeyPart {
    std::string_view Member;
    KeyPartKind Kind;
};

struct ReplicatedType {
    std::string_view EntityType;
    std::array<KeyPart, 3> Parts;
    std::size_t PartCount;
    std::string_view FixedKey;  // the documents: no key member, one fixed text
    ActorRule Actor;
    TombstoneRule OnTombstone;
    bool LastPartTakesRest;  // split only at the first separators, so the last part may hold '|'

    std::span<const KeyPart> Key() const { return {Parts.data(), PartCount}; }
};

// The 48 replicated types, in a fixed order.
std::span<const ReplicatedType> ReplicatedTypes();
// Exact, case-sensitive look-up; none for a text that names no replicated type.
const ReplicatedType* FindReplicatedType(std::string_view entityType);
// As FindReplicatedType, but InvalidOperationError when there is none.
const ReplicatedType& ReplicatedTypeOf(std::string_view entityType);

// ---- Forming keys ----

std::string KeyPartText(const Guid& g);    // 36 lower-case characters
std::string KeyPartText(Date d);           // yyyy-MM-dd, as the date columns store it
std::string KeyPartText(TimeOfDay t);      // HH:mm:ss[.fffffff], as the time columns store it
std::string KeyPartText(std::int32_t n);   // decimal digits, culture-free
inline std::string KeyPartText(std::string_view s) { return std::string(s); }
inline std::string KeyPartText(const std::string& s) { return s; }
inline std::string KeyPartText(const char* s) { return s; }
inline std::string KeyPartText(const Text& s) { return s.value_or(std::string()); }  // absent: empty part
template <class T>
    requires std::is_enum_v<T>
std::string KeyPartText(T code) {
    return KeyPartText(static_cast<std::int32_t>(code));
}

// Joins the parts' texts with the separator: MakeKey(date, time) for a delete by arguments.
template <class... P>
std::string MakeKey(const P&... parts) {
    std::string key;
    bool first = true;
    ((key += (first ? "" : "|"), key += KeyPartText(parts), first = false), ...);
    return key;
}

namespace detail {
template <class V>
std::optional<std::string> MemberKeyText(const V& v) {
    if constexpr (std::is_same_v<V, Guid> || std::is_same_v<V, Date> || std::is_same_v<V, TimeOfDay> ||
                  std::is_same_v<V, std::int32_t> || std::is_enum_v<V> || std::is_same_v<V, std::string> ||
                  std::is_same_v<V, Text>)
        return KeyPartText(v);
    else
        return std::nullopt;
}
}  // namespace detail

// The entity-id text of an entity by its type's key form, read from its key members by name.
template <class E>
    requires kIsReflected<E>
std::string ChangeKeyOf(const E& entity, const ReplicatedType& type) {
    if (!type.FixedKey.empty()) return std::string(type.FixedKey);
    std::string key;
    for (std::size_t i = 0; i < type.PartCount; ++i) {
        std::optional<std::string> part;
        ForEachField<E>([&](std::string_view name, auto member) {
            if (!part && name == type.Parts[i].Member) part = detail::MemberKeyText(entity.*member);
        });
        if (!part)
            throw InvalidOperationError(std::string(Reflect<E>::Name) + " has no key member " +
                                        std::string(type.Parts[i].Member) + " of a key kind.");
        if (i > 0) key += kKeySeparator;
        key += *part;
    }
    return key;
}
template <class E>
    requires kIsReflected<E>
std::string ChangeKeyOf(const E& entity) {
    return ChangeKeyOf(entity, ReplicatedTypeOf(Reflect<E>::Name));
}

// The actor of an upsert stamp of the entity.
template <class E>
    requires kIsReflected<E>
Guid ActorOf(const E& entity, const ReplicatedType& type) {
    Guid actor;
    if (type.Actor == ActorRule::UpdatedBy)
        ForEachField<E>([&](std::string_view name, auto member) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(entity.*member)>, Guid>)
                if (name == "UpdatedBy") actor = entity.*member;
        });
    return actor;
}
template <class E>
    requires kIsReflected<E>
Guid ActorOf(const E& entity) {
    return ActorOf(entity, ReplicatedTypeOf(Reflect<E>::Name));
}

// ---- Reading keys ----

// The parts of an entity-id text by the type's form: split at every separator with empty parts kept (only at
// the first ones when the last part takes the rest); parts beyond the form are not looked at. FormatError for
// fewer parts than the form has.
std::vector<std::string> SplitKey(std::string_view entityId, const ReplicatedType& type);

// FormatError when the part does not parse.
Guid ParseGuidPart(std::string_view part);          // any standard Guid text
Date ParseDatePart(std::string_view part);          // exactly the date form
TimeOfDay ParseTimePart(std::string_view part);     // exactly the time form
std::int32_t ParseIntegerPart(std::string_view part);  // optional sign, digits, surrounding blanks allowed

}  // namespace tavrel::core::changes
