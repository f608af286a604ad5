#pragma once
// The update feed: its JSON document, the version order it is compared by, and the request address that
// keeps caches from answering with an older document.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/types.h"

namespace tavrel::core::updates {

// Two to four components; a component the text does not give ranks below every given one.
struct Version {
    std::array<std::int32_t, 4> Parts{};
    int Count = 2;
    friend bool operator==(const Version&, const Version&) = default;
};

// The leading run of digits and dots of the trimmed text, as a version of two to four components of at most
// 2147483647 each; anything else reads as 0.0.
Version ParseVersion(std::string_view text);
// Negative, 0 or positive as version a is lower than, equal to or greater than version b.
int CompareVersions(std::string_view a, std::string_view b);

// The running version: the text before the first '+', trimmed; the fallback when that is blank.
std::string CurrentVersionString(std::string_view informationalVersion, std::string_view fallback);

struct UpdateInfo {
    bool IsNewer = false;
    std::string LatestVersion;
    std::string CurrentVersion;
    Text Url;
    Text Notes;
    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

inline constexpr std::string_view kVersionMember = "version";
inline constexpr std::string_view kVersionMemberAlternative = "latestVersion";
inline constexpr std::string_view kUrlMember = "url";
inline constexpr std::string_view kUrlMemberAlternative = "downloadUrl";
inline constexpr std::string_view kNotesMember = "notes";

// A character that shows nothing but can change what is around it: a format character (general category Cf:
// the bidirectional marks and controls, which would reorder the sentence a text is shown in, zero-width
// characters, the tag characters) or another default-ignorable code point (variation selectors, fillers),
// as the ICU in use knows them. A value that is not a code point (below 0) is none.
bool IsHiddenControl(std::int32_t c);
// The text without its hidden controls.
std::string WithoutHiddenControls(std::string_view text);

// Reads a downloaded feed. FormatError when it is not strict JSON or its root is not an object; nullopt when
// the version member is missing or blank. A member that is not a string counts as absent; the version and
// the notes are taken without their hidden controls.
std::optional<UpdateInfo> ReadUpdateFeed(std::string_view body, std::string_view currentVersion);

// 100-nanosecond units since the start of year 1.
std::int64_t TicksOf(std::chrono::system_clock::time_point t);
inline constexpr std::string_view kCacheBustingParameter = "t";
// The feed address with the cache-busting parameter appended after '&' or '?'.
std::string CacheBustingUrl(std::string_view feedUrl, std::int64_t ticks);

inline constexpr std::chrono::hours kMinimumInterval{20};
// Whether an unforced check may download now: at least the minimum interval since the last download (a last
// download in the future holds it back).
bool ThrottleAllows(std::chrono::system_clock::time_point now,
                    std::optional<std::chrono::system_clock::time_point> last);

}  // namespace tavrel::core::updates
