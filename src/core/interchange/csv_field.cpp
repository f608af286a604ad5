#include <string>
#include <string_view>

#include "core/common/types.h"
#include "core/interchange/csv_util.h"

// The writer's side of the record grammar: a value quoted and guarded so that a spreadsheet reads it as text,
// and the guards undone when it is read back.
namespace tavrel::core::interchange {
namespace {

// What a written value is quoted for: the writers separate with commas, but a spreadsheet in a
// decimal-comma locale splits at semicolons and one opening a text file at tabs.
constexpr std::string_view kSpecial = ",;\t\"\n\r";
// The place at or after i of the first character after which a spreadsheet may start a cell inside a
// written value, or npos: a list separator that it may split at although the writers do not (a comma in a
// value is always quoted at a cell's start) and a line end.
std::size_t FindCellEnd(std::string_view v, std::size_t i) {
    for (; i < v.size(); ++i)
        if (v[i] == ';' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n') return i;
    return std::string_view::npos;
}

}  // namespace

bool CsvUtil::StartsWithTrigger(std::string_view value) {
    if (value.empty()) return false;
    switch (value.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

bool CsvUtil::NeedsGuard(std::string_view value) {
    while (value.starts_with(kGuardPrefix)) value.remove_prefix(kGuardPrefix.size());
    return StartsWithTrigger(value);
}

std::string CsvUtil::Field(const Text& value) {
    if (!value) return {};
    // Every reader trims a value before it undoes the guards, so the guards go where it finds them.
    const std::string_view v = TrimmedView(*value);
    std::string text;
    text.reserve(v.size() + kGuardPrefix.size());
    for (std::size_t i = 0;;) {  // i: where a spreadsheet may start a cell
        if (NeedsGuard(v.substr(i))) text += kGuardPrefix;
        const std::size_t end = FindCellEnd(v, i);
        if (end == std::string_view::npos) {
            text += v.substr(i);
            break;
        }
        text += v.substr(i, end + 1 - i);
        i = end + 1;
    }
    if (text.find_first_of(kSpecial) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvUtil::Unguard(std::string_view value) {
    std::string_view rest = value;
    if (rest.starts_with(kGuardPrefix) && NeedsGuard(rest.substr(kGuardPrefix.size())))
        rest = TrimmedView(rest.substr(kGuardPrefix.size()));
    if (rest.find(kGuardPrefix) == std::string_view::npos) return std::string(rest);
    std::string out;
    bool inner = false;  // whether a guard inside the value was dropped
    for (std::size_t i = 0;;) {
        const std::size_t end = FindCellEnd(rest, i);
        if (end == std::string_view::npos) {
            if (inner) out += rest.substr(i);
            break;
        }
        std::size_t next = end + 1;
        const std::string_view after = rest.substr(next);
        const bool guarded = after.starts_with(kGuardPrefix) && NeedsGuard(after.substr(kGuardPrefix.size()));
        if (guarded && !inner) {
            inner = true;
            out.reserve(rest.size());
            out += rest.substr(0, i);
        }
        if (inner) out += rest.substr(i, next - i);
        i = guarded ? next + kGuardPrefix.size() : next;
    }
    return inner ? out : std::string(rest);
}

}  // namespace tavrel::core::interchange
