/*
 * Turns the addresses of stored people into coordinates by asking a web search service, and saves,
 * refreshes or clears those coordinates. An address is normalised and split into street, city and
 * postcode, sent first as a structured query and, without a usable hit, once more as free text.
 * Every query goes through one process-wide gate that spaces the requests, and its answer counts
 * only if the first hit is an address and not an area. The client, base address and gate live in
 * one shared state; people are read again right before each save.
 */
#include "core/services/geocoding_service.h"

#include <array>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/number_text.h"
#include "core/common/sleeper.h"
#include "core/common/text_pattern.h"
#include "core/interchange/csv_util.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::services {
namespace {

using Steady = std::chrono::steady_clock;

// Hit kinds that name an area rather than an address. The first is also the city key, the fifteenth the
// country key of the structured query.
constexpr std::array<std::string_view, 18> kRefusedKinds{
    "city",    "county", "state",   "region",  "province", "district",      "municipality", "town",     "village",
    "hamlet",  "suburb", "borough", "quarter", "neighbourhood", "country", "postcode",     "island",   "continent"};
// These two keys are taken by position, so reordering or inserting names in the array above would
// change the keys of the structured query.
constexpr std::string_view kCityKey = kRefusedKinds[0];
constexpr std::string_view kCountryKey = kRefusedKinds[14];
constexpr std::string_view kStreetKey = "street";
constexpr std::string_view kPostcodeKey = "postalcode";
constexpr std::string_view kFreeFormKey = "q";
// The second and third share their value.
const std::array<QueryPair, 3> kFixedPairs{{{"format", "json"}, {"limit", "1"}, {"dedupe", "1"}}};
// The free-form text joins its parts as a composed address joins the locality.
constexpr std::string_view kFreeFormSeparator = territories::TerritoryInterchange::kLocalitySeparator;

// Members of a hit, and the category of an administrative area, which is no address.
constexpr std::string_view kCategoryMember = "class";
constexpr std::string_view kKindMember = "type";
constexpr std::string_view kLatitudeMember = "lat";
constexpr std::string_view kLongitudeMember = "lon";
constexpr std::string_view kRefusedCategory = "boundary";

// "1051 Budapest": group 1 the postcode, group 2 what follows it.
const TextPattern& PostcodePattern() {
    // Exactly four digits, white space and some further text are required; a country prefix such
    // as "H-" must be removed by Normalize before.
    static const TextPattern p(u"^(\\d{4})\\s+(\\S.*)$");
    return p;
}
// "Fő utca 12/A 3. em. 4." : group 1 the street and house number before a floor, door or staircase. The house
// number is a whole run of digits, so "12/3" or "15a" is never cut into "1" and a unit.
const TextPattern& UnitPattern() {
    // A unit must follow the house number for a match, so "Fő utca 12" and "Fő utca 12/3" do not
    // match and StripUnitSuffix keeps them whole.
    static const TextPattern p(
        u"^(.*?(?<!\\d)\\d+(?!\\d)(?:\\s*/\\s*[0-9A-Za-z]+|[A-Za-z])?\\.?)\\s*,?\\s*"
        u"(?:\\d+\\s*/\\s*\\d+|\\d+\\.?\\s*(?:em|emelet|ajtó|a)\\b|fszt|földszint|mfsz|lph|lépcsőház|ép\\.|épület)"
        u".*$");
    return p;
}

struct Replacement {
    TextPattern Pattern;
    std::u16string_view With;
};
// Applied in order; all but the last ignore letter case. The last puts a single space for any run of white space.
const std::array<Replacement, 6>& NormalizeSteps() {
    using C = TextPattern::Case;
    // The abbreviations come before the comma step because their replacements end in a space: "Fő
    // u., 3" becomes "Fő utca , 3", and the comma step then makes it "Fő utca, 3".
    static const std::array<Replacement, 6> steps{{
        {TextPattern(u"^(?:hu|h)-\\s*(?=\\d{4})", C::Ignore), u""},
        {TextPattern(u"\\bu\\.\\s*", C::Ignore), u"utca "},
        {TextPattern(u"\\bkrt\\.\\s*", C::Ignore), u"körút "},
        {TextPattern(u"\\bsgt\\.\\s*", C::Ignore), u"sugárút "},
        {TextPattern(u"\\s*,\\s*", C::Ignore), u", "},
        {TextPattern(u"\\s+"), u" "},
    }};
    return steps;
}

// The process-wide request state. The gate flag and the last pass are touched only under the mutex or by the
// caller holding the gate.
struct SharedState {
    std::mutex Mutex;
    std::condition_variable_any GateFree;
    bool GateTaken = false;
    // Empty until the first request has passed, which therefore does not wait.
    std::optional<Steady::time_point> LastPass;
    std::shared_ptr<http::IHttpClient> Http = GeocodingService::CreateHttp();
    std::string Base{GeocodingService::kBaseAddress};
};

// https only, certificates checked, redirects only to https (the client keeps the first scheme).
http::HttpClientOptions ClientOptions() {
    http::HttpClientOptions options;
    options.UserAgent = std::string(GeocodingService::kUserAgent);
    options.Timeout = GeocodingService::kTimeout;
    options.MaxBodyBytes = GeocodingService::kMaxAnswerBytes;
    options.MaxRedirects = 3;
    options.AllowedSchemes = {"https"};
    return options;
}

SharedState& State() {
    // Built on the first call and shared by all threads from then on; the language guarantees that
    // concurrent first calls construct it once.
    static SharedState state;
    return state;
}

// Makes blank text absent, so that Geocode leaves the parameter out of the query and does not send
// it empty.
Text Present(std::string text) {
    if (IsBlank(std::string_view(text))) return std::nullopt;
    return text;
}

void RequirePresent(const Text& text, std::string_view what) {
    if (!text) throw ArgumentError(std::string(what));
}

// The characters that RFC 3986 lets stand unescaped in any part of a URL. The ranges are spelled
// out, so the result does not depend on the locale.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : text) {
        // The bytes of a UTF-8 letter outside ASCII can be negative as plain char and would then
        // index the hex table wrongly. "Fő" becomes "F%C5%91", and a space becomes "%20".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

// A member's text, absent for a missing or null member; FormatError for any other kind of value.
void ReadTextMember(json::Reader& r, Text& out) {
    if (r.TryNull()) return;
    if (r.Peek() != json::Reader::Kind::String) r.Fail("a hit member is not a text");
    out = r.String();
}

// Reads one answer and returns the coordinates of its first hit, or nothing when there is no
// usable hit. The other hits are skipped but still parsed, so an answer that breaks off later is
// an error and not a hit.
std::optional<Coordinates> FirstHit(std::span<const std::uint8_t> body) {
    json::Reader r(body, json::kDefaultMaxDepth);
    // Valid JSON that is not an array, such as an object describing an error, counts as no hit.
    if (r.Peek() != json::Reader::Kind::Array) {
        r.Skip();
        r.End();
        return std::nullopt;
    }
    r.BeginArray();
    if (!r.NextElement()) {
        r.End();
        return std::nullopt;
    }
    if (r.Peek() != json::Reader::Kind::Object) r.Fail("the first hit is not an object");
    Text category, kind, latitude, longitude;
    r.BeginObject();
    std::string name;
    while (r.NextMember(name)) {
        if (name == kCategoryMember) ReadTextMember(r, category);
        else if (name == kKindMember) ReadTextMember(r, kind);
        else if (name == kLatitudeMember) ReadTextMember(r, latitude);
        else if (name == kLongitudeMember) ReadTextMember(r, longitude);
        else r.Skip();
    }
    while (r.NextElement()) r.Skip();
    r.End();

    // Both checks refuse only what is stated: a hit without a category or kind goes on to its
    // coordinates.
    if (category == kRefusedCategory) return std::nullopt;
    if (kind && GeocodingService::IsRefusedKind(*kind)) return std::nullopt;
    if (!latitude || !longitude) return std::nullopt;
    auto lat = TryParseInvariantDouble(*latitude);
    auto lon = TryParseInvariantDouble(*longitude);
    // Unreadable, non-finite or off-globe values are no coordinates.
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon) || std::abs(*lat) > 90 || std::abs(*lon) > 180)
        return std::nullopt;
    return Coordinates{*lat, *lon};
}

// A fresh copy for each query, since the caller appends its own pairs.
std::vector<QueryPair> WithFixedPairs() { return {kFixedPairs.begin(), kFixedPairs.end()}; }

// Saves the person as stored now, with only the change applied and UpdatedAt moved; false when the person is
// gone or `apply` declines.
template <class Apply>
bool SaveFresh(storage::IRidedorudureRepository& repository, const Guid& id, Apply&& apply, std::stop_token stop) {
    // Geocoding a list takes long enough for people to be edited meanwhile. Saving the copy from
    // the start of the run would undo such edits, so only the change is carried over to the newly
    // read person.
    std::optional<entities::Person> fresh = repository.People().FindPerson(id, stop);
    if (!fresh || !apply(*fresh)) return false;
    fresh->UpdatedAt = SystemClock::Shared()->UtcNow();
    repository.People().SavePerson(*fresh, stop);
    return true;
}

}  // namespace

bool GeocodingService::IsRefusedKind(std::string_view kind) {
    // The set holds views into the constant array, which lives as long as the program.
    static const std::set<std::string_view, interchange::CsvKeyLess> kinds(kRefusedKinds.begin(), kRefusedKinds.end());
    return kinds.contains(kind);
}

std::unique_ptr<http::IHttpClient> GeocodingService::CreateHttp() {
    return std::make_unique<http::CurlHttpClient>(ClientOptions());
}

// An empty address brings back the regular client and base address. The new client is complete
// before the lock is taken, and a refused address throws before the shared state has changed.
void GeocodingService::UseTestServer(std::string_view baseAddress) {
    SharedState& s = State();
    std::shared_ptr<http::IHttpClient> client;
    std::string base;
    if (baseAddress.empty()) {
        client = CreateHttp();
        base = kBaseAddress;
    } else {
        if (!baseAddress.starts_with("http://127.0.0.1:"))
            throw ArgumentError("A test server must be reached over http on 127.0.0.1.");
        http::HttpClientOptions options = ClientOptions();
        // The options allow https only, so that list has to go before a loopback server can be
        // reached over plain http.
        options.AllowedSchemes.clear();
        options.AllowLoopbackHttp = true;
        client = std::make_shared<http::CurlHttpClient>(std::move(options));
        base = baseAddress;
    }
    // Client and base change under one lock, so Query never pairs the client of one server with
    // the address of the other.
    std::lock_guard lock(s.Mutex);
    s.Http = std::move(client);
    s.Base = std::move(base);
}

std::string GeocodingService::QueryText(std::span<const QueryPair> pairs) {
    std::string out;
    for (const QueryPair& p : pairs) {
        if (!out.empty()) out += '&';
        AppendEncoded(out, p.Key);
        out += '=';
        AppendEncoded(out, p.Value);
    }
    return out;
}

// Lets one caller at a time through and keeps at least kSpacing between two passes. The spacing
// runs from pass to pass, not from the end of a request: the gate is free again on return, before
// the caller has sent anything.
Steady::time_point GeocodingService::Throttle(std::stop_token stop) {
    SharedState& s = State();
    {
        std::unique_lock lock(s.Mutex);
        // The wait gives up only if a stop is requested while the gate is still taken; with a free
        // gate the caller goes on.
        if (!s.GateFree.wait(lock, stop, [&] { return !s.GateTaken; })) throw OperationCanceledError();
        s.GateTaken = true;
    }
    // Frees the gate on every way out, including an exception during the sleep, as otherwise all
    // later callers would wait for good. The notification follows the unlocking, so the woken
    // thread does not run into a held mutex.
    struct Release {
        SharedState& s;
        ~Release() {
            {
                std::lock_guard lock(s.Mutex);
                s.GateTaken = false;
            }
            s.GateFree.notify_one();
        }
    } release{s};
    // Read without the mutex, which is allowed because only the holder of the gate touches this
    // field. The mutex is not held during the sleep, so others can still queue or switch the
    // server.
    if (s.LastPass) {
        // The sleeper may wake a little early; wait again until the full spacing has passed.
        for (auto elapsed = Steady::now() - *s.LastPass; elapsed < kSpacing; elapsed = Steady::now() - *s.LastPass)
            SystemSleeper::Shared()->Sleep(std::chrono::ceil<std::chrono::milliseconds>(kSpacing - elapsed), stop);
    }
    // Taken after the sleep, so the next caller measures from the actual pass. A caller that
    // leaves by an exception before this line does not move it.
    s.LastPass = Steady::now();
    return *s.LastPass;
}

std::optional<Coordinates> GeocodingService::Query(std::span<const QueryPair> pairs, std::stop_token stop) {
    // Waiting comes before reading the shared state, so a server switched during the wait is
    // already used for this request.
    Throttle(stop);
    std::shared_ptr<http::IHttpClient> client;
    std::string url;
    {
        SharedState& s = State();
        std::lock_guard lock(s.Mutex);
        // The shared pointer keeps this client alive through the request even if UseTestServer
        // replaces it meanwhile.
        client = s.Http;
        url = s.Base;
    }
    url += QueryText(pairs);
    http::HttpResponse response;
    try {
        response = client->Get(url, {}, stop);
    } catch (const NotSupportedError&) {
        // The client's own message names the address, which holds a person's address.
        throw NotSupportedError("The geocoding service's address or one of its redirects is not allowed.");
    }
    return FirstHit(response.Body);
}

// Brings an address into the form the patterns expect: "H-1051 Budapest,Fő u. 12" becomes "1051
// Budapest, Fő utca 12".
std::string GeocodingService::Normalize(const Text& address) {
    RequirePresent(address, "An address is needed.");
    std::string text = Trim(*address);
    for (const Replacement& step : NormalizeSteps()) text = step.Pattern.ReplaceAll(text, step.With);
    return Trim(text);
}

std::string GeocodingService::StripUnitSuffix(const Text& street) {
    RequirePresent(street, "A street is needed.");
    std::vector<std::string> groups;
    if (UnitPattern().Match(*street, groups)) {
        std::string kept = Trim(groups[1]);
        if (!kept.empty()) return kept;
    }
    return Trim(*street);
}

// Splits at the commas, with the locality expected first and the street second. "H-1051 Budapest,
// Fő u. 12/A 3. em. 4." gives postcode 1051, city Budapest and street "Fő utca 12/A". Pieces after
// the second are ignored, so a floor or door set off by its own comma drops out as well.
AddressParts GeocodingService::ParseHungarianAddress(const Text& address) {
    std::string text = Normalize(address);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::string piece = Trim(std::string_view(text).substr(start, comma == std::string::npos ? comma : comma - start));
        // Empty pieces are dropped, so a doubled or leading comma does not push the street out of
        // second place.
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    AddressParts parts;
    std::string street;
    std::vector<std::string> groups;
    if (pieces.size() >= 2) {
        if (PostcodePattern().Match(pieces[0], groups)) {
            parts.Postcode = groups[1];
            parts.City = groups[2];
        } else {
            parts.City = pieces[0];
        }
        street = pieces[1];
    } else if (PostcodePattern().Match(text, groups)) {
        // A single piece with a postcode is read as postcode and street: "1051 Fő utca 12" has no
        // city.
        parts.Postcode = groups[1];
        street = groups[2];
    } else {
        street = text;
    }
    parts.Street = Present(StripUnitSuffix(street));
    if (parts.City) parts.City = Present(*parts.City);
    return parts;
}

// Costs up to two spaced requests: the free-form one is sent when the structured one finds nothing
// or when there is no street to build it from. An exception from the first query ends the call
// without trying the second.
std::optional<Coordinates> GeocodingService::Geocode(const Text& address, const Text& country, std::stop_token stop) {
    RequirePresent(address, "An address is needed.");
    const std::string countryText = IsBlank(country) ? std::string(kDefaultCountry) : Trim(*country);
    const AddressParts parts = ParseHungarianAddress(address);
    if (parts.Street) {
        std::vector<QueryPair> pairs = WithFixedPairs();
        pairs.push_back({std::string(kCountryKey), countryText});
        pairs.push_back({std::string(kStreetKey), *parts.Street});
        if (parts.City) pairs.push_back({std::string(kCityKey), *parts.City});
        if (parts.Postcode) pairs.push_back({std::string(kPostcodeKey), *parts.Postcode});
        if (auto hit = Query(pairs, stop)) return hit;
    }
    std::string freeForm;
    // The postcode is left out here, so an address whose postcode is wrong can still be found by
    // street, city and country.
    for (const std::string& part : {parts.Street ? *parts.Street : Normalize(address), parts.City.value_or(""),
                                    countryText}) {
        if (IsBlank(std::string_view(part))) continue;
        if (!freeForm.empty()) freeForm += kFreeFormSeparator;
        freeForm += part;
    }
    std::vector<QueryPair> pairs = WithFixedPairs();
    pairs.push_back({std::string(kFreeFormKey), freeForm});
    return Query(pairs, stop);
}

GeocodingService::BatchResult GeocodingService::GeocodePeople(storage::IRidedorudureRepository& repository,
                                                              bool force, const Progress& progress,
                                                              std::stop_token stop) {
    auto profile = repository.Profile().GetRidedorudureProfile(stop);
    // Without a profile or a country in it, Geocode falls back to its default country.
    const Text country = profile ? profile->Country : std::nullopt;
    std::vector<entities::Person> selected;
    for (entities::Person& p : repository.People().GetAllPeople(stop)) {
        // One missing coordinate is enough to be selected; with force, people who have both are
        // looked up again. Nobody without an address enters the total.
        if (!IsBlank(p.Address) && (force || !p.Latitude || !p.Longitude)) selected.push_back(std::move(p));
    }
    BatchResult result;
    result.Total = static_cast<std::int32_t>(selected.size());
    std::int32_t done = 0;
    for (const entities::Person& person : selected) {
        if (stop.stop_requested()) throw OperationCanceledError();
        bool saved = false;
        try {
            if (auto hit = Geocode(person.Address, country, stop)) {
                saved = SaveFresh(repository, person.Id, [&](entities::Person& fresh) {
                    // The address may have been edited while the request was running; such a
                    // person is then listed as failed.
                    if (fresh.Address != person.Address) return false;  // the coordinates are for the old address
                    fresh.Latitude = hit->Latitude;
                    fresh.Longitude = hit->Longitude;
                    return true;
                }, stop);
            }
        } catch (const OperationCanceledError&) {
            // Must be caught before the general handler, which would count a cancellation as one
            // more failure and carry on. People saved up to here keep their coordinates.
            throw;
        } catch (const std::exception&) {
            // Other errors, from the request, the answer or the save, cost only this person, and
            // the run continues with the next one.
            saved = false;
        }
        // Failed covers all who were not saved: no hit, an error, a changed address or a person
        // deleted meanwhile.
        if (saved) ++result.Geocoded;
        else result.Failed.push_back(person.DisplayName);
        ++done;
        if (progress) progress(done, result.Total);
    }
    return result;
}

// Saves everyone who has both coordinates again with nothing changed but UpdatedAt, and returns
// how many were saved. The condition is tested a second time on the newly read person, as the
// coordinates may have been cleared since the list was read.
std::int32_t GeocodingService::ResyncCoordinates(storage::IRidedorudureRepository& repository, std::stop_token stop) {
    std::int32_t count = 0;
    for (const entities::Person& p : repository.People().GetAllPeople(stop)) {
        if (!p.Latitude || !p.Longitude) continue;
        if (SaveFresh(repository, p.Id, [](const entities::Person& fresh) { return fresh.Latitude && fresh.Longitude; },
                      stop))
            ++count;
    }
    return count;
}

std::int32_t GeocodingService::ClearAllCoordinates(storage::IRidedorudureRepository& repository,
                                                   std::stop_token stop) {
    std::int32_t count = 0;
    for (const entities::Person& p : repository.People().GetAllPeople(stop)) {
        // Skips only people without either coordinate, so a person with just one of the two is
        // cleared as well, whom ResyncCoordinates would pass over.
        if (!p.Latitude && !p.Longitude) continue;
        if (SaveFresh(repository, p.Id, [](entities::Person& fresh) {
                // Declining here keeps UpdatedAt and the count untouched when the coordinates have
                // already gone since the list was read.
                if (!fresh.Latitude && !fresh.Longitude) return false;
                fresh.Latitude = std::nullopt;
                fresh.Longitude = std::nullopt;
                return true;
            }, stop))
            ++count;
    }
    return count;
}

}  // namespace tavrel::core::services
