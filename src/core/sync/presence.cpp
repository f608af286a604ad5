/*
 * Sends and lists presence through the relay, and words the banner about who is present. The
 * client half posts JSON over one transport whose headers are set at construction, and checks the
 * status of each reply. The text half consists of pure functions over a list of people, built on
 * the same page test, so the banner and the two yes-or-no questions agree on who is on a page.
 * Turning wire entries into people is left to the caller.
 */
#include "core/sync/presence.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/common/errors.h"
#include "core/printing/report_html.h"

namespace tavrel::core::sync {
namespace {

// The blank test also guards the dereference, since a person may have no page at all.
bool IsOnPage(const PresentPerson& person, std::string_view page) {
    return !IsBlank(person.Page) && *person.Page == page;
}

template <class F>
std::string Join(std::span<const PresentPerson> people, F text) {
    std::string out;
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (i > 0) out += printing::kNameSeparator;
        out += text(people[i]);
    }
    return out;
}

// With editing false this returns everyone on the page, editors included, not just the viewers.
std::vector<PresentPerson> OnPage(std::span<const PresentPerson> people, std::string_view page, bool editing) {
    std::vector<PresentPerson> out;
    for (const PresentPerson& p : people)
        if (IsOnPage(p, page) && (!editing || p.Editing)) out.push_back(p);
    return out;
}

}  // namespace

std::string PresenceWireEntry::ToString() const {
    return fmt::format("PresenceWireEntry {{ DeviceId = {}, Payload = {}, LastSeenUnixMs = {} }}",
                       DeviceId.ToString(), Payload ? "byte[]" : "", LastSeenUnixMs);
}

PresenceRelayClient::PresenceRelayClient(http::IHttpClient& http, RelayEndpoints endpoints, Guid ridedorudureId,
                                         std::string_view token)
    : transport_(http, std::move(endpoints), wire::RequestHeaders(ridedorudureId, token)) {}

void PresenceRelayClient::SendHeartbeat(const Guid& deviceId, const SharedBytes& payload, std::stop_token stop) {
    std::vector<std::uint8_t> body;
    json::Writer w(body);
    w.BeginObject();
    w.Name("deviceId");
    wire::WriteGuid(w, deviceId);
    w.Name("payload");
    wire::WriteBytes(w, payload);
    w.EndObject();
    http::RequireSuccess(transport_.Post(RelayEndpoints::HeartbeatPath, body, std::move(stop)));
}

std::vector<PresenceWireEntry> PresenceRelayClient::List(std::stop_token stop) {
    const http::HttpResponse response = transport_.Post(RelayEndpoints::PresenceListPath, {}, std::move(stop));
    // The status is checked before the body is parsed, so a refused request is reported by its
    // status and not as a malformed reply.
    http::RequireSuccess(response);
    const std::vector<std::uint8_t> text = wire::ReplyBytes(response);
    json::Reader r(text);
    std::vector<PresenceWireEntry> entries;
    if (!r.TryNull()) {
        wire::ReadMembers(r, {"entries"}, [&](std::size_t) {
            // Starts afresh, so that if the member is read more than once the last list replaces
            // the earlier one.
            entries.clear();
            if (r.TryNull()) return;
            r.BeginArray();
            while (r.NextElement()) {
                // These values stand for members the reply leaves out: the entry is still added,
                // with an empty id, no payload or a time of 0.
                PresenceWireEntry entry(Guid(), nullptr, 0);
                wire::ReadMembers(r, {"deviceId", "payload", "lastSeenUnixMs"}, [&](std::size_t i) {
                    // The index is the position in the name list above, so the cases must follow
                    // any change to its order.
                    switch (i) {
                        case 0: entry.DeviceId = wire::ReadGuid(r); break;
                        case 1: entry.Payload = wire::ReadBytes(r); break;
                        default:
                            entry.LastSeenUnixMs = wire::ReadInteger(r, std::numeric_limits<std::int64_t>::min(),
                                                                     std::numeric_limits<std::int64_t>::max());
                            break;
                    }
                });
                entries.push_back(std::move(entry));
            }
        });
    }
    r.End();
    return entries;
}

std::string PresenceCopy::Names(std::span<const PresentPerson> people) {
    return Join(people, [](const PresentPerson& p) { return p.Name.value_or(""); });
}

// An editing person A on page X gives the pencil prefix and then "A on X"; the constants bring
// their own blanks.
std::string PresenceCopy::Describe(const PresentPerson& person) {
    std::string out = person.Editing ? std::string(EditingPrefix) : std::string();
    out += person.Name.value_or("");
    if (!IsBlank(person.Page)) {
        out += PageJoiner;
        out += *person.Page;
    }
    return out;
}

std::string PresenceCopy::Banner(std::span<const PresentPerson> people, std::string_view page) {
    if (people.empty()) return {};
    // Editors are tried first, so viewers of the same page go unnamed while someone edits it. If A
    // edits X and B only views it, the banner for X names A alone.
    if (auto editors = OnPage(people, page, true); !editors.empty())
        return std::string(EditingPrefix) + Names(editors) + std::string(EditingHereSuffix);
    // Nobody on the page is editing by this point, so everyone found here is a viewer.
    if (auto viewers = OnPage(people, page, false); !viewers.empty())
        return std::string(ViewingHerePrefix) + Names(viewers) + std::string(ViewingHereSuffix);
    // One editor is enough to choose the editing heading, yet everybody is listed after it; the
    // prefix Describe adds marks which of them are editing.
    const bool editing = std::any_of(people.begin(), people.end(), [](const PresentPerson& p) { return p.Editing; });
    return std::string(editing ? OthersEditingPrefix : OthersOnlinePrefix) + Join(people, Describe);
}

// Someone merely viewing the page counts too; IsEditingHere is the narrower test.
bool PresenceCopy::IsSamePageConflict(std::span<const PresentPerson> people, std::string_view page) {
    return std::any_of(people.begin(), people.end(), [&](const PresentPerson& p) { return IsOnPage(p, page); });
}

bool PresenceCopy::IsEditingHere(std::span<const PresentPerson> people, std::string_view page) {
    return std::any_of(people.begin(), people.end(),
                       [&](const PresentPerson& p) { return p.Editing && IsOnPage(p, page); });
}

}  // namespace tavrel::core::sync
