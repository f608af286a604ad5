/*
 * Checks how a list of meetings becomes an assignment history per person and how that history is
 * queried. Build collects the roles and parts of the meetings, ForPerson returns one person's
 * entries newest first, and LastDate looks for the latest date before a bound, optionally for one
 * duty. The meetings are passed in an order other than newest first, so the expected order has to
 * come from Build.
 */
#include "core/life_and_ministry/life_and_ministry_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::life_and_ministry {
namespace {

using entities::LifeAndMinistryMeeting;
using entities::LifeAndMinistryPart;
using entities::MeetingSection;

std::string Name(std::size_t position) { return entities::StandardDutyCatalog::Items()[position].Name; }

const Guid anna = Guid::Parse("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
const Guid ben = Guid::Parse("bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb");

// Roles and parts stay at their defaults, so a test gets entries just from the fields it sets.
LifeAndMinistryMeeting Meeting(Date week) {
    LifeAndMinistryMeeting m;
    m.WeekStart = week;
    return m;
}
LifeAndMinistryPart Part(MeetingSection section, std::string title, Optional<Guid> assignee,
                         Optional<Guid> assistant = std::nullopt) {
    LifeAndMinistryPart p;
    p.WeekStart = Date(2000, 1, 3);  // the meeting's week dates the entries, not this
    p.Section = section;
    p.Title = std::move(title);
    p.AssigneeId = assignee;
    p.AssistantId = assistant;
    return p;
}

TEST(LifeAndMinistryHistoryTest, RolesAndPartsBecomeEntriesNewestFirst) {
    LifeAndMinistryMeeting march3 = Meeting(Date(2026, 3, 3));
    march3.ChairmanId = anna;
    march3.Parts = {Part(MeetingSection::Treasures, "Bibliaolvasás", anna)};
    LifeAndMinistryMeeting march10 = Meeting(Date(2026, 3, 10));
    march10.ChairmanId = Guid();  // no entry
    march10.OpeningPrayerId = anna;
    march10.ClosingPrayerId = ben;
    march10.Parts = {Part(MeetingSection::Ministry, "Beszélgetés", ben, anna)};
    LifeAndMinistryMeeting march1 = Meeting(Date(2026, 3, 1));
    // A part without an assignee must still give its assistant an entry.
    march1.Parts = {Part(MeetingSection::Living, "Gyülekezeti bibliatanulmányozás", std::nullopt, anna)};

    auto history = LifeAndMinistryHistory::Build(std::vector<LifeAndMinistryMeeting>{march3, march10, march1});
    const auto& entries = history.ForPerson(anna);
    ASSERT_EQ(entries.size(), 5u);
    // Both prayers share the duty Name(1); the label is what tells the opening one from the
    // closing one.
    EXPECT_EQ(entries[0], (LamAssignment{Date(2026, 3, 10), Name(1), "Opening Prayer"}));
    EXPECT_EQ(entries[1], (LamAssignment{Date(2026, 3, 10), Name(11), Name(6) + " (Assistant)"}));
    // The chairman and the reading of one meeting: two entries of one date, in either order.
    EXPECT_EQ(entries[2].Date, Date(2026, 3, 3));
    EXPECT_EQ(entries[3].Date, Date(2026, 3, 3));
    // Differing duties show that these are two assignments and not one entry recorded twice.
    EXPECT_NE(entries[2].DutyName, entries[3].DutyName);
    // The study's assistant has a duty of its own, so the label is that name without the
    // "(Assistant)" suffix.
    EXPECT_EQ(entries[4], (LamAssignment{Date(2026, 3, 1), Name(15), Name(15)}));

    const auto& bens = history.ForPerson(ben);
    ASSERT_EQ(bens.size(), 2u);
    // Both of Ben's entries fall on 10 March, so the prayer is picked by its label. If neither
    // entry has that label, bens[1] is compared and the check fails.
    EXPECT_EQ(bens[0].Label == Name(20) ? bens[0] : bens[1], (LamAssignment{Date(2026, 3, 10), Name(1), Name(20)}));
    // The empty id stays without entries although one meeting above has it as chairman.
    EXPECT_TRUE(history.ForPerson(Guid()).empty());
}

TEST(LifeAndMinistryHistoryTest, LastDateIsTheNewestMatchingEntryStrictlyBeforeTheBound) {
    LifeAndMinistryMeeting march3 = Meeting(Date(2026, 3, 3));
    march3.ChairmanId = anna;
    march3.Parts = {Part(MeetingSection::Treasures, "Bibliaolvasás", anna)};
    LifeAndMinistryMeeting march10 = Meeting(Date(2026, 3, 10));
    march10.OpeningPrayerId = anna;
    auto history = LifeAndMinistryHistory::Build(std::vector<LifeAndMinistryMeeting>{march3, march10});

    struct Case {
        Text duty;
        Date before;
        Optional<Date> want;
    };
    // The bound is exclusive: before 10 March the answer is 3 March, and the chairman entry of 3
    // March is not found before 3 March. An absent duty accepts any entry, while "" is a real
    // filter that matches nothing here. Duty texts match whatever their case.
    for (const Case& c : std::vector<Case>{{std::nullopt, Date(2026, 3, 11), Date(2026, 3, 10)},
                                           {std::nullopt, Date(2026, 3, 10), Date(2026, 3, 3)},
                                           {"chairman", Date(2026, 3, 4), Date(2026, 3, 3)},
                                           {Name(5), Date(2026, 3, 4), Date(2026, 3, 3)},
                                           {Name(0), Date(2026, 3, 3), std::nullopt},
                                           {"PRAYER", Date(2026, 3, 31), Date(2026, 3, 10)},
                                           {"", Date(2026, 3, 31), std::nullopt}})
        EXPECT_EQ(history.LastDate(anna, c.duty, c.before), c.want)
            << c.duty.value_or("<any>") << " before " << c.before.ToIsoString();
    // A person without entries gives nullopt, not an error.
    EXPECT_EQ(history.LastDate(ben, std::nullopt, Date(2026, 3, 31)), std::nullopt);
}

}  // namespace
}  // namespace tavrel::core::life_and_ministry
