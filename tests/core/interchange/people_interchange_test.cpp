/*
 * Checks how people, ridedorudure and speaker lists are read from CSV and written back. Parsing
 * tests feed literal text and compare members: which lines survive, how names are composed and
 * which values become null. Writing tests pin the exact header, quoting and guard characters. The
 * round-trip tests join the two by parsing what the writer made and comparing whole records, so a
 * column changed on one side alone shows up there.
 */
#include "core/interchange/people_interchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/interchange/csv_util.h"

namespace tavrel::core::interchange {
namespace {

using PI = PeopleInterchange;

TEST(ParsePeopleCsvTest, ComposesNamesFromFamilyAndGivenName) {
    // Four lines follow the header but three people come back, since the line with both names
    // blank is dropped. The family name goes first, and a lone half gets no stray space.
    auto people = PI::ParsePeopleCsv("LastName,FirstName\nMeier,Anna\n,Karl\nSchulz,\n,\n");
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(people[0].DisplayName, "Meier Anna");
    EXPECT_EQ(people[0].FullName, Text("Meier Anna"));
    EXPECT_EQ(people[0].LastName, Text("Meier"));
    EXPECT_EQ(people[1].DisplayName, "Karl");
    EXPECT_EQ(people[1].FullName, Text("Karl"));
    EXPECT_EQ(people[1].LastName, std::nullopt);
    EXPECT_EQ(people[2].DisplayName, "Schulz");
}

// A line without a display name, last or first name is known by its full name.
TEST(ParsePeopleCsvTest, AFullNameAloneGivesBothNames) {
    // The line ",456" has a phone but no name, so a phone alone does not make a person.
    for (const char* file : {"Full Name,Phone\nAnna Meier,123\n,456\n", "FullName\nAnna Meier\n"}) {
        SCOPED_TRACE(file);
        auto people = PI::ParsePeopleCsv(file);
        ASSERT_EQ(people.size(), 1u);
        EXPECT_EQ(people[0].DisplayName, "Anna Meier");
        EXPECT_EQ(people[0].FullName, Text("Anna Meier"));
        EXPECT_EQ(people[0].LastName, std::nullopt);
    }
    // A last name outranks the full name as display name: Eva Lund is displayed as "Lund" while
    // FullName keeps "Eva Lund".
    auto people = PI::ParsePeopleCsv("Full Name,Last Name\nAnna Meier,\nEva Lund,Lund\n");
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].DisplayName, "Anna Meier");
    EXPECT_EQ(people[1].DisplayName, "Lund");
    EXPECT_EQ(people[1].FullName, Text("Eva Lund"));
}

TEST(ParsePeopleCsvTest, ABlankFullNameIsComposedOrTakesTheDisplayName) {
    // Last and first name are tried before the display name. The first line is displayed as "Anna"
    // yet gets the full name "Meier Anna"; Bob has no parts, so "Bob" is used for both.
    auto people = PI::ParsePeopleCsv("Name,Full Name,LastName,FirstName\nAnna,,Meier,Anna\nBob,,,\n");
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].FullName, Text("Meier Anna"));
    EXPECT_EQ(people[1].FullName, Text("Bob"));
}

TEST(ParsePeopleCsvTest, ReadsAlternativeColumnNamesInAnyOrderAndCase) {
    // Cells are trimmed, so " Nord " gives "Nord". The file has no column for Blind, and such a
    // plain flag reads as false, not as null.
    auto people = PI::ParsePeopleCsv(
        "gruppe,TELEFON,Handy,Vorname,Nachname,Aktiv,Moved Away,Gehörlos,e-mail\n"
        " Nord , 030 1 ,0171,Anna,Meier,JA,yes,x,a@b.de\n");
    ASSERT_EQ(people.size(), 1u);
    const CsvPerson& p = people[0];
    EXPECT_EQ(p.DisplayName, "Meier Anna");
    EXPECT_EQ(p.Group, Text("Nord"));
    EXPECT_EQ(p.Phone, Text("030 1"));
    EXPECT_EQ(p.Mobile, Text("0171"));
    EXPECT_EQ(p.Email, Text("a@b.de"));
    EXPECT_EQ(p.Active, std::optional<bool>(false));  // "ja" is not a true word
    EXPECT_EQ(p.Moved, std::optional<bool>(true));
    EXPECT_TRUE(p.Deaf);
    EXPECT_FALSE(p.Blind);
}

TEST(ParsePeopleCsvTest, DropsTheWritersGuardBeforeATrigger) {
    // The apostrophe is removed only where a trigger character such as = or + follows. Before an
    // ordinary letter it belongs to the user's text and stays.
    auto people = PI::ParsePeopleCsv("Name,Phone,Notes\n'=Anna,'+49 30 1234,'just quoted\n");
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].DisplayName, "=Anna");
    EXPECT_EQ(people[0].Phone, Text("+49 30 1234"));
    EXPECT_EQ(people[0].Notes, Text("'just quoted"));
}

// One cell with the result expected from both readers. They differ only for a missing or blank
// cell, where TriBool gives null and Flag gives false.
struct TriCase {
    const char* cell;  // nullptr: the column is missing
    std::optional<bool> tri;
    bool flag;
    // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter. It
    // keeps a missing column distinct from an empty cell in failure output.
    friend void PrintTo(const TriCase& c, std::ostream* os) { *os << (c.cell ? testing::PrintToString(c.cell) : "missing"); }
};

class TriBoolTest : public testing::TestWithParam<TriCase> {};

TEST_P(TriBoolTest, ReadsTheWord) {
    CsvRow row;
    // Without a cell the key is left out of the row, so a missing column is tested apart from a
    // blank one.
    if (GetParam().cell) row["Active"] = GetParam().cell;
    EXPECT_EQ(PI::TriBool(row, std::vector<std::string_view>{"Active"}), GetParam().tri);
    EXPECT_EQ(PI::Flag(row, std::vector<std::string_view>{"Active"}), GetParam().flag);
}

// The whole trimmed cell must be a true word in any case. Other text that is not blank, such as
// "yes!", is false and not null.
INSTANTIATE_TEST_SUITE_P(Words, TriBoolTest,
                         testing::Values(TriCase{nullptr, std::nullopt, false}, TriCase{"", std::nullopt, false},
                                         TriCase{"   ", std::nullopt, false}, TriCase{"TRUE", true, true},
                                         TriCase{" yes ", true, true}, TriCase{"1", true, true},
                                         TriCase{"Y", true, true}, TriCase{"x", true, true},
                                         TriCase{"false", false, false}, TriCase{"0", false, false},
                                         TriCase{"yes!", false, false}, TriCase{"true true", false, false}));

TEST(WritePeopleCsvTest, AnEmptyListIsTheHeaderLine) {
    EXPECT_EQ(PI::WritePeopleCsv({}), std::string(PI::PeopleHeader()) + "\n");
}

TEST(WritePeopleCsvTest, AnEmptyPersonWritesFalseOnlyForThePlainFlags) {
    std::string text = PI::WritePeopleCsv({CsvPerson{}});
    auto records = CsvUtil::ParseRecords(text);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].size(), 28u);
    ASSERT_EQ(records[1].size(), 28u);
    // Positions count from 1, so index 17 is position 18. The eight plain flags stand at 18 to 20
    // and 23 to 27; the nullable Active and Moved stay blank, because "false" would turn unknown
    // into a definite answer.
    for (std::size_t i = 0; i < 28; ++i) {
        std::size_t position = i + 1;
        bool plainFlag = (position >= 18 && position <= 20) || (position >= 23 && position <= 27);
        EXPECT_EQ(records[1][i], plainFlag ? "false" : "") << "position " << position;
    }
    EXPECT_EQ(text.back(), '\n');
}

TEST(WritePeopleCsvTest, GuardsAFormulaName) {
    CsvPerson p;
    p.DisplayName = "=HYPERLINK(\"x\")";
    std::string text = PI::WritePeopleCsv({p});
    // The guard goes inside the quotes and the inner quotes are doubled. The newline and the comma
    // in the searched text pin it as the complete first cell of its line.
    EXPECT_NE(text.find("\n\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << text;
}

// A person whose texts need every kind of care: leading =, +, - and @ for the guard, and a comma,
// quotes and a line break for the quoting. Active is false while Moved is null, so a writer that
// merges the two fails the round trip.
CsvPerson Everything() {
    CsvPerson p;
    p.DisplayName = "=Anna, \"the elder\"";
    p.FullName = "Anna Meier";
    p.LastName = "Meier";
    p.FirstName = "Anna";
    p.Gender = "f";
    p.Phone = "+49 30 1234";
    p.Mobile = "-0171";
    p.Email = "@anna";
    p.Address = "Weg 1,\n12345 Ort";
    p.Privilege = "Publisher";
    p.PioneerStatus = "Regular";
    p.BaptismDate = "2001-02-03";
    p.DateOfBirth = "1980-01-01";
    p.Group = "North";
    p.GroupResponsibility = "Assistant";
    p.PublicTalkNumbers = "1, 2";
    p.Notes = "it's \"fine\"";
    p.Active = false;
    p.Moved = std::nullopt;
    p.RegularPublisher = true;
    p.Removed = true;
    p.RemovedDate = "2020-05-05";
    p.Child = true;
    p.Incarcerated = true;
    return p;
}

// Written and read back, a file gives the same people, guarded values included.
TEST(WritePeopleCsvTest, RoundTripsEveryMember) {
    // FullName has to be set here: the reader fills a blank one from the display name, so the
    // record read back would differ from one left null.
    CsvPerson bare;
    bare.DisplayName = "Bob";
    bare.FullName = "Bob";
    CsvPerson active = bare;
    active.DisplayName = "Carl";
    active.FullName = "Carl";
    active.Active = true;
    active.Moved = false;
    std::vector<CsvPerson> people{Everything(), bare, active};
    EXPECT_EQ(PI::ParsePeopleCsv(PI::WritePeopleCsv(people)), people);
}

TEST(RidedoruduresCsvTest, SkipsBlankNamesAndQuotesCommas) {
    auto list = PI::ParseRidedoruduresCsv("Name\nNorth\n\n   \n South \n");
    EXPECT_EQ(list, (std::vector<CsvRidedorudure>{{"North"}, {"South"}}));
    EXPECT_EQ(PI::WriteRidedoruduresCsv({}), "Name\n");
    std::vector<CsvRidedorudure> tricky{{"North, East"}, {"-West"}};
    std::string text = PI::WriteRidedoruduresCsv(tricky);
    // A comma calls for quotes, a leading minus only for the guard, so the second name is written
    // without quotes.
    EXPECT_EQ(text, "Name\n\"North, East\"\n'-West\n");
    EXPECT_EQ(PI::ParseRidedoruduresCsv(text), tricky);
}

TEST(SpeakersCsvTest, ComposesTheNameOrTakesALastResort) {
    // The last line has a ridedorudure and a phone but no name, so it gives no speaker. Where
    // Speaker Notes and Notes are both filled, the cell under Speaker Notes is kept.
    auto speakers = PI::ParseSpeakersCsv(
        "FamilyName,GivenName,Known As,Ridedorudure,Telefon,Speaker Notes,Notes\n"
        "Meier,Karl,,North,123,first,second\n"
        ",,Hans,,,,\n"
        ",,,South,1,,\n");
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].Name, "Meier Karl");
    EXPECT_EQ(speakers[0].RidedorudureName, Text("North"));
    EXPECT_EQ(speakers[0].Phone, Text("123"));
    EXPECT_EQ(speakers[0].Notes, Text("first"));
    EXPECT_EQ(speakers[1].Name, "Hans");
    EXPECT_EQ(speakers[1].RidedorudureName, std::nullopt);
}

TEST(SpeakersCsvTest, RoundTrips) {
    // The second speaker shows that null members, written as empty cells, come back as null and
    // not as empty strings.
    std::vector<CsvSpeaker> speakers{
        {"Karl Meier", "North, East", "+49 1", "-2", "k@m.de", "Elder", "12, 34", "says \"hi\"\nbye"},
        {"Hans", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    std::string text = PI::WriteSpeakersCsv(speakers);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Name,RidedorudureName,Phone,Mobile,Email,Privilege,TalkNumbers,Notes");
    EXPECT_EQ(PI::ParseSpeakersCsv(text), speakers);
    EXPECT_EQ(PI::WriteSpeakersCsv({}), text.substr(0, text.find('\n') + 1));
}

TEST(RecordTextTest, ListsMembersByName) {
    // Members not listed in the initializer stay null, and RecordText prints these as a bare null
    // without quotes.
    CsvSpeaker s{"Hans", "North"};
    EXPECT_EQ(RecordText(CsvRidedorudure{"North"}), "CsvRidedorudure { Name = \"North\" }");
    EXPECT_NE(RecordText(s).find("RidedorudureName = \"North\", Phone = null"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::interchange
