#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/common/types.h"
#include "core/interchange/people_interchange.h"

namespace tavrel::core::interchange {
namespace {

using PI = PeopleInterchange;

// Pieces of generated texts: the guard prefix, every trigger character, quotes, separators, line breaks,
// white space and non-ASCII letters.
constexpr std::array<std::string_view, 24> kPieces{
    "'", "'", "=",      "+", "-", "@", "\t", "\r",     "\n",     "\r\n",         "\"",         ",",
    ";", " ", "\u00A0", "a", "Z", "0", "9",  "\u00E4", "\u00DF", "\u65E5\u672C", "\U0001F600", "x y"};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // A text as a read value is: trimmed, absent instead of blank.
    Text Value() {
        if (Pick(6) == 0) return std::nullopt;
        std::string text;
        for (std::size_t n = Pick(9); n > 0; --n) text += kPieces[Pick(kPieces.size())];
        text = Trim(text);
        if (text.empty()) return std::nullopt;
        return text;
    }
    std::string Name() {
        for (;;)
            if (Text t = Value()) return *t;
    }
    bool Flag() { return Pick(2) == 1; }
    std::optional<bool> TriState() {
        switch (Pick(3)) {
            case 0:
                return std::nullopt;
            case 1:
                return true;
            default:
                return false;
        }
    }

    CsvPerson Person() {
        CsvPerson p;
        p.DisplayName = Name();
        p.FullName = Name();  // a read person always has one
        p.LastName = Value();
        p.FirstName = Value();
        for (Text* t : {&p.Gender, &p.Phone, &p.Mobile, &p.Email, &p.Address, &p.Privilege, &p.PioneerStatus,
                        &p.BaptismDate, &p.DateOfBirth, &p.Group, &p.GroupResponsibility,
                        &p.PublicTalkNumbers, &p.Notes, &p.RemovedDate})
            *t = Value();
        p.Active = TriState();
        p.Moved = TriState();
        for (bool* b : {&p.RegularPublisher, &p.ClmStudent, &p.Removed, &p.Elderly, &p.Child, &p.Blind,
                        &p.Deaf, &p.Incarcerated})
            *b = Flag();
        return p;
    }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    std::mt19937 random_;
};

TEST(PeopleCsvRoundTripTest, WrittenPeopleReadBackUnchangedAndWriteTheSameBytes) {
    Generator generate(20261219);
    for (int file = 0; file < 40; ++file) {
        std::vector<CsvPerson> people;
        for (int i = 0; i < 25; ++i) people.push_back(generate.Person());
        const std::string written = PI::WritePeopleCsv(people);
        const std::vector<CsvPerson> read = PI::ParsePeopleCsv(written);
        ASSERT_EQ(read.size(), people.size()) << written;
        for (std::size_t i = 0; i < people.size(); ++i) ASSERT_EQ(read[i], people[i]) << "file " << file;
        ASSERT_EQ(PI::WritePeopleCsv(read), written);
    }
}

// Each value written by the writer into the notes of a people file, and what the reader stores of it.
std::vector<Text> NotesReadBack(const std::vector<std::string>& values) {
    std::string file = "DisplayName,Notes\n";
    for (const std::string& value : values) file += "x," + CsvUtil::Field(value) + "\n";
    std::vector<Text> notes;
    for (const CsvPerson& p : PI::ParsePeopleCsv(file)) notes.push_back(p.Notes);
    return notes;
}

// What the reader stores of the value written plain: trimmed, absent when blank.
Text ReadPlain(const std::string& value) { return CsvUtil::NullIf(Trim(value)); }

// A guarded value reads back as the same value written plain, white space at its ends and a user's own
// apostrophe included.
TEST(PeopleCsvRoundTripTest, AWrittenValueReadsAsTheValueWrittenPlain) {
    const std::vector<std::string> values = {
        "\t=1",          "a\n\t",     " '=1",        "\r\n=x ", "\u00A0-5\u00A0",
        "a;\t",          "a;\t=1",    " ",           "\t",      "'",
        " ' ",           "a\n'",      "x\r",         "=1\n",    " @a ",
        "Tel;'+49 30 1", "a\t\t-1\t", "\n\n'\t=1\n", "''",      " -",
        "a\r\n'@"};
    const std::vector<Text> read = NotesReadBack(values);
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(read[i], ReadPlain(values[i])) << testing::PrintToString(values[i]);
}

TEST(PeopleCsvRoundTripTest, AHundredThousandRandomValuesReadAsWrittenPlain) {
    std::mt19937 random(20261228);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::string> values(100000);
    for (std::string& value : values)
        for (std::size_t n = pick(9); n > 0; --n) value += kPieces[pick(kPieces.size())];
    const std::vector<Text> read = NotesReadBack(values);
    ASSERT_EQ(read.size(), values.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (read[i] != ReadPlain(values[i]) && ++changed <= 5)
            ADD_FAILURE() << testing::PrintToString(values[i]) << " read as "
                          << testing::PrintToString(read[i]);
    EXPECT_EQ(changed, 0u);
}

}  // namespace
}  // namespace tavrel::core::interchange
