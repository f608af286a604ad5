#pragma once
// A value bound to or read from a statement: the database null, an integer, a real, a text or a blob.
// An absent optional value becomes "unset", which a statement refuses to run with (bind ToDbValue(...) to
// store the database null instead).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tavrel::core::storage::db {

struct NullValue {
    friend constexpr bool operator==(NullValue, NullValue) { return true; }
};
// The database null.
inline constexpr NullValue Null{};

enum class ValueKind { Unset, Null, Integer, Real, Text, Blob };

class Value {
public:
    using Blob = std::vector<std::uint8_t>;

    Value() : v_(NullValue{}) {}
    Value(NullValue) : v_(NullValue{}) {}
    Value(bool b) : v_(std::int64_t{b ? 1 : 0}) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(long i) : v_(std::int64_t{i}) {}
    Value(long long i) : v_(std::int64_t{i}) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Blob b) : v_(std::move(b)) {}
    // Enumerations are stored as their integer codes.
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    Value(E e) : v_(static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(e))) {}
    // An absent optional is unset, not null.
    template <class T>
    Value(const std::optional<T>& o) : v_(Unset{}) {
        if (o) *this = Value(*o);
    }

    static Value MakeUnset() {
        Value v;
        v.v_ = Unset{};
        return v;
    }

    ValueKind Kind() const { return static_cast<ValueKind>(v_.index()); }
    bool IsNull() const { return Kind() == ValueKind::Null; }
    bool IsUnset() const { return Kind() == ValueKind::Unset; }
    bool IsInteger() const { return Kind() == ValueKind::Integer; }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(v_); }
    double AsReal() const { return std::get<double>(v_); }
    const std::string& AsText() const { return std::get<std::string>(v_); }
    const Blob& AsBlob() const { return std::get<Blob>(v_); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    struct Unset {
        friend constexpr bool operator==(Unset, Unset) { return true; }
    };
    std::variant<Unset, NullValue, std::int64_t, double, std::string, Blob> v_;
};

// One named parameter; the name carries its prefix ("@Id").
using Param = std::pair<std::string, Value>;
using Params = std::vector<Param>;

}  // namespace tavrel::core::storage::db
