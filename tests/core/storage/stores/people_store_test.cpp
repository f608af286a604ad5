/*
 * Saves people through repo.People() into a temporary repository and checks what comes back, both
 * through the store's own reads and as raw text in the Person table. Fixture helpers go around the
 * store on a connection of their own: one reads a single cell, the other overwrites one, so that
 * the read path can be tried on values no save here produced. A save also has to leave its stamp
 * in sync_state and its payload in sync_outbox, while a refused or cancelled save must leave no
 * person behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/changes/sync_json.h"
#include "core/common/errors.h"
#include "core/storage/repository.h"
#include "people_test_support.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::Person;
using entities::RidedorudureRole;
using test::BarePerson;
using test::Count;
using test::FullPerson;

class PeopleStoreTest : public ::testing::Test {
protected:
    // NULL comes back as the text '<null>', so a test can tell an absent value from a stored empty
    // string. The column is quoted into the SQL because an identifier cannot be a bound parameter;
    // the id can, and is.
    std::string Cell(const Person& p, std::string_view column) {
        auto c = repo.Open();
        return c->Scalar("SELECT coalesce(CAST(" + db::QuoteIdentifier(column) +
                             " AS TEXT), '<null>') FROM Person WHERE Id = @Id",
                         {{"@Id", p.Id.ToString()}})
            .AsText();
    }
    // Writes straight to the table, without the store's checks. The row is found by p.Id, so once
    // a test has overwritten Id itself, neither helper can reach that row through p again.
    void SetCell(const Person& p, std::string_view column, const db::Value& value) {
        auto c = repo.Open();
        c->Execute("UPDATE Person SET " + db::QuoteIdentifier(column) + " = @V WHERE Id = @Id",
                   {{"@V", value}, {"@Id", p.Id.ToString()}});
    }

    // Must stay declared before repo, which is a reference into it and is bound in declaration
    // order.
    tavrel::test::TempRepository fixture;
    SqliteRidedorudureRepository& repo = fixture.repo;
};

TEST_F(PeopleStoreTest, APersonWithEveryMemberSetReadsBackExactly) {
    Person p = FullPerson();
    repo.People().SavePerson(p);
    auto all = repo.People().GetAllPeople();
    ASSERT_EQ(all.size(), 1u);
    test::ExpectSamePerson(all[0], p);
    auto found = repo.People().FindPerson(p.Id);
    ASSERT_TRUE(found.has_value());
    test::ExpectSamePerson(*found, p);
    // The role list is kept as comma-separated codes in list order, duplicates included:
    // RegularPioneer, Elder, RegularPioneer gives "2,0,2". The empty phone number must stay an
    // empty text and not turn into NULL.
    EXPECT_EQ(Cell(p, "RidedorudureRoles"), "2,0,2");
    EXPECT_EQ(Cell(p, "PhoneNumber"), "");
    EXPECT_EQ(Cell(p, "DateOfBirth"), "1980-02-29");
}

TEST_F(PeopleStoreTest, APersonWithEveryOptionalMemberAbsentStoresNullsAndReadsBackExactly) {
    Person p = BarePerson("Anna");
    repo.People().SavePerson(p);
    auto found = repo.People().FindPerson(p.Id);
    ASSERT_TRUE(found.has_value());
    test::ExpectSamePerson(*found, p);
    // An empty list and a null list are different states. The empty one is stored as an empty
    // text, not as NULL, and so adds nothing to the count of nulls below.
    EXPECT_TRUE(found->RidedorudureRoles.empty());
    EXPECT_FALSE(found->RidedorudureRoles.IsNull());
    EXPECT_EQ(Cell(p, "RidedorudureRoles"), "");
    int nulls = 0;
    auto c = repo.Open();
    auto row = c->Query("SELECT * FROM Person");
    ASSERT_TRUE(row.Next());
    for (int i = 0; i < row.ColumnCount(); ++i) nulls += row.IsNull(i) ? 1 : 0;
    // Counts the NULL cells of the one stored row, so a new nullable column that a bare person
    // leaves unset changes this number.
    EXPECT_EQ(nulls, 19);
}

TEST_F(PeopleStoreTest, SavingAgainReplacesTheRowAndStampsItWithALaterClockValue) {
    Person p = FullPerson();
    repo.People().SavePerson(p);
    // Reading the stamp without a WHERE works because a single person has been saved, which leaves
    // one state row.
    auto first = Count(repo, "SELECT HlcTimestamp FROM sync_state");
    p.DisplayName = "Zoe";
    // Clearing a member that was set shows that the second save overwrites with absence too, and
    // does not merge into the old row.
    p.Email.reset();
    repo.People().SavePerson(p);
    auto all = repo.People().GetAllPeople();
    ASSERT_EQ(all.size(), 1u);
    test::ExpectSamePerson(all[0], p);
    EXPECT_GT(Count(repo, "SELECT HlcTimestamp FROM sync_state"), first);

    auto c = repo.Open();
    auto stamp = c->Query(
        "SELECT s.EntityType, s.EntityId, s.UpdatedBy, o.Payload FROM sync_state s JOIN sync_outbox o "
        "USING (EntityType, EntityId) WHERE o.Operation = 'Upsert'");
    ASSERT_TRUE(stamp.Next());
    EXPECT_EQ(stamp.GetString(0), "Person");
    EXPECT_EQ(stamp.GetString(1), p.Id.ToString());
    EXPECT_EQ(stamp.GetString(2), p.UpdatedBy.ToString());
    // The outbox payload has to decode to the person as last saved, with "Zoe" and no e-mail, not
    // to the first version.
    auto payload = changes::SyncJson::Deserialize<Person>(Bytes(stamp.GetBlob(3)));
    ASSERT_TRUE(payload.has_value());
    test::ExpectSamePerson(*payload, p);
}

TEST_F(PeopleStoreTest, APersonLackingARequiredValueIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        void (*spoil)(Person&);
    };
    const Case cases[] = {
        {"display name", [](Person& p) { p.DisplayName.reset(); }},
        {"full name", [](Person& p) { p.FullName.reset(); }},
        {"role list", [](Person& p) { p.RidedorudureRoles.SetNull(true); }},
    };
    for (const Case& c : cases) {
        Person p = FullPerson();
        c.spoil(p);
        EXPECT_THROW(repo.People().SavePerson(p), ArgumentError) << c.what;
    }
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM Person"), 0);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_outbox"), 0);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state"), 0);
}

TEST_F(PeopleStoreTest, StoredValuesReadAsTheRowLayoutSays) {
    Person p = BarePerson("Anna");
    repo.People().SavePerson(p);
    // Any non-zero flag reads as true, negative ones included, and a gender code is passed on
    // unchecked. The braced upper-case id has to equal its plain lower-case form.
    SetCell(p, "IsDeaf", 5);
    SetCell(p, "CanUseMobileApp", -1);
    SetCell(p, "Gender", 9);
    SetCell(p, "ServiceGroupId", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    auto found = repo.People().FindPerson(p.Id);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->IsDeaf);
    EXPECT_TRUE(found->CanUseMobileApp);
    EXPECT_FALSE(found->IsBlind);
    EXPECT_EQ(static_cast<int>(found->Gender), 9);
    EXPECT_EQ(found->ServiceGroupId, Guid::Parse("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
}

TEST_F(PeopleStoreTest, OneUnreadableRowFailsTheWholeRead) {
    struct Case {
        const char* column;
        const char* value;
    };
    // An empty date is malformed, since only NULL means absent. "1,,2" and "1," each contain an
    // empty role code, and "2024-05-06" is a date without the time an instant needs.
    const Case cases[] = {
        {"DateOfBirth", "31.12.1999"}, {"DateOfBirth", ""},         {"RidedorudureRoles", "1,,2"},
        {"RidedorudureRoles", "1,"},   {"UpdatedAt", "2024-05-06"}, {"Id", "not a guid"},
    };
    repo.People().SavePerson(BarePerson("Good"));
    for (const Case& c : cases) {
        Person bad = BarePerson("Bad");
        repo.People().SavePerson(bad);
        SetCell(bad, c.column, c.value);
        EXPECT_THROW(repo.People().GetAllPeople(), FormatError) << c.column << " = " << c.value;
        auto conn = repo.Open();
        // Deletes by name because the last case has replaced the Id. The row must go before the
        // next round, or its error would hide whether the next value fails by itself.
        conn->Execute("DELETE FROM Person WHERE DisplayName = 'Bad'");
    }
    EXPECT_EQ(repo.People().GetAllPeople().size(), 1u);
}

TEST_F(PeopleStoreTest, EmptyTableAndUnknownIds) {
    EXPECT_TRUE(repo.People().GetAllPeople().empty());
    // An all-zero id is looked up like another unknown id: the result is empty, not an error.
    EXPECT_FALSE(repo.People().FindPerson(Guid()).has_value());
    repo.People().SavePerson(BarePerson("Anna"));
    EXPECT_FALSE(repo.People().FindPerson(Guid::NewGuid()).has_value());
    EXPECT_FALSE(repo.People().FindPerson(Guid()).has_value());
}

TEST_F(PeopleStoreTest, TheCountIsWhatIsStoredAfterSavesAgainAndADelete) {
    EXPECT_EQ(repo.People().CountPeople(), 0u);
    Person anna = BarePerson("Anna"), ben = BarePerson("Ben");
    repo.People().SavePerson(anna);
    repo.People().SavePerson(ben);
    repo.People().SavePerson(BarePerson("Carl"));
    repo.People().SavePerson(anna);  // saved again: still one person
    repo.People().DeletePerson(ben.Id);
    EXPECT_EQ(repo.People().CountPeople(), 2u);
    EXPECT_EQ(repo.People().CountPeople(), repo.People().GetAllPeople().size());
}

TEST_F(PeopleStoreTest, AStoppedTokenEndsTheOperationAndFreesTheGate) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(repo.People().GetAllPeople(stop.get_token()), OperationCanceledError);
    EXPECT_THROW(repo.People().CountPeople(stop.get_token()), OperationCanceledError);
    EXPECT_THROW(repo.People().SavePerson(BarePerson("Anna"), stop.get_token()), OperationCanceledError);
    // Reading without a token must succeed after three cancelled calls, which shows that none of
    // them kept the gate, and that the cancelled save stored nobody.
    EXPECT_TRUE(repo.People().GetAllPeople().empty());
}

}  // namespace
}  // namespace tavrel::core::storage
