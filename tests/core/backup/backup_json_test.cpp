/*
 * Pins the JSON form of a backup from both sides: the exact bytes WriteBackupJson puts out, and
 * what ReadBackupJson accepts, fills with defaults or refuses. A fixture built in code is written
 * and held against a literal, then read back and written again, so that the reader also meets the
 * writer's own output. The remaining reader tests feed it hand-written texts, good and bad, and
 * check the resulting data or the wording of the error. The tests share only constants and builder
 * functions, so they do not depend on their order.
 */
#include "core/backup/backup_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/common/errors.h"
#include "core/common/entity_json.h"

namespace tavrel::core::backup {
namespace {

using namespace tavrel::core::entities;

// Passes the bytes on as they are, so a test can hand in a byte order mark or control characters.
// The optional is empty when the whole document is null; a malformed one throws FormatError
// instead.
std::optional<BackupData> Read(std::string_view text) { return ReadBackupJson(json::AsBytes(text)); }

const Guid kA = Guid::Parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const Guid kB = Guid::Parse("11111111-2222-4333-8444-555555555555");
// The last argument is the offset in minutes: 60 is written as +01:00. Without a fraction of a
// second the written form ends at the seconds, 14:07:09+01:00.
const Instant kStamp(Date(2026, 3, 14), TimeOfDay(14, 7, 9), 60);

// One of each record, with the values whose written form matters.
BackupData SmallFixture() {
    BackupData d;
    // The fraction counts units of 100 nanoseconds, so 2'500'000 is a quarter of a second. An
    // Instant drops the trailing zeros and is written with .25.
    d.CreatedAt = Instant(Date(2026, 3, 14), TimeOfDay(14, 7, 9, 2'500'000), 60);
    d.RidedorudureName = "Nord & Süd";
    RidedorudureProfile p;
    p.Id = kA;
    p.Code = "042-907-310";
    p.Name = "Nord & Süd";
    // The profile holds its latitude as text, so it is written in quotes; a person's is a number
    // and goes through the number format.
    p.Latitude = "47.4979";
    // Set although the expected text has no such member: the writer must leave it out.
    p.MeetingPassword = "secret";
    p.UpdatedAt = kStamp;
    p.UpdatedBy = kB;
    d.Profile = p;
    // The second Instant has offset 0, which is written as +00:00 and not as Z, though the reader
    // takes both.
    d.Groups.push_back({kB, "Group \"1\"", kStamp, Instant(Date(2026, 1, 2), TimeOfDay(0, 0), 0)});
    Person person;
    person.Id = kA;
    person.DisplayName = "Éva";
    person.FullName = "Kovács Éva";
    person.Gender = Gender::Female;
    // Roles are written as numbers, so the code 99 must come out as it went in, neither dropped
    // nor replaced.
    person.RidedorudureRoles = {RidedorudureRole::Elder, static_cast<RidedorudureRole>(99)};
    person.Latitude = 47.4979;
    person.Longitude = 1e15;
    person.Notes = "a\nb\t<c> + ' ` 😀 /";
    person.ServiceGroupId = kB;
    person.CreatedAt = kStamp;
    person.UpdatedAt = kStamp;
    person.UpdatedBy = kB;
    d.People.push_back(person);
    d.DutyAssignments.push_back({kA, kB});
    FieldServiceMeetingTime t;
    t.Id = kA;
    t.DayOfWeek = DayOfWeek::Saturday;
    // Unlike an Instant, a TimeOfDay keeps all seven digits of a fraction: half a second is
    // written as .5000000. Without a fraction it ends at the seconds, as 09:30:00 does below.
    t.StartTime = TimeOfDay(9, 30, 0, 5'000'000);
    t.GroupIds = {kB};
    // UpdatedBy stays unset here and is written all the same, as an identifier of zeros; an empty
    // optional would be left out.
    t.UpdatedAt = kStamp;
    d.MeetingTimes.push_back(t);
    FieldServiceAssignment a;
    a.Date = Date(2026, 3, 21);
    a.StartTime = TimeOfDay(9, 30);
    a.HostIsKingdomHall = true;
    a.UpdatedAt = kStamp;
    a.UpdatedBy = kB;
    d.Assignments.push_back(a);
    RidedorudureEvent e;
    e.Id = kB;
    e.Type = RidedorudureEventType::CircuitOverseerVisit;
    e.Name = "Visit";
    e.StartDate = Date(2026, 5, 5);
    // A slot without a time is written with its Day alone. Days count from Sunday as 0, which
    // makes Friday 5.
    e.LunchPlan = {CoLunchSlot(DayOfWeek::Friday, std::nullopt)};
    e.EldersMeeting = CoEldersMeetingSlot(DayOfWeek::Tuesday, TimeOfDay(19, 0), kA, false);
    e.UpdatedAt = kStamp;
    e.UpdatedBy = kB;
    d.CircuitOverseerVisits.push_back(e);
    // Unavailability was never filled: an empty list is still written, as [].
    return d;
}

TEST(BackupJson, WritesTheSmallFixtureByteForByte) {
    // Member order, the indent of two spaces and the absence of a line end after the last brace
    // all count. A member added to the writer has to be added here at the same place.
    const std::string expected = R"({
  "FormatVersion": 1,
  "App": "Tavrel",
  "CreatedAt": "2026-03-14T14:07:09.25+01:00",
  "RidedorudureName": "Nord \u0026 S\u00FCd",
  "Profile": {
    "Id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
    "Code": "042-907-310",
    "Name": "Nord \u0026 S\u00FCd",
    "Latitude": "47.4979",
    "RequireAssignmentConfirmations": false,
    "UpdatedAt": "2026-03-14T14:07:09+01:00",
    "UpdatedBy": "11111111-2222-4333-8444-555555555555"
  },
  "Groups": [
    {
      "Id": "11111111-2222-4333-8444-555555555555",
      "Name": "Group \u00221\u0022",
      "CreatedAt": "2026-03-14T14:07:09+01:00",
      "UpdatedAt": "2026-01-02T00:00:00+00:00"
    }
  ],
  "People": [
    {
      "Id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
      "DisplayName": "\u00C9va",
      "FullName": "Kov\u00E1cs \u00C9va",
      "Gender": 1,
      "RidedorudureRoles": [
        0,
        99
      ],
      "Latitude": 47.4979,
      "Longitude": 1E+15,
      "Notes": "a\nb\t\u003Cc\u003E \u002B \u0027 \u0060 \uD83D\uDE00 /",
      "IsElderly": false,
      "IsChild": false,
      "IsDeaf": false,
      "IsBlind": false,
      "IsImprisoned": false,
      "Privilege": 0,
      "PioneerStatus": 0,
      "IsRegularPublisher": false,
      "IsClmStudent": false,
      "IsRemoved": false,
      "FamilyStatus": 0,
      "ServiceGroupId": "11111111-2222-4333-8444-555555555555",
      "GroupRole": 0,
      "CanSpeakElsewhere": false,
      "TaskMeetingScope": 0,
      "CanHostDisasterVictims": false,
      "CanHostFieldService": false,
      "EmergencyContactConsent": false,
      "Status": 0,
      "CreatedAt": "2026-03-14T14:07:09+01:00",
      "UpdatedAt": "2026-03-14T14:07:09+01:00",
      "UpdatedBy": "11111111-2222-4333-8444-555555555555",
      "IsSharedPerson": false,
      "CanUseMobileApp": false,
      "SharingStatus": 0
    }
  ],
  "DutyAssignments": [
    {
      "PersonId": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
      "DutyTypeId": "11111111-2222-4333-8444-555555555555"
    }
  ],
  "MeetingTimes": [
    {
      "Id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
      "DayOfWeek": 6,
      "StartTime": "09:30:00.5000000",
      "GroupIds": [
        "11111111-2222-4333-8444-555555555555"
      ],
      "UpdatedAt": "2026-03-14T14:07:09+01:00",
      "UpdatedBy": "00000000-0000-0000-0000-000000000000"
    }
  ],
  "Assignments": [
    {
      "Date": "2026-03-21",
      "StartTime": "09:30:00",
      "HostIsKingdomHall": true,
      "Combined": false,
      "Published": false,
      "UpdatedAt": "2026-03-14T14:07:09+01:00",
      "UpdatedBy": "11111111-2222-4333-8444-555555555555"
    }
  ],
  "Unavailability": [],
  "CircuitOverseerVisits": [
    {
      "Id": "11111111-2222-4333-8444-555555555555",
      "Type": 4,
      "Name": "Visit",
      "StartDate": "2026-05-05",
      "SingleDay": true,
      "FieldServicePlan": [],
      "LunchPlan": [
        {
          "Day": 5
        }
      ],
      "OutreachPlan": [],
      "EldersMeeting": {
        "Day": 2,
        "Time": "19:00:00",
        "HostId": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
        "HostIsKingdomHall": false
      },
      "UpdatedAt": "2026-03-14T14:07:09+01:00",
      "UpdatedBy": "11111111-2222-4333-8444-555555555555"
    }
  ]
})";
    EXPECT_EQ(WriteBackupJson(SmallFixture()), expected);
}

TEST(BackupJson, ReadsBackWhatItWrote) {
    BackupData d = SmallFixture();
    auto back = Read(WriteBackupJson(d));
    ASSERT_TRUE(back);
    // Comparing the two texts covers every member the writer puts out. What it leaves out cannot
    // show up this way, so the password is checked on its own below.
    EXPECT_EQ(WriteBackupJson(*back), WriteBackupJson(d));
    EXPECT_EQ(back->People[0].Notes, d.People[0].Notes);
    EXPECT_EQ(back->CreatedAt, d.CreatedAt);
    EXPECT_FALSE(back->Profile->MeetingPassword);  // never written
}

TEST(BackupJson, WritesFractionsInTheShortestRoundTripForm) {
    struct Case {
        // The exponent form starts at 1e15 for large values and below 0.0001 for small ones, with
        // a sign and at least two digits: 0.00001 becomes 1E-05, while 1e14 is still written out.
        double value;
        std::string_view text;
    } cases[] = {{47.4979, "47.4979"}, {1e14, "100000000000000"}, {1e15, "1E+15"},     {0.0001, "0.0001"},
                 {0.00001, "1E-05"},   {1.5e300, "1.5E+300"},     {-0.0, "-0"},        {0.0, "0"},
                 {-19.0402, "-19.0402"}};
    for (const auto& c : cases) {
        BackupData d;
        Person p;
        p.DisplayName = p.FullName = "x";
        p.Latitude = c.value;
        d.People.push_back(p);
        std::string text = WriteBackupJson(d);
        // The member name in front and the comma behind pin the whole number; without them, "0"
        // would also be found at the start of 0.0001.
        EXPECT_NE(text.find("\"Latitude\": " + std::string(c.text) + ",\n"), std::string::npos) << c.text;
        // -0.0 and 0.0 compare equal, so only the sign bit tells whether the minus survived the
        // round trip.
        EXPECT_EQ(std::signbit(Read(text)->People[0].Latitude.value()), std::signbit(c.value)) << c.text;
    }
    BackupData d;
    Person p;
    p.DisplayName = p.FullName = "x";
    // JSON has no form for infinity, so the writer must throw rather than put out a text that the
    // reader would refuse.
    p.Latitude = std::numeric_limits<double>::infinity();
    d.People.push_back(p);
    EXPECT_THROW(WriteBackupJson(d), ArgumentError);
}

// The members of a valid person without the braces around them, so that more can follow. UpdatedAt
// is a bare date, which the reader accepts as an Instant.
constexpr std::string_view kPerson =
    R"("Id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "DisplayName": "A", "FullName": "A B", "Gender": 0,)"
    R"( "CreatedAt": "2026-01-01T00:00:00Z", "UpdatedAt": "2026-01-01", "UpdatedBy": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")";

// extra has to begin with a comma. A member that kPerson already holds then occurs twice, and the
// later one is read too: a null DisplayName is refused despite the valid one before it.
std::string People(std::string_view extra) {
    return "{\"People\": [{" + std::string(kPerson) + std::string(extra) + "}]}";
}

// Lines and characters count from 1. The truncated text has 12 characters, so it ends at character
// 13. In the case with ü and ö the brace is character 21, where counting UTF-8 bytes would give
// 23. The deep case nests 65 levels, the root and 64 arrays, one more than allowed.
TEST(BackupJson, RejectsMalformedDocumentsNamingWhereAndWhy) {
    struct Case {
        std::string name;
        std::string text;
        // Only a part of the error text, so a case can pin the reason, the path or the position
        // without spelling out the rest.
        std::string message;
    } cases[] = {
        {"truncated", "{\"Groups\": [", "it ends at line 1, character 13 before the backup does (unterminated array at $.Groups), as a file cut short does."},
        {"empty", "", "it is empty."},
        {"only spaces", " \n ", "it is empty."},
        {"a people file", "name,phone\nAnna,1\n", "it begins with \u201Cn\u201D (line 1, character 1), where a backup begins with \u201C{\u201D, so it is no backup."},
        {"a binary file", "\x01\x02", "it begins (line 1, character 1), where a backup begins"},
        {"not an object", "  []", "it begins with \u201C[\u201D (line 1, character 3)"},
        {"null list", "{\"People\": null}", "a list is null at $.People (line 1, character 12)"},
        {"null element", "{\n  \"Groups\": [\n    null\n  ]\n}", "a list element is null at $.Groups[0] (line 3, character 5)"},
        {"null role", People(", \"RidedorudureRoles\": [null]"), "a list element is null at $.People[0].RidedorudureRoles[0]"},
        {"null required text", People(", \"DisplayName\": null"), "a required text is null at $.People[0].DisplayName"},
        {"missing required", "{\"Groups\": [{\"Id\": \"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d\"}]}",
         "the required member Name is missing at $.Groups[0]"},
        {"bad Guid", "{\"DutyAssignments\": [{\"PersonId\": \"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}\"}]}",
         "not an identifier at $.DutyAssignments[0].PersonId (line 1, character 35)"},
        {"non-finite number", People(", \"Latitude\": 1e400"), "a number out of range at $.People[0].Latitude"},
        {"null value", People(", \"IsChild\": null"), "expected true or false at $.People[0].IsChild"},
        {"flag as number", People(", \"IsChild\": 1"), "at $.People[0].IsChild"},
        {"integer with fraction", "{\"FormatVersion\": 1.0}", "expected a whole number at $.FormatVersion"},
        {"integer as text", "{\"FormatVersion\": \"1\"}", "at $.FormatVersion"},
        {"integer out of range", "{\"FormatVersion\": 2147483648}", "a number out of range at $.FormatVersion"},
        {"code as name", People(", \"Gender\": \"Male\""), "at $.People[0].Gender"},
        {"date with time", People(", \"DateOfBirth\": \"1990-01-01T00:00\""), "not a date at $.People[0].DateOfBirth"},
        {"time of 24:00", "{\"MeetingTimes\": [{\"StartTime\": \"24:00\"}]}", "not a time of day at $.MeetingTimes[0].StartTime"},
        {"comment", "{/* c */}", "line 1, character 2"},
        {"characters, not bytes", "{\"Gruppe S\u00fcd\u00f6st\": 1,}", "expected a member name at $ (line 1, character 21)"},
        {"trailing comma", "{\"Groups\": [],}", "expected a member name at $ (line 1, character 15)"},
        {"two roots", "{} {}", "data after the value at $ (line 1, character 4)"},
        {"deep nesting", "{\"X\": " + std::string(64, '[') + std::string(64, ']') + "}", "nesting deeper than 64"},
    };
    for (const auto& c : cases) {
        try {
            Read(c.text);
            // Reached only when Read returned. An exception other than FormatError is not caught
            // here and would end the test with the cases after it unrun.
            ADD_FAILURE() << c.name << ": read";
        } catch (const FormatError& e) {
            std::string what = e.what();
            EXPECT_TRUE(what.starts_with("The backup file cannot be read: ")) << c.name << ": " << what;
            EXPECT_TRUE(what.ends_with(" Choose a backup that Tavrel saved and that no program changed since."))
                << c.name << ": " << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(BackupJson, FollowsTheReadingRules) {
    // 64 levels nest in full: the root and 63 arrays in an unknown member.
    EXPECT_TRUE(Read("{\"X\": " + std::string(63, '[') + std::string(63, ']') + "}"));
    // A null document is no error but an empty result, whereas a text of spaces alone is refused.
    EXPECT_FALSE(Read(" null "));
    EXPECT_TRUE(Read("\xEF\xBB\xBF{}"));

    auto d = Read(R"({"FormatVersion": 0, "people": [{}], "Unknown": {"a": [1, {"b": null}]},
        "RidedorudureName": "x", "RidedorudureName": "Sz\u00e9p \u00e9s j\u00f3",
        "Profile": {"Id": "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "Code": "c", "MeetingPassword": "old",
                    "Name": null, "UpdatedAt": "2026-01-01T00:00Z", "UpdatedBy": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
        "CircuitOverseerVisits": [{"Id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "Name": "v", "StartDate": "2024-02-29",
            "StartTime": null, "PioneerMeeting": null, "OutreachPlan": [{"Time": "9:30"}],
            "UpdatedAt": "2026-01-01", "UpdatedBy": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"}]})");
    ASSERT_TRUE(d);
    // A version of 0 is handed on as read, neither refused nor replaced by the default of 1.
    EXPECT_EQ(d->FormatVersion, 0);
    EXPECT_TRUE(d->People.empty());  // "people" is not "People"
    EXPECT_EQ(d->RidedorudureName, "Szép és jó");  // the last occurrence, escapes of either case
    EXPECT_EQ(d->Profile->Id, Guid::Parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    // The reader still takes a password from a backup that has one, although the writer puts none
    // out.
    EXPECT_EQ(d->Profile->MeetingPassword, "old");
    EXPECT_FALSE(d->Profile->Name);
    EXPECT_EQ(d->Profile->UpdatedAt.OffsetMinutes(), 0);
    const auto& e = d->CircuitOverseerVisits.at(0);
    EXPECT_TRUE(e.SingleDay);  // missing: true
    EXPECT_FALSE(e.PioneerMeeting);
    // The hour may have one digit and the seconds may be missing.
    EXPECT_EQ(e.OutreachPlan.at(0).Time, TimeOfDay(9, 30));
    // The slot names no Day, so it keeps the default, Sunday.
    EXPECT_EQ(e.OutreachPlan[0].Day, DayOfWeek::Sunday);

    // No member of the root is required: an empty object gives a BackupData with its defaults, not
    // an empty optional.
    auto defaults = Read("{}");
    EXPECT_EQ(defaults->FormatVersion, 1);
    EXPECT_EQ(defaults->CreatedAt, Instant());
    EXPECT_FALSE(defaults->Profile);
}

}  // namespace
}  // namespace tavrel::core::backup
