#pragma once
// The text form of the interchange records: the record's name and each member's name and value,
// e.g. CsvRidedorudure { Name = "North" }. Absent values read null.
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "core/common/reflect.h"

namespace tavrel::core::interchange {
namespace detail {

inline void WriteValue(std::ostream& out, const std::string& v) { out << '"' << v << '"'; }
inline void WriteValue(std::ostream& out, bool v) { out << (v ? "true" : "false"); }
inline void WriteValue(std::ostream& out, std::int32_t v) { out << v; }
template <class T>
void WriteValue(std::ostream& out, const std::optional<T>& v) {
    if (v)
        WriteValue(out, *v);
    else
        out << "null";
}

}  // namespace detail

template <class R>
std::string RecordText(const R& record) {
    std::ostringstream out;
    out << Reflect<R>::Name << " {";
    const char* separator = " ";
    ForEachField<R>([&](std::string_view name, auto member) {
        out << separator << name << " = ";
        detail::WriteValue(out, record.*member);
        separator = ", ";
    });
    out << " }";
    return out.str();
}

// Streams every reflected record of this namespace in its text form (also what test failures print).
template <class R, class = std::enable_if_t<kIsReflected<R>>>
std::ostream& operator<<(std::ostream& out, const R& record) {
    return out << RecordText(record);
}

}  // namespace tavrel::core::interchange
