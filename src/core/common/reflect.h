#pragma once
// Field tables: each entity lists its members once, in declaration order, and that list drives
// the struct's members and every JSON form, so the order of the forms cannot drift from the model.
//
//   #define TAVREL_FIELDS_ServiceGroup(X) X(Guid, Id) X(Text, Name) X(bool, IsActive, true)
//   struct ServiceGroup { TAVREL_FIELDS_ServiceGroup(TAVREL_MEMBER) };
//   TAVREL_REFLECT(tavrel::core::entities, ServiceGroup)   // at global scope
//
// A member whose name is also its type's name spells the type qualified (entities::Gender).
// A third argument of X is the member's initial value (defaults to the zero value).
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace tavrel {

template <class E>
struct Reflect;  // specialised by TAVREL_REFLECT

template <class E, class = void>
struct IsReflected : std::false_type {};
template <class E>
struct IsReflected<E, std::void_t<decltype(Reflect<E>::Name)>> : std::true_type {};
template <class E>
inline constexpr bool kIsReflected = IsReflected<E>::value;

// Calls visitor(name, memberPointer) for every field in declaration order.
template <class E, class V>
constexpr void ForEachField(V&& visitor) {
    Reflect<E>::Visit(visitor);
}

template <class E>
constexpr std::size_t FieldCount() {
    std::size_t n = 0;
    ForEachField<E>([&](std::string_view, auto) { ++n; });
    return n;
}

}  // namespace tavrel

#define TAVREL_MEMBER(type, name, ...) type name{__VA_ARGS__};
#define TAVREL_VISIT_FIELD(type, name, ...) visitor(std::string_view(#name), &Self::name);

#define TAVREL_REFLECT(Namespace, Entity)                                  \
    template <>                                                            \
    struct tavrel::Reflect<Namespace::Entity> {                            \
        using Self = Namespace::Entity;                                    \
        static constexpr std::string_view Name = #Entity;                  \
        template <class V>                                                 \
        static constexpr void Visit(V& visitor) {                          \
            TAVREL_FIELDS_##Entity(TAVREL_VISIT_FIELD)                     \
        }                                                                  \
    };
