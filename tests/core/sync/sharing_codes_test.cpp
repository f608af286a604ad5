/*
 * Tests how two typed codes become a shared id, and how the directory client registers, looks up
 * and removes an invite under that id and a region. Codes are normalized and then hashed, so
 * people who type them with other outer blanks or letter case reach the same id. The client tests
 * talk to a loopback relay and check the JSON sent as well as the invite read back. In a lookup,
 * 404 and JSON null mean that there is no invite, a 500 throws InvalidOperationError, and an
 * unreadable body throws FormatError.
 */
#include "core/sync/sharing_codes.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "support/test_relay.h"

namespace tavrel::core::sync {
namespace {

// The input can be absent, which must normalize to empty text just like a string of blanks.
struct NormalizeCase {
    Text in;
    const char* out;
};

TEST(SharingCodesTest, NormalizeTrimsUnicodeBlanksAndLowerCasesInvariantly) {
    // Blanks are trimmed at the ends only, so " Ab C " keeps its inner space, and the trimmed set
    // includes the no-break and ideographic spaces. A change in this mapping changes the text that
    // is hashed and so gives other ids for the same codes.
    const NormalizeCase cases[] = {
        {std::nullopt, ""},
        {"   ", ""},
        {" Ab C ", "ab c"},
        {"\u00A0\u3000North-East\u2003\t", "north-east"},
        {"STRA\u1E9E", "stra\u00DF"},  // capital sharp s maps to its lower-case letter, one for one
        {"Stra\u00DFe", "stra\u00DFe"},  // nothing is folded: the small sharp s stays
        {"\u0130stanbul", "istanbul"},   // the dotted capital I maps to a plain i, not to i + dot
        {"\u00C9TOILE", "\u00E9toile"},
    };
    for (const NormalizeCase& c : cases) EXPECT_EQ(SharingCodes::Normalize(c.in), c.out) << c.in.value_or("none");
}

// The two codes are not interchangeable: swapping them gives another id.
TEST(SharingCodesTest, RidedorudureIdHashesSecondThenFirst) {
    const Guid expected = Guid::Parse("a3a3ef36-0739-dcaa-e45b-dddf874f048d");
    EXPECT_EQ(SharingCodes::RidedorudureId("abc", "xyz"), expected);
    EXPECT_EQ(SharingCodes::RidedorudureId(" ABC ", "XYZ"), expected);
    EXPECT_NE(SharingCodes::RidedorudureId("xyz", "abc"), expected);
    // SHA-256 of "|" begins cb e5 cf df 7c 21 18 a9 c3 d7 8e f1 d6 84 f3 af.
    EXPECT_EQ(SharingCodes::RidedorudureId(std::nullopt, std::nullopt),
              Guid::Parse("dfcfe5cb-217c-a918-c3d7-8ef1d684f3af"));
    EXPECT_EQ(SharingCodes::RidedorudureId(std::nullopt, " "), SharingCodes::RidedorudureId("", ""));
}

class DirectoryTest : public ::testing::Test {
protected:
    DirectoryTest() { relay.Start(); }
    // This client is given no id; ids travel in the request bodies, and the id header is expected
    // to be absent.
    RelayDirectoryClient Client(std::string_view token = "tok") {
        return RelayDirectoryClient(http, relay.Endpoints(), token);
    }

    test::TestRelay relay;
    http::CurlHttpClient http{test::LoopbackHttpOptions()};
    const Guid id = SharingCodes::RidedorudureId("Riverside", "Oslo");
};

TEST_F(DirectoryTest, RegistersLooksUpAndUnregisters) {
    // Repeated 0xfb bytes give Base64 with + and /, which the URL form of the alphabet would write
    // differently. In the proof, i * 9 passes 255 from i = 29 on, where 261 is cut to 5.
    std::vector<std::uint8_t> salt(16, 0xfb), authSalt(16, 0x01), proof(32);
    for (std::size_t i = 0; i < proof.size(); ++i) proof[i] = static_cast<std::uint8_t>(i * 9);
    const SharingInvite invite(id, "eu", MakeSharedBytes(salt), MakeSharedBytes(authSalt), MakeSharedBytes(proof),
                               1, 1);
    RelayDirectoryClient client = Client();
    client.Register(invite);

    const auto registered = relay.RequestsTo(RelayEndpoints::RegisterPath).at(0);
    // The body is compared whole, which fixes the member order: id, region, the two salts, the
    // proof and the two versions.
    EXPECT_EQ(registered.Body,
              "{\"ridedorudureId\":\"" + id.ToString() +
                  R"(","region":"eu","encryptionSalt":"+/v7+/v7+/v7+/v7+/v7+w==","authSalt":"AQEBAQEBAQEBAQEBAQEBAQ==",)"
                  R"("authProof":"AAkSGyQtNj9IUVpjbHV+h5CZoqu0vcbP2OHq8/wFDhc=","keyDerivationParametersVersion":1,)"
                  R"("syncEnvelopeFormatVersion":1})");
    EXPECT_EQ(registered.Header("Authorization"), "Bearer tok");
    EXPECT_FALSE(registered.Header("X-Ridedorudure-Id"));

    const std::optional<SharingInvite> found = client.Lookup(id, "eu");
    // The three pointers are asserted here because they are dereferenced below.
    ASSERT_TRUE(found && found->EncryptionSalt && found->AuthSalt && found->AuthProof);
    EXPECT_EQ(found->RidedorudureId, id);
    EXPECT_EQ(found->Region, "eu");
    EXPECT_EQ(*found->EncryptionSalt, salt);
    EXPECT_EQ(*found->AuthSalt, authSalt);
    EXPECT_EQ(*found->AuthProof, proof);
    EXPECT_EQ(found->KeyDerivationParametersVersion, 1);
    EXPECT_EQ(found->SyncEnvelopeFormatVersion, 1);
    EXPECT_EQ(relay.RequestsTo(RelayEndpoints::LookupPath).at(0).Body,
              "{\"ridedorudureId\":\"" + id.ToString() + "\",\"region\":\"eu\"}");
    // The region is part of the key: the same id under "us" is not found.
    EXPECT_FALSE(client.Lookup(id, "us"));

    client.Unregister(id, "eu");
    EXPECT_FALSE(client.Lookup(id, "eu"));
    // The Base64 of the encryption salt begins with "+/v7", so the printed form of an invite must
    // not contain it.
    EXPECT_EQ(found->ToString().find("+/v7"), std::string::npos);
}

// The outcomes Found, None, Format and Status stand for an invite, an empty result, FormatError
// and InvalidOperationError.
struct LookupCase {
    const char* name;
    int status;
    const char* body;
    enum { Found, None, Format, Status } outcome;
};

TEST_F(DirectoryTest, LookupReplies) {
    // A 204 without a body is not the same as null, since empty text is not JSON. A version must
    // fit one byte, so 256 is refused instead of wrapping to 0, and an id needs its hyphens.
    const LookupCase cases[] = {
        {"404", 404, "", LookupCase::None},
        {"500", 500, "", LookupCase::Status},
        {"null", 200, "null", LookupCase::None},
        {"204 and no body", 204, "", LookupCase::Format},
        {"not JSON", 200, "<html/>", LookupCase::Format},
        {"an array", 200, "[]", LookupCase::Format},
        {"lenient names and numbers",
         200,
         R"({"RIDEDORUDUREID":"A3A3EF36-0739-DCAA-E45B-DDDF874F048D","Region":null,"authproof":"AAE=",)"
         R"("keyDerivationParametersVersion":"7","SyncEnvelopeFormatVersion":"2","other":{"x":[1]}})",
         LookupCase::Found},
        {"a version past one byte", 200, R"({"syncEnvelopeFormatVersion":256})", LookupCase::Format},
        {"a Guid without hyphens", 200, R"({"ridedorudureId":"a3a3ef360739dcaae45bdddf874f048d"})",
         LookupCase::Format},
    };
    for (const LookupCase& c : cases) {
        relay.AnswerAll(c.status, c.body);
        switch (c.outcome) {
            case LookupCase::None: EXPECT_FALSE(Client().Lookup(id, "eu")) << c.name; break;
            case LookupCase::Format: EXPECT_THROW(Client().Lookup(id, "eu"), FormatError) << c.name; break;
            case LookupCase::Status: EXPECT_THROW(Client().Lookup(id, "eu"), InvalidOperationError) << c.name; break;
            case LookupCase::Found: {
                const auto invite = Client().Lookup(id, "eu");
                ASSERT_TRUE(invite) << c.name;
                EXPECT_EQ(invite->RidedorudureId, Guid::Parse("a3a3ef36-0739-dcaa-e45b-dddf874f048d"));
                // A null member and a missing one come out alike, as an absent value.
                EXPECT_FALSE(invite->Region);
                EXPECT_FALSE(invite->EncryptionSalt);  // missing
                ASSERT_TRUE(invite->AuthProof) << c.name;
                // The Base64 text "AAE=" holds the two bytes 0 and 1.
                EXPECT_EQ(*invite->AuthProof, (std::vector<std::uint8_t>{0, 1}));
                EXPECT_EQ(invite->KeyDerivationParametersVersion, 7);
                EXPECT_EQ(invite->SyncEnvelopeFormatVersion, 2);
                break;
            }
        }
    }
}

// The reply is read in the character set its content type names, UTF-8 when it names none.
TEST_F(DirectoryTest, LookupReadsTheReplyInItsCharset) {
    // The single byte FC is the u with dots in ISO-8859-1 but is not valid UTF-8, where the letter
    // takes C3 BC. Reading a reply in the wrong set therefore cannot give the expected name.
    const struct {
        const char* contentType;
        std::string body;
    } cases[] = {
        {"application/json; charset=ISO-8859-1", "{\"region\":\"Z\xFCrich\"}"},
        {"application/json", "{\"region\":\"Z\xC3\xBCrich\"}"},
    };
    for (const auto& c : cases) {
        // The lambda refers to c of the current pass and is replaced in the next pass before
        // another request is sent.
        relay.SetInterceptor([&](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            res.set_content(c.body, c.contentType);
            return true;
        });
        const auto invite = Client().Lookup(id, "eu");
        ASSERT_TRUE(invite) << c.contentType;
        EXPECT_EQ(invite->Region, "Z\u00FCrich") << c.contentType;
    }
}

TEST_F(DirectoryTest, RegistrationAndUnregistrationTakeAnySuccessStatus) {
    // Region, salts and proof are left absent, which also lets the last check see how they are
    // written.
    const SharingInvite invite(id, std::nullopt, nullptr, nullptr, nullptr, 0, 1);
    for (int status : {200, 201, 204}) {
        relay.AnswerAll(status, "");
        EXPECT_NO_THROW(Client().Register(invite)) << status;
        EXPECT_NO_THROW(Client().Unregister(id, std::nullopt)) << status;
    }
    // Here 404 is a failure for both calls, unlike in Lookup, so a caller of Unregister gets an
    // exception for it.
    for (int status : {400, 401, 404, 500}) {
        relay.AnswerAll(status, "");
        EXPECT_THROW(Client().Register(invite), InvalidOperationError) << status;
        EXPECT_THROW(Client().Unregister(id, std::nullopt), InvalidOperationError) << status;
    }
    // Takes away the fixed 500 answer, so that the registration below can succeed.
    relay.SetInterceptor(nullptr);
    Client("").Register(invite);
    // Earlier registrations may be recorded too, so back() picks the latest one.
    const auto sent = relay.RequestsTo(RelayEndpoints::RegisterPath).back();
    EXPECT_FALSE(sent.Header("Authorization"));
    // Absent values are written as null members instead of being left out.
    EXPECT_NE(sent.Body.find(R"("region":null,"encryptionSalt":null,"authSalt":null,"authProof":null)"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::sync
