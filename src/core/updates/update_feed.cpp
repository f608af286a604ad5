/*
 * Turns a downloaded JSON feed into an offer, ranks version texts, and works out the request
 * address and whether a download is due. ReadUpdateFeed picks out the members it knows and sets
 * IsNewer through CompareVersions, which runs both sides through ParseVersion. CacheBustingUrl
 * takes a tick count such as TicksOf gives. The code keeps no state and reads no clock, so callers
 * pass in the current version and the times.
 */
#include "core/updates/update_feed.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <span>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::updates {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Expects s to hold only digits and dots, as ParseVersion cuts it. "1.2.3" gives Parts 1, 2, 3, 0
// and Count 3; a lone "5" is refused for having fewer than two components.
std::optional<Version> ParseStrict(std::string_view s) {
    Version v;
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        // Tested before the write below, so "1.2.3.4.5" is refused and never indexes past Parts.
        if (count == 4) return std::nullopt;
        std::size_t end = pos;
        std::int64_t value = 0;
        while (end < s.size() && IsDigit(s[end])) {
            value = value * 10 + (s[end] - '0');
            // Tested after every digit, so the next multiplication cannot overflow 64 bits however
            // many digits follow.
            if (value > 2147483647) return std::nullopt;
            ++end;
        }
        // No digit here: empty text, a leading dot, "1..2" or the trailing dot of "1.".
        if (end == pos) return std::nullopt;
        v.Parts[static_cast<std::size_t>(count++)] = static_cast<std::int32_t>(value);
        if (end == s.size()) break;
        pos = end + 1;  // s[end] is a dot
    }
    if (count < 2) return std::nullopt;
    v.Count = count;
    return v;
}

}  // namespace

// By property, not by a list: each new Unicode version adds format characters, and a list misses them.
bool IsHiddenControl(std::int32_t c) {
    if (c < 0) return false;
    const auto cp = static_cast<UChar32>(c);
    return u_charType(cp) == U_FORMAT_CHAR || u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

std::string WithoutHiddenControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        // NextCodePoint moves i forward; bytes that are not UTF-8 come back negative, count as not
        // hidden and are copied unchanged.
        if (!IsHiddenControl(NextCodePoint(text, i))) out.append(text.substr(at, i - at));
    }
    return out;
}

Version ParseVersion(std::string_view text) {
    std::string trimmed = Trim(text);
    std::string_view s = trimmed;
    std::size_t n = 0;
    while (n < s.size() && (IsDigit(s[n]) || s[n] == '.')) ++n;
    // "1.2.3-beta" is cut to "1.2.3", while "1.2.-x" keeps its last dot and so reads as 0.0.
    return ParseStrict(s.substr(0, n)).value_or(Version{});
}

int CompareVersions(std::string_view a, std::string_view b) {
    Version x = ParseVersion(a), y = ParseVersion(b);
    for (std::size_t i = 0; i < 4; ++i) {
        bool hasX = static_cast<int>(i) < x.Count, hasY = static_cast<int>(i) < y.Count;
        if (!hasX || !hasY) {
            // All parts so far are equal, so the longer version wins: "1.2" ranks below "1.2.0" at
            // i = 2.
            if (hasX != hasY) return hasX ? 1 : -1;
            return 0;
        }
        if (x.Parts[i] != y.Parts[i]) return x.Parts[i] < y.Parts[i] ? -1 : 1;
    }
    return 0;
}

std::string CurrentVersionString(std::string_view informationalVersion, std::string_view fallback) {
    std::string cut = Trim(informationalVersion.substr(0, informationalVersion.find('+')));
    return IsBlank(std::string_view(cut)) ? std::string(fallback) : cut;
}

std::optional<UpdateInfo> ReadUpdateFeed(std::string_view body, std::string_view currentVersion) {
    json::Reader reader(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    if (reader.Peek() != json::Reader::Kind::Object) reader.Fail("the feed is not a JSON object");
    Text version, versionAlt, url, urlAlt, notes;
    reader.BeginObject();
    std::string name;
    while (reader.NextMember(name)) {
        Text* slot = name == kVersionMember              ? &version
                     : name == kVersionMemberAlternative ? &versionAlt
                     : name == kUrlMember                ? &url
                     : name == kUrlMemberAlternative     ? &urlAlt
                     : name == kNotesMember              ? &notes
                                                         : nullptr;
        if (slot && reader.Peek() == json::Reader::Kind::String) {
            *slot = reader.String();
        } else {
            if (slot) *slot = std::nullopt;  // a later non-string duplicate counts as absent
            reader.Skip();
        }
    }
    reader.End();
    // Each name has its own slot, so member order does not matter. A blank version string still
    // takes precedence over the alternative.
    Text latest = version ? version : versionAlt;
    // Stripped before the blank test, so a version made of hidden controls alone yields no offer.
    if (latest) latest = WithoutHiddenControls(*latest);
    if (IsBlank(latest)) return std::nullopt;
    UpdateInfo info;
    info.LatestVersion = *latest;
    info.CurrentVersion = std::string(currentVersion);
    info.IsNewer = CompareVersions(info.LatestVersion, info.CurrentVersion) > 0;
    info.Url = url ? url : urlAlt;
    if (notes) info.Notes = WithoutHiddenControls(*notes);
    return info;
}

std::int64_t TicksOf(std::chrono::system_clock::time_point t) {
    constexpr std::int64_t kUnixEpochTicks = 621355968000000000;
    // Fractions of a unit are dropped; one second after the Unix epoch gives 621355968010000000.
    auto units = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
        t.time_since_epoch());
    return kUnixEpochTicks + units.count();
}

std::string CacheBustingUrl(std::string_view feedUrl, std::int64_t ticks) {
    char joiner = feedUrl.find('?') == std::string_view::npos ? '?' : '&';
    return fmt::format("{}{}{}={}", feedUrl, joiner, kCacheBustingParameter, ticks);
}

bool ThrottleAllows(std::chrono::system_clock::time_point now,
                    std::optional<std::chrono::system_clock::time_point> last) {
    if (!last) return true;
    // Exactly 20 hours is enough; a minute less is not.
    return now >= *last && now - *last >= kMinimumInterval;
}

}  // namespace tavrel::core::updates
