/*
 * Builds the public-witnessing history of people from shifts and signups and checks the two ways
 * to read it. A signup holds a shift id and a person id; Build takes the date from the matching
 * shift and files an entry under the person. ForPerson gives those entries newest first, and
 * LastDate picks from them by duty name and an upper date bound. The fixture's shifts and signups
 * are shared by the tests, two of which add to them before building.
 */
#include "core/public_witnessing/public_witnessing_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::public_witnessing {
namespace {

using entities::PublicWitnessingShift;
using entities::PublicWitnessingSignup;

// Takes the name from the catalog, so the tests do not repeat it as a literal. The first duty of
// the section is used, and an empty string is returned if there is none.
std::string PublicWitnessingDuty() {
    for (const auto& duty : entities::StandardDutyCatalog::Items())
        if (duty.Section == entities::DutySection::FieldService) return duty.Name;
    return {};
}

// The number must be a single digit, as it completes the last group of the id to twelve digits.
PublicWitnessingShift Shift(int n, Date date) {
    PublicWitnessingShift s;
    s.Id = Guid::Parse("00000000-0000-0000-0000-00000000000" + std::to_string(n));
    s.Date = date;
    return s;
}

PublicWitnessingSignup Signup(const PublicWitnessingShift& shift, const Guid& person) {
    PublicWitnessingSignup s;
    s.ShiftId = shift.Id;
    s.PersonId = person;
    return s;
}

class PublicWitnessingHistoryTest : public ::testing::Test {
protected:
    const Guid anna = Guid::Parse("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
    const Guid ben = Guid::Parse("bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb");
    // The dates are deliberately not in order, so newest first has to come from sorting. The
    // fourth shift has no signup here.
    std::vector<PublicWitnessingShift> shifts{Shift(1, Date(2026, 3, 3)), Shift(2, Date(2026, 3, 10)),
                                              Shift(3, Date(2026, 3, 1)), Shift(4, Date(2026, 3, 20))};
    // Reads shifts while being initialised, so it must stay declared after that member.
    std::vector<PublicWitnessingSignup> signups{Signup(shifts[0], anna), Signup(shifts[1], anna),
                                                Signup(shifts[2], anna), Signup(shifts[2], ben)};
};

TEST_F(PublicWitnessingHistoryTest, EntriesAreDatedByTheirShiftNewestFirst) {
    auto history = PublicWitnessingHistory::Build(shifts, signups);
    const auto& entries = history.ForPerson(anna);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Date, Date(2026, 3, 10));
    EXPECT_EQ(entries[1].Date, Date(2026, 3, 3));
    EXPECT_EQ(entries[2].Date, Date(2026, 3, 1));
    for (const auto& e : entries) {
        EXPECT_EQ(e.DutyName, PublicWitnessingDuty());
        EXPECT_EQ(e.Label, PublicWitnessingDuty());
    }
    EXPECT_EQ(history.ForPerson(ben).size(), 1u);
}

TEST_F(PublicWitnessingHistoryTest, LastDateTakesTheNewestMatchingEntryBeforeTheBound) {
    auto history = PublicWitnessingHistory::Build(shifts, signups);
    std::string duty = PublicWitnessingDuty();
    std::string upper;
    // Passing a negative char to toupper is undefined, hence the cast to unsigned char first.
    for (char c : duty) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        Text dutyName;
        Date before;
        Optional<Date> expected;
    };
    // The bound is exclusive: before 11 March the answer is the 10th, before the 10th it is the
    // 3rd, and before the 1st there is none. An absent duty name accepts any entry, while an empty
    // one is compared like other names and matches nothing here.
    const std::vector<Case> cases{
        {duty, Date(2026, 3, 11), Date(2026, 3, 10)},
        {duty, Date(2026, 3, 10), Date(2026, 3, 3)},         // an entry on the bound is passed over
        {upper, Date(2026, 3, 11), Date(2026, 3, 10)},       // case is ignored
        {std::nullopt, Date(2026, 3, 5), Date(2026, 3, 3)},  // no duty asked: any entry
        {duty, Date(2026, 3, 1), std::nullopt},
        {std::string("Other duty"), Date(2026, 12, 31), std::nullopt},
        {std::string(), Date(2026, 12, 31), std::nullopt},  // the empty name is a name like any other
    };
    for (const auto& c : cases)
        EXPECT_EQ(history.LastDate(anna, c.dutyName, c.before), c.expected)
            << c.dutyName.value_or("<none>") << " before " << c.before.ToIsoString();
}

TEST_F(PublicWitnessingHistoryTest, SignupsOfUnknownShiftsAddNothing) {
    // This shift is not passed to Build, so its signup has no date to take and is skipped without
    // an error.
    PublicWitnessingShift elsewhere = Shift(9, Date(2026, 4, 1));
    signups.push_back(Signup(elsewhere, ben));
    signups.push_back(Signup(shifts[3], Guid()));  // the person id is not checked
    auto history = PublicWitnessingHistory::Build(shifts, signups);
    EXPECT_EQ(history.ForPerson(ben).size(), 1u);
    EXPECT_EQ(history.ForPerson(Guid()).size(), 1u);
    const Guid stranger = Guid::Parse("cccccccc-cccc-cccc-cccc-cccccccccccc");
    // An unknown person gets an empty list, and LastDate gives no date even with the largest
    // possible bound.
    EXPECT_TRUE(history.ForPerson(stranger).empty());
    EXPECT_EQ(history.LastDate(stranger, std::nullopt, Date::MaxValue()), std::nullopt);
}

TEST_F(PublicWitnessingHistoryTest, RepeatedShiftIdFailsTheBuild) {
    // The id of the first shift again with another date, which would leave the date of its signups
    // ambiguous. Build throws instead of choosing one.
    shifts.push_back(Shift(1, Date(2026, 5, 1)));
    EXPECT_THROW(PublicWitnessingHistory::Build(shifts, signups), ArgumentError);
}

}  // namespace
}  // namespace tavrel::core::public_witnessing
