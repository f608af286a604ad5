/*
 * Checks who an eligibility rule admits, what a bare duty type starts with, and how permission
 * keys are written as text. The rule is covered by a table: each row fills a rule and a person,
 * and IsEligible has to give the expected answer. The key tests compare with literal strings, so a
 * change in separator, order or number format fails them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/entities/duties.h"

namespace tavrel::core::entities {
namespace {

using R = RidedorudureRole;
using G = Gender;

// One row of the table. The text in what is printed on failure, because the row's index alone
// would say little.
struct EligibilityCase {
    const char* what;
    std::vector<R> allowedRoles;
    std::vector<G> allowedGenders;
    std::vector<R> personRoles;
    G personGender;
    bool expected;
};

class EligibilityRuleCases : public ::testing::TestWithParam<EligibilityCase> {};

TEST_P(EligibilityRuleCases, IsEligible) {
    const auto& c = GetParam();
    EligibilityRule rule;
    rule.AllowedRoles = c.allowedRoles;
    rule.AllowedGenders = c.allowedGenders;
    Person person;
    person.RidedorudureRoles = c.personRoles;
    person.Gender = c.personGender;
    EXPECT_EQ(rule.IsEligible(person), c.expected) << c.what;
}

// An empty list sets no limit. A filled role list needs one match among the person's roles, a
// filled gender list needs the person's gender, and both must hold. In the second row the gender
// fits, yet the missing Elder role decides.
INSTANTIATE_TEST_SUITE_P(
    Table, EligibilityRuleCases,
    ::testing::Values(
        EligibilityCase{"empty rule admits anyone", {}, {}, {}, G::Female, true},
        EligibilityCase{"role missing fails whatever the genders", {R::Elder}, {G::Male}, {R::MinisterialServant, R::Publisher}, G::Male, false},
        EligibilityCase{"one of several roles is enough", {R::Elder, R::MinisterialServant}, {}, {R::Publisher, R::MinisterialServant}, G::Male, true},
        EligibilityCase{"wrong gender fails whatever the roles", {R::Publisher}, {G::Male}, {R::Publisher}, G::Female, false},
        EligibilityCase{"no roles fails a role rule", {R::Publisher}, {}, {}, G::Male, false},
        EligibilityCase{"gender only", {}, {G::Female}, {}, G::Female, true},
        EligibilityCase{"unlisted codes match by number", {static_cast<R>(7)}, {static_cast<G>(5)}, {static_cast<R>(7)}, static_cast<G>(5), true},
        EligibilityCase{"unlisted code matches only itself", {static_cast<R>(7)}, {}, {static_cast<R>(8)}, G::Male, false}));

TEST(DutyTypeTest, ABareDutyTypeIsAMeetingTaskOfTheProgramCategoryWithoutRule) {
    DutyType d;
    EXPECT_EQ(d.Section, DutySection::MeetingTasks);
    EXPECT_EQ(d.Category, DutyCategory::Program);
    EXPECT_FALSE(d.EligibilityRule.has_value());
}

TEST(PermissionKeyTextTest, JoinsTheStoredPartsWithAVerticalBar) {
    Guid p = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    Guid d = Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((PersonDutyTypeAssignment{p, d}.KeyText()),
              "0f8fad5b-d9cb-469f-a165-70867728950e|7c9e6679-7425-40de-944b-e07fc1f90ae7");
    EXPECT_EQ(DutyCategoryPermission::KeyText(p, DutyCategory::MeetingTasks), "0f8fad5b-d9cb-469f-a165-70867728950e|3");
    // The category is written as its signed number, so a code without a name still gives a key.
    EXPECT_EQ(DutyCategoryPermission::KeyText(p, static_cast<DutyCategory>(-2)), "0f8fad5b-d9cb-469f-a165-70867728950e|-2");
    MenuPermission m;
    m.PersonId = p;
    // The bar inside the menu key is not escaped. The key stays readable because the id before it
    // has a fixed length of 36 characters.
    m.MenuKey = "duty|x";
    EXPECT_EQ(m.KeyText(), "0f8fad5b-d9cb-469f-a165-70867728950e|duty|x");
}

}  // namespace
}  // namespace tavrel::core::entities
