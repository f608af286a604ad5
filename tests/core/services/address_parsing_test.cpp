// Address preparation and query texts: no network involved.
#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "core/common/errors.h"
#include "core/services/geocoding_service.h"

namespace tavrel::core::services {
namespace {

using G = GeocodingService;

TEST(AddressParsing, SplitsIntoPostcodeCityAndStreet) {
    struct Case {
        const char* address;
        AddressParts expected;
    };
    const Case cases[] = {
        {"1051 Budapest, Fő u. 1. 2. em. 3.", {"1051", "Budapest", "Fő utca 1."}},
        {"H-7621  Pécs ,Király krt.12/A fszt. 2", {"7621", "Pécs", "Király körút 12/A"}},
        {"Pécs, Rákóczi sgt. 5, 3. ajtó, Hungary", {{}, "Pécs", "Rákóczi sugárút 5"}},  // later pieces ignored
        {"Szeged,, , Tisza u. 4", {{}, "Szeged", "Tisza utca 4"}},                       // empty pieces dropped
        {"1051 Budapest Fő utca 1", {"1051", {}, "Budapest Fő utca 1"}},                 // one piece: no city
        {"Kossuth tér 3,", {{}, {}, "Kossuth tér 3,"}},  // one piece: matched with its comma
        {"Kossuth tér 3. 1/4", {{}, {}, "Kossuth tér 3."}},
        {"Kossuth tér 12 3/4", {{}, {}, "Kossuth tér 12"}},
        // A house number is never cut in two to make a unit of its last digits.
        {"Petőfi utca 12/3", {{}, {}, "Petőfi utca 12/3"}},
        {"Fő utca 15a", {{}, {}, "Fő utca 15a"}},
        {"Fő utca 120 2. em", {{}, {}, "Fő utca 120"}},
        {"   ", {{}, {}, {}}},
    };
    for (const auto& c : cases) {
        AddressParts got = G::ParseHungarianAddress(c.address);
        EXPECT_EQ(got.Postcode, c.expected.Postcode) << c.address;
        EXPECT_EQ(got.City, c.expected.City) << c.address;
        EXPECT_EQ(got.Street, c.expected.Street) << c.address;
    }
    EXPECT_THROW(G::ParseHungarianAddress(std::nullopt), ArgumentError);
    EXPECT_THROW(G::Normalize(std::nullopt), ArgumentError);
    EXPECT_THROW(G::StripUnitSuffix(std::nullopt), ArgumentError);
}

TEST(AddressParsing, NormalizeNeverLeavesOuterWhiteSpace) {
    EXPECT_EQ(G::Normalize("  fő U.  ,\t x  "), "fő utca, x");
    EXPECT_EQ(G::Normalize(" u. "), "utca");
    EXPECT_EQ(G::StripUnitSuffix("  Fő utca  "), "Fő utca");
}

TEST(AddressParsing, AHostileAddressEndsWithinTheMatchLimit) {
    std::string address = "Fő utca " + std::string(20000, '1') + std::string(20000, ' ') + "x";
    try {
        auto parts = G::ParseHungarianAddress(address);
        EXPECT_TRUE(parts.Street.has_value());
    } catch (const InvalidOperationError&) {
        // Refusing the text is as good as reading it; running away is not.
    }
}

TEST(QueryText, PercentEncodesKeysAndValuesAsUriData) {
    EXPECT_EQ(G::QueryText(std::vector<QueryPair>{{"q", "Fő utca 1, Budapest"}, {"a&b=", "~-._ +/"}}),
              "q=F%C5%91%20utca%201%2C%20Budapest&a%26b%3D=~-._%20%2B%2F");
}

TEST(RefusedKinds, IgnoreLetterCase) {
    EXPECT_TRUE(G::IsRefusedKind("city"));
    EXPECT_TRUE(G::IsRefusedKind("Country"));
    EXPECT_FALSE(G::IsRefusedKind("house"));
    EXPECT_FALSE(G::IsRefusedKind(""));
}

TEST(Throttle, ACancelledWaitFreesTheGateAndKeepsTheLastPass) {
    constexpr auto kCancelAfter = std::chrono::milliseconds(500);
    const auto first = G::Throttle();
    std::stop_source cancel;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(kCancelAfter);
        cancel.request_stop();
    });
    EXPECT_THROW(G::Throttle(cancel.get_token()), OperationCanceledError);
    // Spaced from the first pass, not from the cancelled wait (which would put it past kSpacing + kCancelAfter).
    const auto spacing = G::Throttle() - first;
    EXPECT_GE(spacing, G::kSpacing);
    EXPECT_LT(spacing, G::kSpacing + kCancelAfter - std::chrono::milliseconds(50));
}

TEST(TestServerSetting, OnlyPlainHttpOnLoopback) {
    for (const char* base : {"http://example.org/search?", "https://127.0.0.1:1/", "http://127.0.0.2:1/"})
        EXPECT_THROW(G::UseTestServer(base), ArgumentError) << base;
}

}  // namespace
}  // namespace tavrel::core::services
