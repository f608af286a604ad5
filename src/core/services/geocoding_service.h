#pragma once
// Map coordinates for postal addresses written in the Hungarian manner ("1051 Budapest, Fő utca 1."), looked
// up through a web geocoding service, and the batches that fill, re-send or clear people's coordinates.
//
// Every request of the process passes one gate that lets requests through at least 1,100 ms apart (on the
// steady clock; the gate is never held during a request). Requests go over https with certificate checks,
// redirects only to https, a 15-second limit and answers of at most 1 MiB; no message names the address.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/http_client.h"
#include "core/common/types.h"
#include "core/storage/repository.h"

namespace tavrel::core::services {

struct Coordinates {
    double Latitude = 0;
    double Longitude = 0;
    friend bool operator==(const Coordinates&, const Coordinates&) = default;
};

// The parts of an address; each may be absent.
struct AddressParts {
    Text Postcode;
    Text City;
    Text Street;
    friend bool operator==(const AddressParts&, const AddressParts&) = default;
};

struct QueryPair {
    std::string Key;
    std::string Value;
};

class GeocodingService final {
public:
    // What a batch did: people selected, people given coordinates and saved, and the display names of the
    // others in processing order.
    struct BatchResult {
        std::int32_t Total = 0;
        std::int32_t Geocoded = 0;
        std::vector<Text> Failed;
        friend bool operator==(const BatchResult&, const BatchResult&) = default;
    };
    // Told (people done, people selected) after each person.
    using Progress = std::function<void(std::int32_t done, std::int32_t total)>;

    static constexpr std::string_view kBaseAddress = "https://nominatim.openstreetmap.org/search?";
    static constexpr std::string_view kUserAgent = "Tavrel/0.1.0 (territory and address geocoding)";
    static constexpr std::string_view kDefaultCountry = "Hungary";
    static constexpr std::chrono::milliseconds kSpacing{1100};
    static constexpr std::chrono::seconds kTimeout{15};
    static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

    // The coordinates of one address: a structured query when the address gives a street, then, without a
    // result, one free-form query. ArgumentError for an absent address; request failures propagate.
    static std::optional<Coordinates> Geocode(const Text& address, const Text& country, std::stop_token stop = {});

    // Looks up every person with an address who lacks a coordinate (with force: every person with an address)
    // and saves the coordinates found. Each person is read again just before the save and only its coordinates
    // and UpdatedAt change, so an edit made meanwhile is kept; a person deleted or given another address
    // meanwhile is not saved and is listed as failed. A failure of one person lists it and the batch goes on;
    // a cancellation ends the batch.
    static BatchResult GeocodePeople(storage::IRidedorudureRepository& repository, bool force,
                                     const Progress& progress = {}, std::stop_token stop = {});
    // Saves again, with a new UpdatedAt, every person who has both coordinates; gives their number.
    static std::int32_t ResyncCoordinates(storage::IRidedorudureRepository& repository, std::stop_token stop = {});
    // Removes both coordinates from every person who has either; gives their number.
    static std::int32_t ClearAllCoordinates(storage::IRidedorudureRepository& repository, std::stop_token stop = {});

    // One spaced request with the pairs as its query. Only the first hit counts: none when it is refused or
    // its coordinates are unreadable, not finite or off the globe. FormatError for an answer that is not
    // JSON or has a member of the wrong kind; InvalidOperationError for a failed request or a status outside
    // 2xx; OperationCanceledError once the token is triggered.
    static std::optional<Coordinates> Query(std::span<const QueryPair> pairs, std::stop_token stop = {});
    // Waits until at least 1,100 ms have passed since the previous caller was let through; gives the time of
    // this pass.
    static std::chrono::steady_clock::time_point Throttle(std::stop_token stop = {});

    static AddressParts ParseHungarianAddress(const Text& address);
    static std::string StripUnitSuffix(const Text& street);
    static std::string Normalize(const Text& address);
    // Whether a hit of this kind is too coarse to stand for an address (letter case ignored).
    static bool IsRefusedKind(std::string_view kind);
    // A client with the service's limits.
    static std::unique_ptr<http::IHttpClient> CreateHttp();
    // Each key and value percent-encoded (RFC 3986 unreserved characters kept), joined as key=value&...
    static std::string QueryText(std::span<const QueryPair> pairs);

    // For tests only: sends the requests to a server on 127.0.0.1 over http instead ("" restores the service).
    // ArgumentError for any other address.
    static void UseTestServer(std::string_view baseAddress);
};

}  // namespace tavrel::core::services
