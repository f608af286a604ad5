/*
 * Turns declared member names into their camel-case form and carries integer maps to and from
 * JSON, keeping a null map distinct from an empty one.
 */
#include "core/common/entity_json.h"

#include <fmt/format.h>

namespace tavrel::json {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string CamelCaseName(std::string_view name) {
    std::string s(name);
    if (s.empty() || !IsUpper(s[0])) return s;
    // In URLValue the U, R and L are lowered, then V stops the loop because a follows, giving
    // urlValue. In UpdatedAt the p at index 1 stops it, and in ID the D has no successor and is
    // lowered too.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == 1 && !IsUpper(s[i])) break;
        bool hasNext = i + 1 < s.size();
        // A capital that starts the next word keeps its case: the run ends before it.
        if (i > 0 && hasNext && !IsUpper(s[i + 1])) {
            if (s[i + 1] == ' ') s[i] = ToLower(s[i]);
            break;
        }
        s[i] = ToLower(s[i]);
    }
    return s;
}

namespace detail {

void FailRequired(Reader& r, std::string_view type, std::string_view member) {
    r.Fail(fmt::format("the {} lacks its required member {}", type, member));
}

}  // namespace detail

void Codec<IntMap>::Write(Writer& w, const IntMap& v, const Options&) {
    if (v.IsNull()) return w.Null();
    w.BeginObject();
    for (const auto& [key, value] : v.Entries()) {
        w.Name(key);
        w.Integer(value);
    }
    w.EndObject();
}

void Codec<IntMap>::Read(Reader& r, IntMap& v, const Options& o) {
    if (r.TryNull()) {
        v = IntMap::Null();
        return;
    }
    // Filled apart and moved in at the end, so a read that throws part way leaves v as it was.
    IntMap fresh;
    r.BeginObject();
    std::string key;
    while (r.NextMember(key)) {
        std::int32_t value = 0;
        Codec<std::int32_t>::Read(r, value, o);
        fresh.Set(key, value);
    }
    v = std::move(fresh);
}

}  // namespace tavrel::json
