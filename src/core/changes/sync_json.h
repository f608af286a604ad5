#pragma once
// The change payload: the compact UTF-8 JSON of one saved entity, exchanged with other devices inside the
// sealed envelope. Members under their declared names in declaration order; the bytes are a wire format.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/common/entity_json.h"

namespace tavrel::core::changes {

// A type-erased reference to an entity of any field-table class, so that a caller can hand over "the saved
// entity" and leave the serialising to the code that decides whether a payload is needed at all.
class EntityRef {
public:
    EntityRef() = default;
    template <class E>
        requires kIsReflected<E>
    EntityRef(const E& entity)  // NOLINT: implicit on purpose
        : object_(&entity), write_(&WriteAs<E>), typeName_(Reflect<E>::Name) {}

    bool HasValue() const { return object_ != nullptr; }
    std::string_view TypeName() const { return typeName_; }
    void Write(json::Writer& w, const json::Options& o) const { write_(w, object_, o); }

private:
    template <class E>
    static void WriteAs(json::Writer& w, const void* p, const json::Options& o) {
        json::WriteObject(w, *static_cast<const E*>(p), o);
    }
    const void* object_ = nullptr;
    void (*write_)(json::Writer&, const void*, const json::Options&) = nullptr;
    std::string_view typeName_;
};

class SyncJson {
public:
    // The one set of options shared by every payload.
    static const json::Options& Options();

    // The payload of the value written as a T; an absent value gives the four bytes null.
    template <class T>
        requires kIsReflected<T>
    static std::vector<std::uint8_t> Serialize(const T* value) {
        if (!value) return {'n', 'u', 'l', 'l'};
        return json::Serialize(*value, Options());
    }
    template <class T>
        requires kIsReflected<T>
    static std::vector<std::uint8_t> Serialize(const T& value) {
        return json::Serialize(value, Options());
    }

    // The payload of an entity written as its own class; ArgumentError when there is none.
    static std::vector<std::uint8_t> SerializeObject(const EntityRef& entity);

    // Reads a payload as a T; the literal null gives none. FormatError when it does not read.
    template <class T>
        requires kIsReflected<T>
    static std::optional<T> Deserialize(std::span<const std::uint8_t> payload) {
        return json::Deserialize<T>(payload, Options());
    }
    // An absent payload reads as zero bytes, which fails.
    template <class T>
        requires kIsReflected<T>
    static std::optional<T> Deserialize(const Bytes& payload) {
        return Deserialize<T>(payload ? std::span<const std::uint8_t>(*payload) : std::span<const std::uint8_t>());
    }
};

// The members that a payload of the named class must name (present with null counts); empty for the others.
std::span<const std::string_view> PayloadRequiredMembers(std::string_view className);

}  // namespace tavrel::core::changes
