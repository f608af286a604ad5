#pragma once
// JSON forms of field-table types (reflect.h): one engine, driven by the field tables, whose options pick the
// member naming and the required members. Member order is the declaration order; absent values are written
// as null; enumerations as their integer codes; bytes as Base64; maps in their own order, keys unchanged.
//
// Reading is strict: one value, nothing after it; names match exactly; unknown members are skipped with their
// values; a member given twice takes its later value; lists and maps are built anew; null is accepted only
// where the member may be absent (optional values, texts, lists, maps, bytes). A failed read gives nothing.
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::json {

enum class MemberNames {
    AsDeclared,  // UpdatedAt
    CamelCase,   // updatedAt: the platform's camel-case policy (see CamelCaseName)
};

struct Options {
    MemberNames Names = MemberNames::AsDeclared;
    // The declared names of the members a type requires on reading, looked up by the type's name.
    std::span<const std::string_view> (*RequiredMembers)(std::string_view typeName) = nullptr;
    int MaxDepth = kDefaultMaxDepth;
};

// Lower-cases the leading run of capitals, except that a capital followed by a lower-case letter keeps its
// case when it is not the first letter: UpdatedAt -> updatedAt, ID -> id, URLValue -> urlValue.
std::string CamelCaseName(std::string_view name);

template <class T>
struct Codec;  // Write(Writer&, const T&, const Options&), Read(Reader&, T&, const Options&)

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
using FieldType = std::remove_cvref_t<T>;

// Each member's quoted name with its colon, worked out once per type and naming style.
template <class E>
const std::vector<std::string>& MemberNameTexts(MemberNames style) {
    static const std::vector<std::string> declared = [] {
        std::vector<std::string> v;
        ForEachField<E>([&](std::string_view n, auto) { v.push_back(Writer::EscapedName(n)); });
        return v;
    }();
    static const std::vector<std::string> camel = [] {
        std::vector<std::string> v;
        ForEachField<E>([&](std::string_view n, auto) { v.push_back(Writer::EscapedName(CamelCaseName(n))); });
        return v;
    }();
    return style == MemberNames::CamelCase ? camel : declared;
}

// Unquoted names for matching on reading.
template <class E>
const std::vector<std::string>& MemberNamesFor(MemberNames style) {
    static const std::vector<std::string> declared = [] {
        std::vector<std::string> v;
        ForEachField<E>([&](std::string_view n, auto) { v.emplace_back(n); });
        return v;
    }();
    static const std::vector<std::string> camel = [] {
        std::vector<std::string> v;
        ForEachField<E>([&](std::string_view n, auto) { v.push_back(CamelCaseName(n)); });
        return v;
    }();
    return style == MemberNames::CamelCase ? camel : declared;
}

[[noreturn]] void FailRequired(Reader& r, std::string_view type, std::string_view member);

}  // namespace detail

template <class T>
void WriteValue(Writer& w, const T& value, const Options& o) {
    Codec<T>::Write(w, value, o);
}
template <class T>
void ReadValue(Reader& r, T& value, const Options& o) {
    Codec<T>::Read(r, value, o);
}

// ---- Object of a field table ----

template <class E>
    requires kIsReflected<E>
void WriteObject(Writer& w, const E& obj, const Options& o) {
    const auto& names = detail::MemberNameTexts<E>(o.Names);
    std::size_t i = 0;
    w.BeginObject();
    ForEachField<E>([&](std::string_view, auto member) {
        w.RawName(names[i++]);
        WriteValue(w, obj.*member, o);
    });
    w.EndObject();
}

template <class E>
    requires kIsReflected<E>
void ReadObject(Reader& r, E& obj, const Options& o) {
    std::span<const std::string_view> required;
    if (o.RequiredMembers) required = o.RequiredMembers(Reflect<E>::Name);
    std::vector<bool> seen(required.size());
    const auto& names = detail::MemberNamesFor<E>(o.Names);

    r.BeginObject();
    std::string name;
    while (r.NextMember(name)) {
        bool matched = false;
        std::size_t i = 0;
        ForEachField<E>([&](std::string_view declared, auto member) {
            if (!matched && names[i] == name) {
                matched = true;
                ReadValue(r, obj.*member, o);
                for (std::size_t k = 0; k < required.size(); ++k)
                    if (required[k] == declared) seen[k] = true;
            }
            ++i;
        });
        if (!matched) r.Skip();
    }
    for (std::size_t k = 0; k < required.size(); ++k)
        if (!seen[k]) detail::FailRequired(r, Reflect<E>::Name, required[k]);
}

template <class E>
    requires kIsReflected<E>
struct Codec<E> {
    static void Write(Writer& w, const E& v, const Options& o) { WriteObject(w, v, o); }
    static void Read(Reader& r, E& v, const Options& o) {
        E fresh{};
        ReadObject(r, fresh, o);
        v = std::move(fresh);
    }
};

// ---- Scalars ----

template <>
struct Codec<bool> {
    static void Write(Writer& w, bool v, const Options&) { w.Bool(v); }
    static void Read(Reader& r, bool& v, const Options&) { v = r.Bool(); }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Codec<T> {
    static void Write(Writer& w, T v, const Options&) { w.Integer(static_cast<std::int64_t>(v)); }
    static void Read(Reader& r, T& v, const Options&) {
        static_assert(sizeof(T) <= sizeof(std::int64_t) && (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)));
        v = static_cast<T>(r.Integer(static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                     static_cast<std::int64_t>(std::numeric_limits<T>::max())));
    }
};

// Enumerations travel as their integer codes; codes that name no member pass unchanged.
template <class T>
    requires std::is_enum_v<T>
struct Codec<T> {
    using U = std::underlying_type_t<T>;
    static void Write(Writer& w, T v, const Options& o) { Codec<U>::Write(w, static_cast<U>(v), o); }
    static void Read(Reader& r, T& v, const Options& o) {
        U u{};
        Codec<U>::Read(r, u, o);
        v = static_cast<T>(u);
    }
};

template <>
struct Codec<double> {
    static void Write(Writer& w, double v, const Options&) { w.Double(v); }
    static void Read(Reader& r, double& v, const Options&) { v = r.Double(); }
};

template <>
struct Codec<std::string> {
    static void Write(Writer& w, const std::string& v, const Options&) { w.String(v); }
    static void Read(Reader& r, std::string& v, const Options&) { v = r.String(); }
};

template <>
struct Codec<Guid> {
    static void Write(Writer& w, const Guid& v, const Options&) { w.FormattedString(GuidText(v)); }
    static void Read(Reader& r, Guid& v, const Options&) {
        if (!ParseGuidText(r.String(), v)) r.Fail("not an identifier");
    }
};

template <>
struct Codec<Date> {
    static void Write(Writer& w, Date v, const Options&) { w.FormattedString(DateText(v)); }
    static void Read(Reader& r, Date& v, const Options&) {
        if (!ParseDateText(r.String(), v)) r.Fail("not a date");
    }
};

template <>
struct Codec<TimeOfDay> {
    static void Write(Writer& w, TimeOfDay v, const Options&) { w.FormattedString(TimeText(v)); }
    static void Read(Reader& r, TimeOfDay& v, const Options&) {
        if (!ParseTimeText(r.String(), v)) r.Fail("not a time of day");
    }
};

template <>
struct Codec<Instant> {
    static void Write(Writer& w, const Instant& v, const Options&) { w.FormattedString(InstantText(v)); }
    static void Read(Reader& r, Instant& v, const Options&) {
        if (!ParseInstantText(r.String(), v)) r.Fail("not an instant");
    }
};

// A byte block (present): Base64.
template <>
struct Codec<std::vector<std::uint8_t>> {
    static void Write(Writer& w, const std::vector<std::uint8_t>& v, const Options&) { w.FormattedString(Base64Text(v)); }
    static void Read(Reader& r, std::vector<std::uint8_t>& v, const Options&) {
        if (!ParseBase64Text(r.String(), v)) r.Fail("invalid Base64");
    }
};

// ---- Values that may be absent ----

template <class T>
struct Codec<std::optional<T>> {
    static void Write(Writer& w, const std::optional<T>& v, const Options& o) {
        if (v) WriteValue(w, *v, o);
        else w.Null();
    }
    static void Read(Reader& r, std::optional<T>& v, const Options& o) {
        if (r.TryNull()) {
            v.reset();
            return;
        }
        T value{};
        ReadValue(r, value, o);
        v = std::move(value);
    }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
    static void Write(Writer& w, const std::shared_ptr<T>& v, const Options& o) {
        if (v) WriteValue(w, *v, o);
        else w.Null();
    }
    static void Read(Reader& r, std::shared_ptr<T>& v, const Options& o) {
        if (r.TryNull()) {
            v.reset();
            return;
        }
        auto value = std::make_shared<std::remove_const_t<T>>();
        ReadValue(r, *value, o);
        v = std::move(value);
    }
};

template <class T>
struct Codec<List<T>> {
    static void Write(Writer& w, const List<T>& v, const Options& o) {
        if (v.IsNull()) return w.Null();
        w.BeginArray();
        for (const auto& e : v) WriteValue(w, e, o);
        w.EndArray();
    }
    static void Read(Reader& r, List<T>& v, const Options& o) {
        if (r.TryNull()) {
            v = List<T>::Null();
            return;
        }
        List<T> fresh;
        r.BeginArray();
        while (r.NextElement()) {
            T e{};
            ReadValue(r, e, o);
            fresh.push_back(std::move(e));
        }
        v = std::move(fresh);
    }
};

template <>
struct Codec<IntMap> {
    static void Write(Writer& w, const IntMap& v, const Options& o);
    static void Read(Reader& r, IntMap& v, const Options& o);
};

// ---- Documents ----

template <class T>
    requires kIsReflected<T>
std::vector<std::uint8_t> Serialize(const T& value, const Options& o) {
    std::vector<std::uint8_t> out;
    Writer w(out, o.MaxDepth);
    WriteObject(w, value, o);
    return out;
}

// The whole document must be one object of T, or null (which gives none).
template <class T>
    requires kIsReflected<T>
std::optional<T> Deserialize(std::span<const std::uint8_t> bytes, const Options& o) {
    Reader r(bytes, o.MaxDepth);
    if (r.TryNull()) {
        r.End();
        return std::nullopt;
    }
    T value{};
    ReadObject(r, value, o);
    r.End();
    return value;
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tavrel::json
