#pragma once
// Presence: who else works on the ridedorudure's data right now and on which page. The relay keeps each device's
// latest heartbeat (an opaque payload); PresenceCopy turns the people present into a banner's texts.
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "core/common/http_client.h"
#include "core/common/types.h"
#include "core/sync/relay_client.h"
#include "core/sync/relay_wire.h"

namespace tavrel::core::sync {

// One entry of the relay's presence list. The payload compares by identity.
struct PresenceWireEntry {
    PresenceWireEntry(Guid deviceId, SharedBytes payload, std::int64_t lastSeenUnixMs)
        : DeviceId(deviceId), Payload(std::move(payload)), LastSeenUnixMs(lastSeenUnixMs) {}

    Guid DeviceId;
    SharedBytes Payload;          // as the device sent it; the relay reads it in clear
    std::int64_t LastSeenUnixMs;  // since 1970-01-01 UTC

    friend bool operator==(const PresenceWireEntry&, const PresenceWireEntry&) = default;
    std::string ToString() const;  // never shows the payload
};

// Another user's presence as shown.
struct PresentPerson {
    PresentPerson(Guid deviceId, Text name, Text page, bool editing, std::int64_t lastSeenUnixMs)
        : DeviceId(deviceId), Name(std::move(name)), Page(std::move(page)), Editing(editing),
          LastSeenUnixMs(lastSeenUnixMs) {}

    Guid DeviceId;
    Text Name;
    Text Page;  // none, empty or blank when on no page
    bool Editing;
    std::int64_t LastSeenUnixMs;

    friend bool operator==(const PresentPerson&, const PresentPerson&) = default;
};

// The relay's presence requests. The ridedorudure id and the token go on each of its requests, to the relay's
// addresses only; the HTTP client is not owned and must outlive this one.
class PresenceRelayClient {
public:
    PresenceRelayClient(http::IHttpClient& http, RelayEndpoints endpoints, Guid ridedorudureId,
                        std::string_view token);

    // The status error (InvalidOperationError carrying the status) for a status outside 200 to 299.
    void SendHeartbeat(const Guid& deviceId, const SharedBytes& payload, std::stop_token stop = {});
    // The entries in reply order; empty for a reply of JSON null or without entries. The status error as above;
    // FormatError for a reply of another shape.
    std::vector<PresenceWireEntry> List(std::stop_token stop = {});

private:
    wire::RelayTransport transport_;
};

// The texts of a presence banner. Someone is on the current page when the person's page is not blank and
// equals the current page name exactly (case and blanks count); a blank current page matches nobody.
struct PresenceCopy {
    static constexpr std::string_view EditingPrefix = "\u270E ";
    static constexpr std::string_view PageJoiner = " on ";
    static constexpr std::string_view EditingHereSuffix = " \u2014 editing this page";
    static constexpr std::string_view ViewingHerePrefix = "Also on this page: ";
    static constexpr std::string_view ViewingHereSuffix = ".";
    static constexpr std::string_view OthersEditingPrefix = "Editing elsewhere: ";
    static constexpr std::string_view OthersOnlinePrefix = "Online: ";

    // Every name in order, joined by the list separator; a missing name is empty.
    static std::string Names(std::span<const PresentPerson> people);
    // The editing prefix when editing, the name, then the page joiner and the page when there is one.
    static std::string Describe(const PresentPerson& person);
    // Empty for nobody; else who edits here, who views here, who edits elsewhere or who is online, the first
    // that applies, in list order.
    static std::string Banner(std::span<const PresentPerson> people, std::string_view page);
    static bool IsSamePageConflict(std::span<const PresentPerson> people, std::string_view page);
    static bool IsEditingHere(std::span<const PresentPerson> people, std::string_view page);
};

}  // namespace tavrel::core::sync
