/*
 * Checks how a people sheet becomes stored people: ReadFile turns CSV bytes into lines or throws a
 * FormatError, MakePlan matches those lines against stored people and groups, and Apply does both
 * against a repository and saves the steps in file order. Most tests go through PlanFor and look
 * at the plan without saving anything. A fixed clock and an older creation instant make it visible
 * which timestamps an import sets and which it keeps. Further tests pin the wording of the Result
 * and Partial summaries, the stop behaviour, and the collator that ignores case in names.
 */
#include "core/interchange/people_import.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "support/stopping_clock.h"

namespace tavrel::core::interchange {
namespace {

using entities::Person;
using entities::PersonStatus;
using entities::ServiceGroup;

// Because this clock stands still, a test can compare CreatedAt and UpdatedAt with kClock.UtcNow()
// for exact equality.
const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));
// Lies years before kClock, so a CreatedAt that an import kept cannot be mistaken for one it has
// just set.
const Instant kEarlier(Date(2020, 1, 1), TimeOfDay(8, 0));

// Leaves FullName unset when full is null, and the matching tests depend on that: such a person
// can be found by display name alone. Each call draws a fresh Id and UpdatedBy, so equal Ids in a
// test mean the same person and an equal UpdatedBy means that the import left it alone.
Person Stored(const char* display, const char* full = nullptr, PersonStatus status = PersonStatus::Active) {
    Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = display;
    if (full) p.FullName = full;
    p.Status = status;
    p.CreatedAt = p.UpdatedAt = kEarlier;
    p.UpdatedBy = Guid::NewGuid();
    return p;
}

ServiceGroup StoredGroup(const char* name) {
    ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = name;
    return g;
}

// Runs the first two stages, reading and planning, without a repository. With the defaults nothing
// is stored, so the first line of each name creates a person. The tests read the plan after the
// file and the braced lists passed here are gone, so a plan must not point into them.
PeopleImport::Plan PlanFor(const std::string& text, const std::vector<Person>& people = {},
                           const std::vector<ServiceGroup>& groups = {}) {
    return PeopleImport::MakePlan(PeopleImport::ReadFile(text), people, groups, kClock);
}

TEST(PeopleImportTest, CreatesNewPeopleAndTheirGroup) {
    auto plan = PlanFor("Name,Phone,Group\nAnna,123,North\n");
    ASSERT_EQ(plan.Steps.size(), 1u);
    const PeopleImportStep& step = plan.Steps[0];
    EXPECT_TRUE(step.IsNew);
    EXPECT_EQ(step.Line, 2u);
    const Person p = plan.PersonAt(0);
    EXPECT_FALSE(p.Id.IsEmpty());
    EXPECT_EQ(p.DisplayName, Text("Anna"));
    // Without a full name column the display name serves as the full name too.
    EXPECT_EQ(p.FullName, Text("Anna"));
    EXPECT_EQ(p.PhoneNumber, Text("123"));
    EXPECT_EQ(p.Status, PersonStatus::Active);
    EXPECT_EQ(p.CreatedAt, kClock.UtcNow());
    EXPECT_EQ(p.UpdatedAt, kClock.UtcNow());
    EXPECT_TRUE(p.UpdatedBy.IsEmpty());
    // The step that first needs a group carries it, and the person already refers to the Id the
    // new group will be saved under.
    const auto group = plan.NewGroupAt(0);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->Name, Text("North"));
    EXPECT_EQ(p.ServiceGroupId, std::optional<Guid>(group->Id));
    // The four numbers are people created, people updated, groups created and lines skipped.
    EXPECT_EQ(plan.Counts(), (PeopleImport::Result{1, 0, 1, 0}));
}

TEST(PeopleImportTest, TheSameNameTwiceCreatesOnceThenUpdates) {
    auto plan = PlanFor("Name,Phone,Mobile\nAnna,111,\nANNA,,222\n");
    ASSERT_EQ(plan.Steps.size(), 2u);
    EXPECT_EQ(plan.PersonAt(1).Id, plan.PersonAt(0).Id);
    EXPECT_FALSE(plan.Steps[1].IsNew);
    EXPECT_EQ(plan.PersonAt(1).DisplayName, Text("ANNA"));
    EXPECT_EQ(plan.PersonAt(1).PhoneNumber, Text("111"));
    EXPECT_EQ(plan.PersonAt(1).MobilePhone, Text("222"));
    EXPECT_EQ(plan.Counts(), (PeopleImport::Result{1, 0, 0, 0, {{2, 3}}, {}}));  // one person, made
}

// Names whose keys are too long to be held whole match as short ones do: by the whole name, ignoring case,
// whether the difference is at their start or at their very end.
TEST(PeopleImportTest, LongNamesMatchByTheWholeName) {
    const std::string common(5000, 'x');
    // The stored name is 5002 characters long, with the letters that matter at its two ends. The
    // cases change the case at both ends, change the last letter, drop it, and add one more, so a
    // comparison that stops early gives a wrong match in one of them.
    const Person stored = Stored(("A" + common + "a").c_str());
    struct Case {
        std::string name;
        bool matches;
    } cases[] = {
        {"a" + common + "A", true},
        {"A" + common + "b", false},
        {"A" + common, false},
        {"A" + common + "aa", false},
    };
    for (const Case& c : cases) {
        // Traces the length, since printing the name would put some 5000 characters into each
        // failure message.
        SCOPED_TRACE(c.name.size());
        // The name stands in the file twice so that the second line has to find the first line's
        // person even where that person was created by this plan and is not among the stored ones.
        auto plan = PlanFor("Name\n" + c.name + "\n" + c.name + "\n", {stored});
        ASSERT_EQ(plan.Steps.size(), 2u);
        EXPECT_EQ(plan.PersonAt(0).Id == stored.Id, c.matches);
        EXPECT_EQ(plan.PersonAt(1).Id, plan.PersonAt(0).Id)
            << "the second line names the first line's person";
        EXPECT_EQ(plan.Counts().Created, c.matches ? 0 : 1);
    }
}

TEST(PeopleImportTest, MatchesAStoredPersonIgnoringCaseAndKeepsWhatTheLineLacks) {
    Person anna = Stored("Anna Meier", "Anna Maria Meier");
    anna.PhoneNumber = "030 1";
    anna.Address = "Weg 1";
    anna.ServiceGroupId = Guid::NewGuid();
    // The phone cell holds a single space, which counts as blank: the stored 030 1 stays, while
    // the mobile number, absent before, is filled in.
    auto plan = PlanFor("Name,Phone,Mobile\nanna MEIER, ,0171\n", {anna});
    ASSERT_EQ(plan.Steps.size(), 1u);
    const Person& p = plan.PersonAt(0);
    EXPECT_FALSE(plan.Steps[0].IsNew);
    EXPECT_EQ(p.Id, anna.Id);
    EXPECT_EQ(p.DisplayName, Text("anna MEIER"));
    EXPECT_EQ(p.FullName, Text("anna MEIER"));  // the line's full name is its display name
    EXPECT_EQ(p.PhoneNumber, Text("030 1"));
    EXPECT_EQ(p.MobilePhone, Text("0171"));
    EXPECT_EQ(p.Address, Text("Weg 1"));
    EXPECT_EQ(p.ServiceGroupId, anna.ServiceGroupId);
    EXPECT_EQ(p.CreatedAt, kEarlier);
    // An import refreshes UpdatedAt but leaves UpdatedBy as it was stored; a newly created person
    // has it empty.
    EXPECT_EQ(p.UpdatedBy, anna.UpdatedBy);
    EXPECT_EQ(p.UpdatedAt, kClock.UtcNow());
}

TEST(PeopleImportTest, AnEarlierFullNameMatchWinsOverALaterDisplayNameMatch) {
    Person a = Stored("Ann", "Anna Meier");
    Person b = Stored("Anna Meier");
    // The line fits a by full name and b by display name. The order of the stored list decides,
    // not the kind of match, so a wins because it comes first.
    auto plan = PlanFor("Name,Full Name\nAnna Meier,Anna Meier\n", {a, b});
    ASSERT_EQ(plan.Steps.size(), 1u);
    EXPECT_EQ(plan.PersonAt(0).Id, a.Id);
}

TEST(PeopleImportTest, APersonRenamedByAnEarlierLineIsMatchedByTheNewNameOnly) {
    Person a = Stored("Ann", "Anna Meier");
    Person b = Stored("ann");
    auto plan = PlanFor("Name,Full Name\nAnni,Anna Meier\nANN,\nanni,\n", {a, b});
    ASSERT_EQ(plan.Steps.size(), 3u);
    EXPECT_EQ(plan.PersonAt(0).Id, a.Id);
    EXPECT_EQ(plan.PersonAt(1).Id, b.Id);  // the first "Ann" is now "Anni"
    EXPECT_EQ(plan.PersonAt(2).Id, a.Id);
    EXPECT_EQ(plan.Counts(), (PeopleImport::Result{0, 2, 0, 0, {{2, 4}}, {}}));  // two people, changed
}

TEST(PeopleImportTest, PeopleWithoutNamesMatchNothingAndAccentsStillCount) {
    // Has neither a display name nor a full name; an unset name must not be treated as an empty
    // one that could match.
    Person nameless;
    nameless.Id = Guid::NewGuid();
    auto plan = PlanFor("Name\nJosé\n", {nameless, Stored("Jose")});
    ASSERT_EQ(plan.Steps.size(), 1u);
    EXPECT_TRUE(plan.Steps[0].IsNew);
}

TEST(PeopleImportTest, GroupsAreCreatedOnceWhateverTheCase) {
    ServiceGroup north = StoredGroup("North");
    ServiceGroup northAgain = StoredGroup("NORTH");
    // Two stored groups differ by case alone, and the first of them takes both A and B; the blanks
    // around NORTH are trimmed before the lookup. C creates South, D reuses it through SOUTH, and
    // E has a blank cell and so gets no group.
    auto plan = PlanFor("Name,Group\nA,north\nB, NORTH \nC,South\nD,SOUTH\nE,\n", {}, {north, northAgain});
    ASSERT_EQ(plan.Steps.size(), 5u);
    EXPECT_EQ(plan.PersonAt(0).ServiceGroupId, std::optional<Guid>(north.Id));
    EXPECT_EQ(plan.PersonAt(1).ServiceGroupId, std::optional<Guid>(north.Id));
    EXPECT_FALSE(plan.NewGroupAt(0) || plan.NewGroupAt(1));
    ASSERT_TRUE(plan.NewGroupAt(2).has_value());
    EXPECT_EQ(plan.NewGroupAt(2)->Name, Text("South"));
    EXPECT_EQ(plan.NewGroupAt(2)->CreatedAt, kClock.UtcNow());
    // The new group belongs to the step that made it. If D's step carried it as well, South would
    // be saved twice.
    EXPECT_FALSE(plan.NewGroupAt(3).has_value());
    EXPECT_EQ(plan.PersonAt(3).ServiceGroupId, std::optional<Guid>(plan.NewGroupAt(2)->Id));
    EXPECT_EQ(plan.PersonAt(4).ServiceGroupId, std::nullopt);
    EXPECT_EQ(plan.Counts().GroupsCreated, 1);
}

// One row of the status rules: the stored status, the text of the two cells, and the status
// expected afterwards. An empty string stands for a blank cell, which says nothing about the
// status.
struct StatusCase {
    const char* name;
    PersonStatus stored;
    const char* active;
    const char* moved;
    PersonStatus expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class StatusRuleTest : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusRuleTest, FirstRuleThatAppliesDecides) {
    const StatusCase& c = GetParam();
    // Both cells are put into the same line, so each case also tests which of the two has
    // precedence.
    auto plan = PlanFor(std::string("Name,Active,Moved\nAnna,") + c.active + "," + c.moved + "\n",
                        {Stored("Anna", nullptr, c.stored)});
    ASSERT_EQ(plan.Steps.size(), 1u);
    EXPECT_EQ(plan.PersonAt(0).Status, c.expected);
}

// The order the cases pin down: a true Moved wins over everything; otherwise a false Active makes
// the person Idle, even one who had moved; otherwise a true Active wakes an Idle person but leaves
// a Moved one as it is; otherwise the stored status stays. A false Moved does not undo a move:
// with Active blank, a stored Moved remains Moved.
INSTANTIATE_TEST_SUITE_P(
    Rules, StatusRuleTest,
    testing::Values(
        StatusCase{"MovedBeatsActive", PersonStatus::Active, "true", "true", PersonStatus::Moved},
        StatusCase{"ActiveKeepsMoved", PersonStatus::Moved, "true", "", PersonStatus::Moved},
        StatusCase{"InactiveMakesMovedIdle", PersonStatus::Moved, "false", "", PersonStatus::Idle},
        StatusCase{"InactiveMakesActiveIdle", PersonStatus::Active, "no", "false", PersonStatus::Idle},
        StatusCase{"ActiveWakesIdle", PersonStatus::Idle, "yes", "", PersonStatus::Active},
        StatusCase{"NothingKeepsIdle", PersonStatus::Idle, "", "", PersonStatus::Idle},
        StatusCase{"NotMovedKeepsMoved", PersonStatus::Moved, "", "false", PersonStatus::Moved}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop ends the plan at the next line: the line being planned reads the clock at most three times (the new
// person, its new group, its update), and no line after it does. A token stopped before the plan ends it
// before the stored people are indexed.
TEST(PeopleImportTest, AStopEndsThePlanAtTheNextLine) {
    std::string text = "Name,Group\n";
    for (int i = 0; i < 60; ++i) text += fmt::format("P{},G{}\n", i, i % 7);
    std::vector<Person> stored;
    // Stores the even-numbered people, so updates and creations alternate through the file and
    // lines differ in how often they read the clock.
    for (int i = 0; i < 60; i += 2) stored.push_back(Stored(fmt::format("P{}", i).c_str()));
    const PeopleFile file = PeopleImport::ReadFile(text);
    const CultureCollator names(CultureCollator::Strength::IgnoreCase);
    // Three neighbouring values at the start and three further in let the stop fall on different
    // readings within a line.
    for (int stopAt : {1, 2, 3, 40, 41, 42}) {
        SCOPED_TRACE(stopAt);
        std::stop_source stop;
        tavrel::test::StoppingClock clock(kClock.UtcNow());
        clock.StopAt(stopAt, stop);
        EXPECT_THROW(PeopleImport::MakePlan(file, stored, {}, clock, names, stop.get_token()),
                     OperationCanceledError);
        // If the stop falls on the first of a line's three readings, two more may follow before
        // the next line notices it. With stopAt 40 that allows at most 42 readings.
        EXPECT_LE(clock.Readings(), stopAt + 2);
    }
    std::stop_source stopped;
    stopped.request_stop();
    // An empty file has no lines, so a check made just once per line would not notice the stop
    // here; the throw has to come from a check ahead of them.
    EXPECT_THROW(
        PeopleImport::MakePlan(PeopleImport::ReadFile(""), stored, {}, kClock, names, stopped.get_token()),
        OperationCanceledError);
}

TEST(PeopleImportTest, EmptyAndHeaderOnlyFilesPlanNothing) {
    // A file of no bytes is accepted as having nothing to import, whereas one with a header
    // lacking a name column is an error. The third text starts with a UTF-8 byte order mark, which
    // must not become part of the first column's name.
    for (const char* text : {"", "Name,Phone\n", "\xEF\xBB\xBFName\n"}) {
        auto plan = PlanFor(text, {Stored("Anna")});
        EXPECT_TRUE(plan.Steps.empty()) << text;
        EXPECT_EQ(plan.Counts(), (PeopleImport::Result{0, 0, 0, 0}));
    }
}

TEST(PeopleImportTest, LinesWithoutANameAreCountedAsSkipped) {
    auto plan = PlanFor("Name,Phone\nAnna,1\n,2\n  ,3\n\nBob,4\n,,,\n");
    EXPECT_EQ(plan.SkippedLines, (std::vector<std::size_t>{3, 4, 7}));
    ASSERT_EQ(plan.Steps.size(), 2u);
    EXPECT_EQ(plan.Steps[1].Line, 6u);
    EXPECT_EQ(plan.Counts(), (PeopleImport::Result{2, 0, 0, 3}));
}

TEST(PeopleImportTest, AWrittenFileImportsItsValuesUnguarded) {
    CsvPerson p;
    // The values begin with -, +, = and @, characters a spreadsheet may take for the start of a
    // formula. Whatever guard the writer puts before them must be gone after reading, or a round
    // trip would alter names and numbers.
    p.DisplayName = "-Anna-";
    p.FullName = "Anna Meier";
    p.Phone = "+49 30 1234";
    p.Mobile = "=0171";
    p.Group = "@North";
    auto plan = PlanFor(PeopleInterchange::WritePeopleCsv({p}));
    ASSERT_EQ(plan.Steps.size(), 1u);
    EXPECT_EQ(plan.PersonAt(0).DisplayName, Text("-Anna-"));
    EXPECT_EQ(plan.PersonAt(0).PhoneNumber, Text("+49 30 1234"));
    EXPECT_EQ(plan.PersonAt(0).MobilePhone, Text("=0171"));
    EXPECT_EQ(plan.NewGroupAt(0)->Name, Text("@North"));
}

// Bytes that ReadFile must refuse, with the beginning of the message expected.
struct UnreadableCase {
    const char* name;
    std::string bytes;
    std::string message;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

// Builds oversized input by appending piece to text the given number of times. The heading Name
// followed by 1000 pieces of ",a" has 1001 columns, one more than allowed.
std::string Repeated(std::string text, std::string_view piece, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

class UnreadableFileTest : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFileTest, FailsNamingTheLine) {
    try {
        PeopleImport::ReadFile(GetParam().bytes);
        // Reached when ReadFile returns normally; without it a file wrongly accepted would pass
        // the test.
        FAIL() << "no error";
    } catch (const FormatError& e) {
        // Compares the start of the message up to the expected length, so a case need not repeat
        // the advice that may follow. The full text is printed on a mismatch.
        EXPECT_EQ(std::string(e.what()).substr(0, GetParam().message.size()), GetParam().message) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, UnreadableFileTest,
    testing::Values(
        UnreadableCase{"UnclosedQuote", "Name,Notes\nAnna,ok\nBob,\"says hi\nCarl,x\n",
                       "Line 3: a quotation mark"},
        UnreadableCase{"NotUtf8", "Name\nAnna\nM\xfcller\n", "Line 3: the file is not UTF-8"},
        UnreadableCase{"NoNameColumn", "Phone,Email\n1,a@b\n", "Line 1: the header has no name column"},
        UnreadableCase{"BlankHeader", "\nAnna\n", "Line 1: the header has no name column"},
        UnreadableCase{"TooLarge", "Name\n" + std::string(PeopleImport::kMaxFileBytes, 'a'),
                       "The file is too large"},
        UnreadableCase{"MoreLinesThanAnyList", Repeated("Name\n", "a\n", PeopleImport::kMaxLines + 1),
                       "Line 50002: the file has more than 50000 lines after its header"},
        UnreadableCase{"MoreColumnsThanAnyList", Repeated("Name", ",a", PeopleImport::kMaxColumns),
                       "Line 1: the header has 1001 columns, more than the 1000"},
        UnreadableCase{"LongerHeaderThanAnyList",
                       "Name," + std::string(PeopleImport::kMaxColumns * 256, 'a') + "\nAnna,1\n",
                       "Line 1: the header is more than 256000 bytes long"},
        UnreadableCase{"ALineOfMoreCells",
                       Repeated("Name,Phone\nAnna,1\nBob", ",1", PeopleImport::kMaxColumns),
                       "Line 3: the line has more than 1000 cells"},
        UnreadableCase{"ALineOfQuotedEmptyCells", Repeated("Name,Phone\nAnna,1\n", "\"\",", 200000),
                       "Line 3: the line has more than 1000 cells"},
        UnreadableCase{"ARecordOfCellsOverManyLinesNamesItsFirst",
                       Repeated("Name,Notes\nAnna,1\n", "\"a\nb\",", 1000) + "\n",
                       "Line 3: the line has more than 1000 cells"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the oversized cases: exactly 1000 columns and 50000 lines after the header
// must still be read, so the limits are inclusive.
TEST(PeopleImportTest, AFileOfAsManyLinesAndColumnsAsTheImportTakesReads) {
    std::string file = "Name";
    // Numbers the headings because a repeated one is listed once among the unread columns;
    // identical headings would not add up to 999.
    for (std::size_t i = 1; i < PeopleImport::kMaxColumns; ++i) file += ",c" + std::to_string(i);
    file += '\n';
    for (std::size_t i = 0; i < PeopleImport::kMaxLines; ++i) file += "p" + std::to_string(i % 7) + "\n";
    const PeopleFile read = PeopleImport::ReadFile(file);
    EXPECT_EQ(read.Lines.size(), PeopleImport::kMaxLines);
    EXPECT_EQ(read.UnreadColumns.size(), PeopleImport::kMaxColumns - 1);
}

// A people file keeps where each line's record stands in the bytes and splits it again when the line is read:
// each line must read as the record grammar's own strings read it, whatever its line ends and quoting.
TEST(PeopleImportTest, AFileReadsEveryCellAsTheRecordGrammarDoes) {
    // Mixes all three line ends, CRLF, CR and LF, and quotes at the start, in the middle and at
    // the end of cells. A quote opens a quoted cell just at the cell's start: ab"c keeps its
    // quote, while "x"y reads as xy. Inside a quoted cell a doubled quote stands for one, so """"
    // is a single quote.
    const std::string text =
        "\xEF\xBB\xBFName,Last Name,First Name,Phone,Address,Notes,Group,Active\r\n"
        "Anna,Berg,Anna,123,\"Weg 5, Berlin\",plain,North,yes\r"
        "\"O\"\"Brien\",\"O'\"\"Brien\",Seán,\"\",\"a \"\"quoted\"\" word\",\"ends \"\"\"\"\",South,no\n"
        "ab\"c,d\"e,\"x\"y,\"\"\"\",'=1+2,\"line\none\",  spaced  ,,\n"
        "\"\",Kovács,,\"+49 30\"\" 1\",\"\"\"lead\",'@home,\"\"\"\"\"\",\"\"\n"
        "Monitor 24\",Berg,Anna,030 1,c/o \"Haus am See\",Johann \"Hans\",x\"\"y,  \"yes\"\n"
        "short,only\n";
    const std::vector<CsvPerson> expected = PeopleInterchange::ParsePeopleCsv(text);
    const PeopleFile file = PeopleImport::ReadFile(text);
    ASSERT_EQ(file.Lines.size(), expected.size());
    // Compares the two readers with each other; the literal values below catch a mistake that both
    // would share.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(file.Lines[i].Person, expected[i]) << i;
    EXPECT_EQ(file.Lines[1].Person.DisplayName, "O\"Brien");
    EXPECT_EQ(file.Lines[1].Person.Notes, Text("ends \"\""));
    EXPECT_EQ(file.Lines[2].Person.DisplayName, "ab\"c");
    EXPECT_EQ(file.Lines[2].Person.LastName, Text("d\"e"));
    EXPECT_EQ(file.Lines[2].Person.FirstName, Text("xy"));
    EXPECT_EQ(file.Lines[2].Person.Phone, Text("\""));
    EXPECT_EQ(file.Lines[2].Person.Address, Text("=1+2"));
    EXPECT_EQ(file.Lines[3].Person.Phone, Text("+49 30\" 1"));
    EXPECT_EQ(file.Lines[4].Person.DisplayName, "Monitor 24\"");
    EXPECT_EQ(file.Lines[4].Person.Address, Text("c/o \"Haus am See\""));
    EXPECT_EQ(file.Lines[4].Person.Notes, Text("Johann \"Hans\""));
    EXPECT_EQ(file.Lines[4].Person.Group, Text("x\"\"y"));
    EXPECT_EQ(file.Lines[4].Person.Active, true);
    EXPECT_EQ(file.Lines[5].Person.LastName, Text("only"));
    EXPECT_EQ(file.Lines[5].Line, 8u);
}

// Records the repository calls of an import.
struct FakeRepository {
    // The one object serves as both stores.
    FakeRepository& People() { return *this; }
    // Returning the same object puts group and person saves into one calls list, so a test can
    // check their order relative to each other.
    FakeRepository& GroupsAndLinks() { return *this; }
    std::vector<Person> people;
    std::vector<ServiceGroup> groups;
    std::vector<std::string> calls;
    int failOnSave = -1;  // the index of the save that fails, or -1

    std::vector<Person> GetAllPeople(std::stop_token) {
        calls.push_back("GetAllPeople");
        return people;
    }
    std::vector<ServiceGroup> GetAllServiceGroups(std::stop_token) {
        calls.push_back("GetAllServiceGroups");
        return groups;
    }
    // Dereferences the name, so a group saved through this fake must have one; the same holds for
    // a person's display name below.
    void SaveServiceGroup(const ServiceGroup& g, std::stop_token) { Save("SaveServiceGroup " + *g.Name); }
    void SavePerson(const Person& p, std::stop_token) { Save("SavePerson " + *p.DisplayName); }
    void Save(std::string call) {
        // Counts down with each save, groups included. Starting from 1, the first save sees 1 and
        // passes, the second sees 0 and throws. Starting from -1 the counter moves away from 0, so
        // no save fails. The throw comes before the push, which keeps a refused save out of calls.
        if (failOnSave-- == 0) throw DatabaseError("disk full", 13);
        calls.push_back(std::move(call));
    }
};

TEST(PeopleImportApplyTest, SavesEachNewGroupBeforeItsPersonInFileOrder) {
    FakeRepository repo;
    repo.people = {Stored("Bob")};
    // Anna's line creates North, so the group is saved first and her reference to it has something
    // to point to. Bob's line finds the same group despite the case and saves no second one.
    auto result = PeopleImport::Apply(repo, "Name,Group\nAnna,North\nBob,north\nCarl,\n", kClock);
    EXPECT_EQ(repo.calls,
              (std::vector<std::string>{"GetAllPeople", "GetAllServiceGroups", "SaveServiceGroup North",
                                        "SavePerson Anna", "SavePerson Bob", "SavePerson Carl"}));
    EXPECT_EQ(result, (PeopleImport::Result{2, 1, 1, 0}));
}

TEST(PeopleImportApplyTest, AnUnreadableFileTouchesNoRepository) {
    FakeRepository repo;
    // The header has no name column, so reading fails before the stored people are even fetched.
    EXPECT_THROW(PeopleImport::Apply(repo, "Phone\n123\n", kClock), FormatError);
    EXPECT_TRUE(repo.calls.empty());
}

TEST(PeopleImportApplyTest, AFailedSaveEndsTheRunAndKeepsEarlierSaves) {
    FakeRepository repo;
    repo.failOnSave = 1;
    PeopleImport::Partial partial;
    EXPECT_THROW(PeopleImport::Apply(repo, "Name\nAnna\nBob\nCarl\n", kClock, &partial), DatabaseError);
    EXPECT_EQ(repo.calls.back(), "SavePerson Anna");
    // In order: people kept, the refused line, the first line not kept, and whether saving had
    // begun. Carl is not tried after the failure.
    EXPECT_EQ(partial, (PeopleImport::Partial{1, 3, 3, true}));
    EXPECT_EQ(partial.ToString(), "Line 3 was refused. People saved from the lines before it: 1.");
}

// What a cut-short import says follows what is stored: the people kept, from the first line on, may stop
// short of the refused line when the lines before it could not be saved again.
TEST(PeopleImportPartialTest, SaysWhatIsStoredAndWhereItEnds) {
    struct Case {
        PeopleImport::Partial partial;
        const char* text;
    } cases[] = {
        {{7422, 7424, 7424, true}, "Line 7424 was refused. People saved from the lines before it: 7422."},
        {{0, 7424, 2, true}, "Line 7424 was refused. No person was saved."},
        {{7000, 7424, 7002, true},
         "Line 7424 was refused. People saved from the lines before line 7002: 7000."},
        {{4000, 0, 4003, true}, "People saved from the lines before line 4003: 4000."},  // a commit failed
        {{0, 0, 2, true}, "No person was saved."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.partial.ToString(), c.text);
}

// The plan of a cut-short import names the people kept, the refused line and the first line not kept.
TEST(PeopleImportPartialTest, AReachedPlanNamesTheLinesOfItsSteps) {
    auto plan = PlanFor("Name\nAnna\n\nBob\nCarl\nDora\n");  // lines 2, 4, 5, 6
    EXPECT_EQ(plan.Reached(1, 3), (PeopleImport::Partial{1, 6, 4, true}));
    EXPECT_EQ(plan.Reached(0, 0), (PeopleImport::Partial{0, 2, 2, true}));
    EXPECT_EQ(plan.Reached(2, std::nullopt), (PeopleImport::Partial{2, 0, 5, true}));
    // With all four kept there is no first line left over, so that field is 0 as well.
    EXPECT_EQ(plan.Reached(4, std::nullopt), (PeopleImport::Partial{4, 0, 0, true}));
}

// A token stopped before the import ends it before any repository call, and it tells that nothing was saved.
TEST(PeopleImportApplyTest, AStoppedRunTouchesNoRepository) {
    FakeRepository repo;
    std::stop_source stop;
    stop.request_stop();
    // Filled with stale values on purpose: Apply must reset the caller's object even when it stops
    // at once, or an earlier run's figures would be reported for this one.
    PeopleImport::Partial partial{3, 4, 5, true};
    EXPECT_THROW(PeopleImport::Apply(repo, "Name\nAnna\n", kClock, &partial, stop.get_token()),
                 OperationCanceledError);
    EXPECT_TRUE(repo.calls.empty());
    EXPECT_EQ(partial, PeopleImport::Partial{});  // nothing saved, no save begun
}

TEST(PeopleImportResultTest, MentionsGroupsAndSkippedLinesOnlyWhenThereAreAny) {
    std::string plain = PeopleImport::Result{3, 2, 0, 0}.ToString();
    EXPECT_NE(plain.find('3'), std::string::npos);
    EXPECT_NE(plain.find('2'), std::string::npos);
    EXPECT_EQ(plain.find("Group"), std::string::npos);
    EXPECT_EQ(plain.find("skipped"), std::string::npos);
    std::string full = PeopleImport::Result{3, 2, 4, 5}.ToString();
    EXPECT_NE(full.find("Groups created: 4"), std::string::npos);
    EXPECT_NE(full.find("skipped for want of a name: 5"), std::string::npos);
}

// The columns that an import does not apply are named, once each and in file order, so that nobody takes
// the e-mail addresses or privileges of a sheet for imported.
TEST(PeopleImportTest, TheSummaryNamesTheColumnsThatWereNotRead) {
    struct Case {
        std::string header;
        std::vector<std::string> unread;
        std::string sentence;  // what the summary ends with after its counts; "" for nothing
    };
    const std::string rest = ": an import takes only the names, address, phone numbers, group and status.";
    const std::vector<Case> cases = {
        {"Name,Full Name,LastName,FirstName,Address,Phone,Mobile,Group,Active,Moved", {}, ""},
        {"DisplayName,Email", {"Email"}, " The column \u201CEmail\u201D was not read" + rest},
        {"DisplayName,Privilege,E-Mail,,Gender,phone,EMAIL,privilege,Bemerkung",
         {"Privilege", "E-Mail", "Gender", "EMAIL", "Bemerkung"},
         " The columns \u201CPrivilege\u201D, \u201CE-Mail\u201D, \u201CGender\u201D, \u201CEMAIL\u201D and "
         "\u201CBemerkung\u201D were not read" +
             rest},
        {"Name,a,b,c,d,e,f",
         {"a", "b", "c", "d", "e", "f"},
         " The columns \u201Ca\u201D, \u201Cb\u201D, \u201Cc\u201D, \u201Cd\u201D, \u201Ce\u201D and "
         "\u201Cf\u201D "
         "were not read" +
             rest},
        {"Name,a,b,c,d,e,f,g",
         {"a", "b", "c", "d", "e", "f", "g"},
         " The columns \u201Ca\u201D, \u201Cb\u201D, \u201Cc\u201D, \u201Cd\u201D, \u201Ce\u201D and 2 more "
         "were "
         "not read" +
             rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const auto plan = PlanFor(c.header + "\nAnna\n");
        const auto result = plan.Counts();
        EXPECT_EQ(result.UnreadColumns, c.unread);
        EXPECT_EQ(result.ToString(), "People imported: 1 new, 0 updated." + c.sentence);
    }
}

// A line with more cells than the header is read up to the header's last column, and the summary names it;
// a blank cell past the header (a trailing separator) is none.
TEST(PeopleImportTest, TheSummaryNamesTheLinesWiderThanTheHeader) {
    struct Case {
        std::string file;
        std::vector<std::size_t> wider;
        std::string sentence;  // what the summary ends with after its counts
    };
    const std::string rest = " more cells than the header; the cells past its last column were not read.";
    const std::vector<Case> cases = {
        {"Last Name,First Name,Phone\nMeier,Anna,0171 2,extra\nBerg,Eva,030 1\n",
         {2},
         " Line 2 holds" + rest},
        {"Last Name,First Name,Phone\nMeier,Anna,0171 2,,\nBerg,Eva,030 1, \n", {}, ""},
        // A bare line break inside a cell of a writer told not to quote: the line after it is told.
        {"Name\tAdresse\tTelefon\nKarl\tHof 2\t030 2\nAnna\tHauptstr. 1\n10115 Berlin\t Weg 5\t030 1\tx\n"
         "Eva\tWeg 1\t030 3\tja\n",
         {4, 5},
         " Lines 4 and 5 hold" + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = PlanFor(c.file).Counts();
        EXPECT_EQ(result.WiderLines, c.wider);
        const std::string text = result.ToString();
        // The counts form the first sentence, so everything after the first full stop is the part
        // under test.
        EXPECT_EQ(text.substr(text.find('.') + 1), c.sentence);
    }
}

// A later line of a name is applied to the person an earlier line created or matched, and a name that fits
// several people is applied to the first: the summary names those lines.
TEST(PeopleImportTest, NamesTheLinesAppliedToOnePersonAndTheLinesThatFitSeveral) {
    // Gives each kind of namesake once: a full name equal to another person's display name, and
    // two display names that differ by case.
    const std::vector<Person> stored = {Stored("Ann", "Anna Meier"), Stored("Anna Meier"), Stored("Eva"),
                                        Stored("eva")};
    struct Case {
        const char* file;
        std::vector<std::vector<std::size_t>> shared;
        std::vector<std::size_t> ambiguous;
    } cases[] = {
        {"Name\nBen\nCarl\n", {}, {}},
        {"Name\nBen\nCarl\nBEN\nben\nCarl\nDora\n", {{2, 4, 5}, {3, 6}}, {}},
        {"Name\nAnn\nNew\nann\n", {{2, 4}}, {}},               // a stored person, twice
        {"Name,Full Name\nAnna Meier,Anna Meier\n", {}, {2}},  // one by full name, one by display name
        {"Name\nEVA\nEva\n", {{2, 3}}, {2, 3}},                // two stored namesakes
        // Line 3's name is the full name of the person line 2 renamed and another's display name.
        {"Name,Full Name\nAnni,Anna Meier\nANNA MEIER,\n", {{2, 3}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PeopleImport::Result r = PlanFor(c.file, stored).Counts();
        EXPECT_EQ(r.SharedLines, c.shared);
        EXPECT_EQ(r.AmbiguousLines, c.ambiguous);
    }
}

TEST(PeopleImportResultTest, NamesSharedAndAmbiguousLinesBriefly) {
    // Builds a result with fixed counts, checks that the summary opens with them, and returns the
    // rest, so each expectation below states just the sentences about lines.
    auto text = [](std::vector<std::vector<std::size_t>> shared, std::vector<std::size_t> ambiguous) {
        PeopleImport::Result r{0, 2, 0, 0, std::move(shared), std::move(ambiguous)};
        const std::string lead = "People imported: 0 new, 2 updated.";
        const std::string all = r.ToString();
        EXPECT_EQ(all.rfind(lead, 0), 0u) << all;
        return all.substr(lead.size());
    };
    EXPECT_EQ(text({{12, 13}}, {}),
              " Lines 12 and 13 name the same person; both were applied to one person.");
    EXPECT_EQ(text({{2, 5, 9}}, {}),
              " Lines 2, 5 and 9 name the same person; all 3 were applied to one person.");
    // Seven lines are shortened to the first four and a count of the other three, but the total
    // still says 7.
    EXPECT_EQ(text({{2, 3, 4, 5, 6, 7, 8}}, {}),
              " Lines 2, 3, 4, 5 and 3 more name the same person; all 7 were applied to one person.");
    // Five people share lines: three get a sentence each and the remaining two are summed up in
    // one.
    EXPECT_EQ(
        text({{2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}}, {}),
        " Lines 2 and 3 name the same person; both were applied to one person."
        " Lines 4 and 5 name the same person; both were applied to one person."
        " Lines 6 and 7 name the same person; both were applied to one person."
        " 2 more people are each named on more than one line; the lines of each were applied to that one "
        "person.");
    // One person more than are listed is named rather than counted.
    EXPECT_EQ(text({{2, 3}, {4, 5}, {6, 7}, {8, 9}}, {}),
              " Lines 2 and 3 name the same person; both were applied to one person."
              " Lines 4 and 5 name the same person; both were applied to one person."
              " Lines 6 and 7 name the same person; both were applied to one person."
              " Lines 8 and 9 name the same person; both were applied to one person.");
    EXPECT_EQ(text({}, {14}), " Line 14 fits more than one person by name; it was applied to one of them.");
    // Several ambiguous lines need not concern the same person, hence the repeated "each" in the
    // plural wording.
    EXPECT_EQ(text({}, {14, 30}),
              " Lines 14 and 30 each fit more than one person by name; each was applied to one of them.");
}

// Two names and whether they count as the same when case is ignored; the test checks each pair in
// three locales.
struct NameCase {
    const char* a;
    const char* b;
    bool equal;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.a << " / " << c.b; }
};

class CultureCollatorTest : public testing::TestWithParam<NameCase> {};

// The POSIX locale orders upper case as a letter of its own; the matcher still ignores case there.
TEST_P(CultureCollatorTest, IgnoresCaseButNotAccents) {
    for (const char* locale : {"en_US_POSIX", "de_DE", "en_US"}) {
        CultureCollator names{std::string(locale), CultureCollator::Strength::IgnoreCase};
        EXPECT_EQ(names.Equal(GetParam().a, GetParam().b), GetParam().equal) << locale;
        // Comparing two names and comparing their keys must give the same answer, otherwise a
        // lookup by key would find other people than a direct comparison does.
        EXPECT_EQ(names.Key(GetParam().a) == names.Key(GetParam().b), GetParam().equal) << locale;
    }
}

// The pair with a trailing blank must differ: the collator does not trim, so blanks around a cell
// have to be removed before names are compared. Two empty names are equal here, which is why
// people without a name need to be kept out of the matching separately.
INSTANTIATE_TEST_SUITE_P(Names, CultureCollatorTest,
                         testing::Values(NameCase{"anna", "ANNA", true}, NameCase{"Müller", "MÜLLER", true},
                                         NameCase{"Muller", "Müller", false},
                                         NameCase{"Anna", "Anna ", false}, NameCase{"Anna", "Anne", false},
                                         NameCase{"", "", true}));

}  // namespace
}  // namespace tavrel::core::interchange
