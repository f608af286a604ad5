/*
 * Pins the exact JSON that SyncJson writes and the range of JSON that it reads. Most tests fill a
 * record, compare its payload with a literal, then read it back and compare members or the payload
 * written anew. Writing is strict, with one form for each value, while reading accepts some other
 * spellings and refuses the rest with FormatError. The tables of refused payloads start from
 * kGroup, a valid ServiceGroup, or from KindsHolder, which reads with any of its members left out.
 * Text, Payload and Read move between bytes and strings for all of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "core/changes/sync_json.h"
#include "core/common/errors.h"
#include "core/entities/people.h"
#include "payload_test_types.h"

namespace tavrel::core::changes {
namespace {

using entities::Person;
using entities::ServiceGroup;
using entities::UnavailabilityEntry;
using namespace testing;

std::string Text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

template <class T>
std::string Payload(const T& value) {
    return Text(SyncJson::Serialize(value));
}

template <class T>
std::optional<T> Read(std::string_view json) {
    // The name before :: is looked up among scopes and types only, so the parameter json does not
    // hide the json that owns AsBytes.
    return SyncJson::Deserialize<T>(json::AsBytes(json));
}

Guid G(std::string_view s) { return Guid::Parse(s); }

ServiceGroup WorkedExampleGroup() {
    ServiceGroup g;
    g.Id = G("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8");
    // The literal is split before the d because a hex escape takes every hex digit that follows:
    // \xBCd would be a single escape instead of the last byte of the u umlaut and a d.
    g.Name = "Nord & S\xC3\xBC" "d";
    g.CreatedAt = Instant(Date(2024, 9, 1), TimeOfDay(8, 0), 0);
    // The last argument of TimeOfDay counts units of 100 nanoseconds, so 3'450'000 is 0.345
    // seconds. The last argument of Instant is its offset in minutes.
    g.UpdatedAt = Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12, 3'450'000), 0);
    return g;
}

TEST(SyncJsonTest, WorkedExampleIsExactlyTheseBytes) {
    const std::string expected =
        R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Name":"Nord \u0026 S\u00FCd",)"
        R"("CreatedAt":"2024-09-01T08:00:00+00:00","UpdatedAt":"2025-03-14T16:05:12.345+00:00"})";
    ServiceGroup g = WorkedExampleGroup();
    std::string bytes = Payload(g);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 159u);
    // The call through SerializeObject has to give the same bytes as the typed one.
    EXPECT_EQ(Text(SyncJson::SerializeObject(g)), expected);

    auto back = Read<ServiceGroup>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Id, g.Id);
    EXPECT_EQ(back->Name, g.Name);
    EXPECT_EQ(back->CreatedAt, g.CreatedAt);
    EXPECT_EQ(back->UpdatedAt, g.UpdatedAt);
}

// Every member is written, also those never set here: FullName appears as null and IsChild as
// false. Enumerations go out as numbers, so a change in the numbering of an enumeration changes
// the payload.
TEST(SyncJsonTest, PersonIsWrittenMemberByMemberInDeclarationOrder) {
    Person p;
    p.Id = G("11111111-2222-3333-4444-555555555555");
    p.DisplayName = "Anna <A> M\xC3\xBCller";
    p.Gender = entities::Gender::Female;
    p.RidedorudureRoles = {entities::RidedorudureRole::RegularPioneer, entities::RidedorudureRole::Publisher};
    // An empty text is not an absent one: LastName is written as "", the unset FirstName as null.
    p.LastName = "";
    p.DateOfBirth = Date(1990, 2, 28);
    p.PhoneNumber = "+41 79";
    p.Address = "Line 1\nLine 2";
    p.Latitude = 47.4979;
    // Small doubles take the exponent form, here 1E-05, while 47.4979 is written plainly.
    p.Longitude = 0.00001;
    p.Notes = "say \"hi\" \xF0\x9F\x98\x80";
    p.IsElderly = true;
    // The number goes into the payload and comes back as it is, so a value unknown to the reader
    // is not lost on the way.
    p.Privilege = static_cast<entities::RidedorudurePrivilege>(99);
    p.PioneerStatus = entities::PioneerStatus::RegularPioneer;
    p.ServiceGroupId = G("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8");
    p.PublicTalkIntervalWeeks = -3;
    p.Status = entities::PersonStatus::Moved;
    p.CreatedAt = Instant(Date(2024, 9, 1), TimeOfDay(8, 0), 0);
    // Local time 16:05:12.1 with an offset of 120 minutes; the payload keeps this local time and
    // adds +02:00 instead of converting to UTC.
    p.UpdatedAt = Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12, 1'000'000), 120);
    p.Email = "a@b.c";

    const std::string expected =
        R"({"Id":"11111111-2222-3333-4444-555555555555","DisplayName":"Anna \u003CA\u003E M\u00FCller",)"
        R"("FullName":null,"Gender":1,"RidedorudureRoles":[2,3],"LastName":"","FirstName":null,)"
        R"("DateOfBirth":"1990-02-28","PhoneNumber":"\u002B41 79","MobilePhone":null,"Address":"Line 1\nLine 2",)"
        R"("Latitude":47.4979,"Longitude":1E-05,"Notes":"say \u0022hi\u0022 \uD83D\uDE00",)"
        R"("IsElderly":true,"IsChild":false,"IsDeaf":false,"IsBlind":false,"IsImprisoned":false,)"
        R"("Privilege":99,"PioneerStatus":2,"BaptismDate":null,"IsRegularPublisher":false,"IsClmStudent":false,)"
        R"("IsRemoved":false,"RemovedDate":null,"FamilyStatus":0,"ShepherdingVisitDate":null,)"
        R"("RidedorudureNotes":null,"ServiceGroupId":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","GroupRole":0,)"
        R"("PublicTalkOutlineNumbers":null,"PublicTalkIntervalWeeks":-3,"CanSpeakElsewhere":false,)"
        R"("TaskMeetingScope":0,"EmergencyNotes":null,"CanHostDisasterVictims":false,"CanHostFieldService":false,)"
        R"("EmergencyContactConsent":false,"Status":2,"CreatedAt":"2024-09-01T08:00:00+00:00",)"
        R"("UpdatedAt":"2025-03-14T16:05:12.1+02:00","UpdatedBy":"00000000-0000-0000-0000-000000000000",)"
        R"("Email":"a@b.c","EmailVerifiedAt":null,"IsSharedPerson":false,"CanUseMobileApp":false,"SharingStatus":0})";
    std::string bytes = Payload(p);
    EXPECT_EQ(bytes, expected);

    auto back = Read<Person>(bytes);
    ASSERT_TRUE(back);
    // Writing the copy again compares every member at once, the offset included.
    EXPECT_EQ(Payload(*back), expected);
    EXPECT_EQ(back->UpdatedAt.OffsetMinutes(), 120);
    EXPECT_EQ(static_cast<int>(back->Privilege), 99);
}

// JSON has no number for NaN or infinity, so both ways of writing throw instead of putting out
// null or text.
TEST(SyncJsonTest, ThePersonWithANotANumberLatitudeCannotBeWritten) {
    Person p;
    p.Latitude = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(SyncJson::Serialize(p), ArgumentError);
    p.Latitude = std::numeric_limits<double>::infinity();
    EXPECT_THROW(SyncJson::SerializeObject(p), ArgumentError);
}

TEST(SyncJsonTest, TheOtherMemberKindsHaveTheirForms) {
    KindsHolder k;
    // Upper-case digits are read, but the payload has them in lower case.
    k.Id = G("AAAAAAAA-0000-0000-0000-00000000000B");
    k.GroupIds = {G("00000000-0000-0000-0000-000000000001")};
    k.Slots = {VisitSlot{DayOfWeek::Saturday, TimeOfDay(9, 30), std::nullopt, true},
               VisitSlot{DayOfWeek::Sunday, TimeOfDay(9, 30, 15, 2'500'000), G("00000000-0000-0000-0000-000000000002"), false}};
    k.Access = {{"Schedule", 2}, {"people", 0}, {"A&B", -1}};
    k.Data = std::vector<std::uint8_t>{0xFB, 0xEF, 0xFF, 0x00, 0x10, 0x61};
    k.Weeks = std::nullopt;
    k.Level = 255;
    k.Tone = static_cast<Shade>(-7);
    // The largest fraction, 9'999'999, fills all seven digits. A time of day has either no
    // fraction or seven digits, so 2'500'000 is written as .2500000, unlike in an Instant.
    k.EndTime = TimeOfDay(23, 59, 59, 9'999'999);
    // Clears the default label, so that the null has to survive the reading as well.
    k.Label = std::nullopt;

    const std::string expected =
        R"({"Id":"aaaaaaaa-0000-0000-0000-00000000000b","GroupIds":["00000000-0000-0000-0000-000000000001"],)"
        R"("Slots":[{"Day":6,"Time":"09:30:00","HostId":null,"HostIsKingdomHall":true},)"
        R"({"Day":0,"Time":"09:30:15.2500000","HostId":"00000000-0000-0000-0000-000000000002","HostIsKingdomHall":false}],)"
        R"("Pioneer":null,"Access":{"Schedule":2,"people":0,"A\u0026B":-1},"Data":"++//ABBh","Latitude":null,)"
        R"("Weeks":null,"Level":255,"Tone":-7,"EndTime":"23:59:59.9999999","Label":null})";
    std::string bytes = Payload(k);
    EXPECT_EQ(bytes, expected);

    auto back = Read<KindsHolder>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Slots, k.Slots);
    EXPECT_EQ(back->Access, k.Access);
    EXPECT_EQ(back->Data, k.Data);
    EXPECT_EQ(back->Level, 255);
    EXPECT_EQ(back->Tone, k.Tone);
    EXPECT_FALSE(back->Label.has_value());
    EXPECT_EQ(Payload(*back), expected);
}

// A null list, map or byte array is written as null, an empty list as [] and empty bytes as "".
// Reading must restore the same state, or a record would change just by being sent.
TEST(SyncJsonTest, AbsentAndEmptyStayApart) {
    KindsHolder k;
    k.GroupIds = List<Guid>::Null();
    k.Access = IntMap::Null();
    k.Data = std::vector<std::uint8_t>{};
    // A present slot with initial values is still an object in the payload, not null.
    k.Pioneer = VisitSlot{};
    std::string bytes = Payload(k);
    EXPECT_NE(bytes.find(R"("GroupIds":null,"Slots":[],"Pioneer":{"Day":0,"Time":"00:00:00","HostId":null,)"
                         R"("HostIsKingdomHall":false},"Access":null,"Data":"",)"),
              std::string::npos)
        << bytes;
    auto back = Read<KindsHolder>(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->GroupIds.IsNull());
    EXPECT_FALSE(back->Slots.IsNull());
    EXPECT_TRUE(back->Access.IsNull());
    ASSERT_TRUE(back->Data.has_value());
    EXPECT_TRUE(back->Data->empty());
    EXPECT_TRUE(back->Pioneer.has_value());
}

// A text and the characters expected between the quotes of its JSON form.
struct TextCase {
    std::string value;
    std::string written;
};

TEST(SyncJsonTest, TextsAreEscapedStrictly) {
    const TextCase cases[] = {
        {"a\"b", R"(a\u0022b)"},
        {"back\\slash/", R"(back\\slash/)"},
        {"\b\f\n\r\t", R"(\b\f\n\r\t)"},
        {std::string("\x01\x1F\x7F", 3), R"(\u0001\u001F\u007F)"},
        {"&'+<>`", R"(\u0026\u0027\u002B\u003C\u003E\u0060)"},
        {"plain ASCII: !#$%()*,-.:;=?@[]^_{|}~", "plain ASCII: !#$%()*,-.:;=?@[]^_{|}~"},
        {"\xC3\xA9\xE2\x82\xAC", R"(\u00E9\u20AC)"},           // e acute, euro sign
        {"\xF0\x9F\x98\x80", R"(\uD83D\uDE00)"},               // above U+FFFF: the surrogate pair
        {"\xEF\xBB\xBF", R"(\uFEFF)"},
        {"bad \xC3 byte \xED\xA0\x80", R"(bad \uFFFD byte \uFFFD\uFFFD\uFFFD)"},  // not UTF-8
    };
    for (const auto& c : cases) {
        TextHolder t{c.value};
        EXPECT_EQ(Payload(t), R"({"Value":")" + c.written + R"("})") << c.written;
        // A replaced byte cannot be recovered, so the rows with FFFD are checked only in the
        // writing direction.
        if (c.written.find("FFFD") == std::string::npos) {
            auto back = Read<TextHolder>(Payload(t));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Value, c.value) << c.written;
        }
    }
    EXPECT_EQ(Payload(TextHolder{std::nullopt}), R"({"Value":null})");
    EXPECT_EQ(Payload(TextHolder{""}), R"({"Value":""})");
}

// An Instant drops trailing zeros of its fraction and leaves out a zero fraction. The 50 units in
// the last row are 5 microseconds, written as .000005, and the offset -330 becomes -05:30.
TEST(SyncJsonTest, InstantsAndTimesHaveTheirTextForms) {
    struct Case {
        Instant value;
        std::string written;
    } cases[] = {
        {Instant(), "0001-01-01T00:00:00+00:00"},
        {Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12), 0), "2025-03-14T16:05:12+00:00"},
        {Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12, 1'000'000), 0), "2025-03-14T16:05:12.1+00:00"},
        {Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12, 1'234'567), 120), "2025-03-14T16:05:12.1234567+02:00"},
        {Instant(Date(2025, 3, 14), TimeOfDay(1, 2, 3, 50), -330), "2025-03-14T01:02:03.000005-05:30"},
    };
    for (const auto& c : cases) {
        Person p;
        p.UpdatedAt = c.value;
        std::string bytes = Payload(p);
        // The closing quote belongs to the search text, so extra digits or a wrong offset after
        // the expected form do not pass.
        EXPECT_NE(bytes.find(R"("UpdatedAt":")" + c.written + "\""), std::string::npos) << c.written;
        auto back = Read<Person>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->UpdatedAt, c.value) << c.written;
    }
    // The same quarter second keeps all seven digits in a TimeOfDay, where an Instant would have
    // .25.
    EXPECT_EQ(Payload(VisitSlot{DayOfWeek::Monday, TimeOfDay(9, 30, 0, 2'500'000), std::nullopt, false}),
              R"({"Day":1,"Time":"09:30:00.2500000","HostId":null,"HostIsKingdomHall":false})");
}

TEST(SyncJsonTest, AbsentValuesAndNullPayloads) {
    // The cast names the record type, which a bare nullptr does not carry.
    EXPECT_EQ(Text(SyncJson::Serialize(static_cast<const ServiceGroup*>(nullptr))), "null");
    // The payload null is valid and gives an empty result instead of an error, also with white
    // space around it. Empty input is no JSON value at all and throws.
    EXPECT_FALSE(Read<ServiceGroup>("null").has_value());
    EXPECT_FALSE(Read<ServiceGroup>(" null \n").has_value());
    EXPECT_THROW(SyncJson::SerializeObject(EntityRef()), ArgumentError);
    EXPECT_THROW(SyncJson::Deserialize<ServiceGroup>(Bytes()), FormatError);
}

// Valid as it stands, with all the members a ServiceGroup requires, so a payload built from it
// fails only because of what a test adds or cuts off.
constexpr std::string_view kGroup =
    R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Name":"N","CreatedAt":"2024-09-01T08:00:00+00:00",)"
    R"("UpdatedAt":"2024-09-01T08:00:00+00:00"})";

// kGroup with text spliced in before its closing brace.
std::string GroupWith(std::string_view more) {
    std::string s(kGroup);
    s.insert(s.size() - 1, more);
    return s;
}

// The brackets of that many arrays, one inside the other: Nested(2) is [[]].
std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Each payload has to throw FormatError, never give an empty result. Overriding a member works
// because a name may occur twice and the later value is read too: the valid Id does not rescue a
// second "Id":5. Values of the unknown member X are skipped but must still be well-formed JSON.
TEST(SyncJsonTest, TheseGroupPayloadsDoNotRead) {
    // Kept apart as a string so that it can be joined with kGroup; the reader does not skip a
    // byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"only white space", "  \n\t "},
        {"byte-order mark", bom + std::string(kGroup)},
        {"array at the top", "[]"},
        {"number at the top", "1"},
        {"string at the top", "\"x\""},
        {"comment before", "/*c*/" + std::string(kGroup)},
        {"comment after", std::string(kGroup) + "//c"},
        {"trailing comma", GroupWith(",")},
        {"second value", std::string(kGroup) + "{}"},
        {"text after", std::string(kGroup) + " x"},
        {"single quotes", GroupWith(",'X':1")},
        {"unquoted name", GroupWith(",X:1")},
        {"missing required member", R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Name":"N","CreatedAt":"2024-09-01T08:00:00+00:00"})"},
        {"lower-case id leaves Id missing",
         R"({"id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Name":"N","CreatedAt":"2024-09-01T08:00:00+00:00","UpdatedAt":"2024-09-01T08:00:00+00:00"})"},
        {"Guid in braces", GroupWith(R"(,"Id":"{3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8}")")},
        {"Guid without hyphens", GroupWith(R"(,"Id":"3f0c9a526b1e4d7a8c350e91b2f4a6d8")")},
        {"Guid as a number", GroupWith(R"(,"Id":5)")},
        {"Guid null", GroupWith(R"(,"Id":null)")},
        {"instant null", GroupWith(R"(,"CreatedAt":null)")},
        {"instant with a space", GroupWith(R"(,"CreatedAt":"2024-09-01 08:00:00+00:00")")},
        {"instant offset without colon", GroupWith(R"(,"CreatedAt":"2024-09-01T08:00:00+0200")")},
        {"instant hour 24", GroupWith(R"(,"CreatedAt":"2024-09-01T24:00:00+00:00")")},
        {"instant month 13", GroupWith(R"(,"CreatedAt":"2024-13-01T08:00:00+00:00")")},
        {"instant offset past 14 hours", GroupWith(R"(,"CreatedAt":"2024-09-01T08:00:00+15:00")")},
        {"instant with eight fraction digits", GroupWith(R"(,"CreatedAt":"2024-09-01T08:00:00.12345678Z")")},
        {"text as a number", GroupWith(R"(,"Name":5)")},
        {"lone high surrogate", GroupWith(R"(,"Name":"\uD800")")},
        {"lone low surrogate", GroupWith(R"(,"Name":"\uDC00x")")},
        {"raw control character", GroupWith(",\"Name\":\"a\x01\"")},
        {"invalid UTF-8", GroupWith(",\"Name\":\"a\xC3\"")},
        {"bad escape", GroupWith(R"(,"Name":"\x")")},
        {"unterminated string", std::string(R"({"Name":"abc)")},
        {"unknown member nested past 64 levels", GroupWith(",\"X\":" + Nested(64))},
        {"leading zero", GroupWith(R"(,"X":01)")},
        {"NaN", GroupWith(R"(,"X":NaN)")},
        {"Infinity", GroupWith(R"(,"X":Infinity)")},
        {"bare minus", GroupWith(R"(,"X":-)")},
        {"point without digits", GroupWith(R"(,"X":1.)")},
        {"fraction without integer", GroupWith(R"(,"X":.5)")},
        {"plus sign", GroupWith(R"(,"X":+1)")},
        {"truncated literal", GroupWith(R"(,"X":tru)")},
        {"capitalised literal", GroupWith(R"(,"X":True)")},
        {"trailing comma in array", GroupWith(R"(,"X":[1,])")},
        {"missing colon", GroupWith(R"(,"X" 1)")},
        {"unclosed object", std::string(kGroup.substr(0, kGroup.size() - 1))},
    };
    // The first part of a row is only the label shown when its payload does not throw.
    for (const auto& [what, json] : cases) EXPECT_THROW(Read<ServiceGroup>(json), FormatError) << what;
}

// No member of KindsHolder is required, so each payload can name just the one under test. Numbers
// are taken without conversion: Weeks refuses 1.0 and 1e2 although both are whole, and 2147483648
// is one past the largest 32-bit value. An hour may have one digit, a minute may not.
TEST(SyncJsonTest, TheseMemberValuesDoNotRead) {
    const std::pair<const char*, std::string> cases[] = {
        {"number in a Guid list", R"({"GroupIds":[5]})"},
        {"null in a Guid list", R"({"GroupIds":[null]})"},
        {"string for a list", R"({"GroupIds":"x"})"},
        {"day as a name", R"({"Slots":[{"Day":"Saturday"}]})"},
        {"null flag", R"({"Slots":[{"HostIsKingdomHall":null}]})"},
        {"string flag", R"({"Slots":[{"HostIsKingdomHall":"true"}]})"},
        {"null element of a record list", R"({"Slots":[null]})"},
        {"number for a record", R"({"Pioneer":5})"},
        {"fraction in a map", R"({"Access":{"a":1.5}})"},
        {"null in a map", R"({"Access":{"a":null}})"},
        {"array for a map", R"({"Access":[1]})"},
        {"Base64 of bad length", R"({"Data":"abc"})"},
        {"Base64 without padding", R"({"Data":"YQ"})"},
        {"Base64 with a foreign character", R"({"Data":"YQ-="})"},
        {"number for bytes", R"({"Data":5})"},
        {"quoted double", R"({"Latitude":"1.5"})"},
        {"double too large", R"({"Latitude":1e400})"},
        {"integer with a fraction", R"({"Weeks":1.0})"},
        {"integer with an exponent", R"({"Weeks":1e2})"},
        {"integer above 32 bits", R"({"Weeks":2147483648})"},
        {"integer below 32 bits", R"({"Weeks":-2147483649})"},
        {"quoted integer", R"({"Weeks":"5"})"},
        {"byte above 255", R"({"Level":256})"},
        {"negative byte", R"({"Level":-1})"},
        {"enumeration as a name", R"({"Tone":"Dark"})"},
        {"enumeration null", R"({"Tone":null})"},
        {"enumeration with a fraction", R"({"Tone":1.5})"},
        {"time 24:00", R"({"EndTime":"24:00"})"},
        {"time with a one-digit minute", R"({"EndTime":"9:3"})"},
        {"time with eight fraction digits", R"({"EndTime":"09:30:00.12345678"})"},
        {"time with a fraction but no seconds", R"({"EndTime":"09:30.5"})"},
        {"time not starting with a digit", R"({"EndTime":" 9:30"})"},
        {"date for a time", R"({"EndTime":"2025-03-14T09:30"})"},
    };
    for (const auto& [what, json] : cases) EXPECT_THROW(Read<KindsHolder>(json), FormatError) << what;

    // Both dates are present, but the month in the first has one digit where a date needs two.
    EXPECT_THROW(Read<UnavailabilityEntry>(
                     R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","PersonId":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8",)"
                     R"("DateRangeStart":"2025-3-14","DateRangeEnd":"2025-03-14"})"),
                 FormatError);
    // An Id alone is not enough for a Person, which has further required members.
    EXPECT_THROW(Read<Person>(R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8"})"), FormatError);
}

// The last Name is null and replaces "first", which shows that a required member has to be present
// but may be null where its type allows it.
TEST(SyncJsonTest, ReadingAcceptsWhatTheFormatAllows) {
    // Members in another order, with white space, escaped names, an unknown member of any shape, a member
    // given twice (the later wins), a required member present as null, upper-case Guid digits.
    const std::string json =
        "\n { \"UpdatedAt\" : \"2025-03-14T16:05Z\",\t\"Name\":\"first\", \"Extra\": {\"a\":[1,{\"b\":null}],\"c\":-0.5e3},"
        " \"\\u0049d\":\"3F0C9A52-6B1E-4D7A-8C35-0E91B2F4A6D8\", \"CreatedAt\":\"2024-09-01T08:00:00.5-01:30\","
        " \"Name\":null } \r\n";
    auto g = Read<ServiceGroup>(json);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Id, G("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8"));
    EXPECT_FALSE(g->Name.has_value());
    // Z means offset 0, and the seconds may be left out.
    EXPECT_EQ(g->UpdatedAt, Instant(Date(2025, 3, 14), TimeOfDay(16, 5), 0));
    EXPECT_EQ(g->CreatedAt, Instant(Date(2024, 9, 1), TimeOfDay(8, 0, 0, 5'000'000), -90));

    // The group object is itself one level, so 63 arrays reach the limit of 64 and the 64 arrays
    // of the refused case go past it.
    EXPECT_TRUE(Read<ServiceGroup>(GroupWith(",\"X\":" + Nested(63))));  // 64 levels in all

    // Reading is looser than writing: a one-digit hour, a fraction of two digits and -0 for an
    // integer are taken. The slot names only its Time, and its other members keep their initial
    // values.
    auto k = Read<KindsHolder>(R"({"EndTime":"9:30","Slots":[{"Time":"09:30:00.25"}],"Latitude":-1E-5,"Weeks":-0})");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->EndTime, TimeOfDay(9, 30));
    EXPECT_EQ(k->Slots.at(0).Time, TimeOfDay(9, 30, 0, 2'500'000));
    EXPECT_EQ(k->Latitude, -0.00001);
    EXPECT_EQ(k->Weeks, 0);
}

// A member left out and a member given as null differ: without a Label the default text stays,
// with null it is cleared. In the same way a list left out stays empty, while null makes it a null
// list.
TEST(SyncJsonTest, MembersThatThePayloadDoesNotNameKeepTheirInitialValues) {
    auto k = Read<KindsHolder>(R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8"})");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Label, "default label");
    EXPECT_FALSE(k->GroupIds.IsNull());
    EXPECT_TRUE(k->GroupIds.empty());

    auto nulls = Read<KindsHolder>(R"({"GroupIds":null,"Label":null})");
    ASSERT_TRUE(nulls);
    EXPECT_TRUE(nulls->GroupIds.IsNull());
    EXPECT_FALSE(nulls->Label.has_value());
}

// Zeta comes twice: it keeps its first place in the order but takes the later value, 3. Keys are
// compared with case, so zeta is not found.
TEST(SyncJsonTest, AListIsReplacedAndAMapKeepsItsKeysAsWritten) {
    auto k = Read<KindsHolder>(R"({"Access":{"Zeta":1,"alpha":2,"Zeta":3},"GroupIds":[],)"
                               R"("GroupIds":["00000000-0000-0000-0000-000000000001"]})");
    ASSERT_TRUE(k);
    ASSERT_EQ(k->Access.Size(), 2u);
    EXPECT_EQ(k->Access.Entries()[0], (IntMap::Entry{"Zeta", 3}));
    EXPECT_EQ(k->Access.Entries()[1], (IntMap::Entry{"alpha", 2}));
    EXPECT_FALSE(k->Access.Find("zeta").has_value());
    EXPECT_EQ(k->GroupIds.size(), 1u);
}

// The offset is the one in force at the written time, not at the time of the test: Zurich has 60
// minutes in January and 120 in July. A date alone means midnight.
TEST(SyncJsonTest, AnInstantWithoutOffsetTakesTheLocalOffsetOfThatTime) {
    // tzset makes the C library take up the new TZ, for the whole process. The zone name must be
    // known to the system's time zone data.
    setenv("TZ", "Europe/Zurich", 1);
    tzset();
    auto g = Read<ServiceGroup>(R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Name":"N",)"
                                R"("CreatedAt":"2025-01-15","UpdatedAt":"2025-07-15T10:30:15"})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->CreatedAt, Instant(Date(2025, 1, 15), TimeOfDay(0, 0), 60));
    EXPECT_EQ(g->UpdatedAt, Instant(Date(2025, 7, 15), TimeOfDay(10, 30, 15), 120));
}

}  // namespace
}  // namespace tavrel::core::changes
