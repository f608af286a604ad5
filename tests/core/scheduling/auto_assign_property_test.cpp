// The monthly run over randomly generated ridedorudures: its choices respect availability, eligibility, the
// allowed groups, one role per person and meeting, and the kept values; they equal those of the plain
// rotation (Choose over the whole pool for every role); and a role whose pool is the same everywhere is shared
// out evenly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/scheduling/auto_assign_runner.h"
#include "core/events/ridedorudure_event_rules.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;
using core::entities::GroupRole;
using core::entities::RidedorudurePrivilege;
namespace RidedorudureEventRules = core::events::RidedorudureEventRules;
using AA = FieldServiceAutoAssign;

const Date kToday(2026, 3, 10);

// The world sits behind a pointer, so a Generated can be returned from Make without the
// ScheduleWorld itself being moved or copied.
struct Generated {
    std::unique_ptr<ScheduleWorld> world;
    AutoAssignOptions options;
};

// Builds a random world and matching options from a single seeded engine. The draws follow one
// another in sequence, so adding or removing one changes what later draws of the same seed give.
// The ids come from Guid::NewGuid and not from this engine, so they are not tied to the seed.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Both ends are included, so Between(0, 4) can give five different values. lo must not exceed
    // hi, as the distribution requires it.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    // The list must not be empty: with no items the range would be 0 to -1. Make therefore tests
    // groups before drawing from it, while people has at least two entries.
    template <class T>
    const T& OneOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }

    // even: no groups on the meeting times, nobody away, all roles filled anew over empty slots.
    Generated Make(bool even) {
        Generated g{std::make_unique<ScheduleWorld>(kToday), {}};
        ScheduleWorld& w = *g.world;

        std::vector<Guid> groups;
        for (int i = 0, n = Between(0, 4); i < n; ++i)
            groups.push_back(w.AddGroup(Chance(0.8) ? std::to_string(i + 1) + " Group" : "Group " + std::to_string(i)));

        // An id that belongs to no group of this world. People and meeting times can both name it,
        // so a meeting may be open to members of a group that does not exist.
        const Guid ghost = Guid::NewGuid();
        // Repeated names, names differing only in case or accent, and missing names bring about
        // ties that the rotation has to break the same way in both runs.
        static const std::vector<Text> names = {"Ann", "ann", "Bob", "BOB", "Cleo", "Dan", "Eve", "Éve", std::nullopt};
        std::vector<Guid> people;
        for (int i = 0, n = Between(2, 14); i < n; ++i) {
            Roles roles{Chance(0.5), Chance(0.5), Chance(0.4)};
            Optional<Guid> group;
            if (!groups.empty() && Chance(0.8)) group = OneOf(groups);
            // Drawn after the real group and overriding it, so a person can name the ghost even in
            // a world without groups.
            if (Chance(0.1)) group = ghost;
            Person& p = w.AddPerson("x", roles, group);
            p.DisplayName = OneOf(names);
            p.LastName = p.DisplayName;
            // The casts rely on the enumerators being numbered without gaps from 0, up to 2 here
            // and up to 4 on the next line.
            p.GroupRole = static_cast<GroupRole>(Between(0, 2));
            p.Privilege = static_cast<RidedorudurePrivilege>(Between(0, 4));
            if (Chance(0.1)) p.Status = core::entities::PersonStatus::Idle;
            people.push_back(p.Id);
        }
        // A stored value for one role: nobody in four draws of ten, the empty id in one, an
        // unknown id in one, and a real person in the other four. That person is drawn without
        // regard to role, group or absence, so stored meetings can hold people the run itself
        // could not have chosen.
        auto someone = [&]() -> Optional<Guid> {
            int r = Between(0, 9);
            if (r < 4) return std::nullopt;
            if (r == 4) return Guid::Empty();
            if (r == 5) return Guid::NewGuid();  // nobody known
            return OneOf(people);
        };

        // Remembers the meeting times added below, so that stored meetings fall on their weekdays
        // and starts. At least one remains in the even case too, since the first can have no
        // double.
        std::vector<std::pair<DayOfWeek, TimeOfDay>> slots;
        for (int i = 0, n = Between(1, 4); i < n; ++i) {
            std::vector<Guid> listed;
            if (!even) {
                for (const Guid& gid : groups)
                    if (Chance(0.4)) listed.push_back(gid);
                if (Chance(0.15)) listed.push_back(ghost);  // a group that is gone, some people still name it
                // Names the first group a second time, as a list with a duplicate must allow the
                // same people.
                if (!listed.empty() && Chance(0.1)) listed.push_back(listed.front());
            }
            auto day = static_cast<DayOfWeek>(Between(0, 6));
            TimeOfDay start(Between(8, 18), Chance(0.5) ? 0 : 30);
            // Two meeting times of one weekday and start share their stored meeting; the even case has none.
            if (even && std::find(slots.begin(), slots.end(), std::make_pair(day, start)) != slots.end()) continue;
            w.AddTime(day, start, listed);
            slots.emplace_back(day, start);
        }

        // Stored meetings from two years before to the end of the window.
        const Date historyStart = kToday.AddDays(-800);
        // Starting 800 days back puts some meetings before the 730 days of history the run reads.
        // For May 2026, the latest month drawn, that history begins on 1 May 2024, while the
        // meetings here begin at the end of 2023.
        for (Date d = historyStart; d <= kToday.AddDays(120); d = d.AddDays(1)) {
            for (const auto& [day, start] : slots) {
                if (d.GetDayOfWeek() != day) continue;
                // Reaches back to 29 January 2026, before the earliest month that can be drawn,
                // February. In the even case the chance from here on is 0, so the month to fill
                // starts empty and only older meetings supply last dates.
                bool inMonth = d >= kToday.AddDays(-40);
                if (!Chance(inMonth ? (even ? 0.0 : 0.5) : 0.7)) continue;
                w.AddAssignment(d, start, someone(), someone(), Chance(0.15), someone(),
                                Chance(0.3) ? Text("note") : std::nullopt, !even && Chance(0.1));
            }
        }
        if (!even) {
            for (int i = 0, n = Between(0, 8); i < n; ++i) {
                Date start = kToday.AddDays(Between(-40, 60));
                // The end can lie one day before the start, which gives a range without days, or
                // on the start itself, which gives a single day.
                w.AddUnavailability(OneOf(people), start, start.AddDays(Between(-1, 10)));
            }
        }
        if (Chance(0.3)) {
            Date start = kToday.AddDays(Between(-20, 40));
            w.AddVisit(start, start.AddDays(Between(0, 6)));
        }

        // One of February to May 2026. The even options switch on the three roles and turn off
        // keeping, so no stored choice can disturb the sharing.
        Date month = Date(kToday.Year(), kToday.Month(), 1).AddMonths(Between(-1, 2));
        g.options = even ? AutoAssignOptions(month, true, true, true, false)
                         : AutoAssignOptions(month, Chance(0.8), Chance(0.8), Chance(0.8), Chance(0.5));
        return g;
    }

private:
    std::mt19937 rng_;
};

// The run as the rotation reads plainly: Choose over the whole pool for every role of every row.
AutoAssignRunner::Result PlainRun(FieldServiceSchedule& s, FieldServiceSchedule::Store& store,
                                  std::vector<ScheduleRow>& rows, const AutoAssignOptions& o) {
    // The month is the half-open range from first to end. This relies on o.Month being the first
    // day of its month, as Make builds it.
    const Date first = o.Month, end = first.AddMonths(1);
    std::vector<ScheduleRow*> month;
    for (auto& r : rows)
        if (!r.IsCoVisitNotice && r.Date >= first && r.Date < end) month.push_back(&r);
    // Stable, because two rows can share date and start. The later one begins from what the
    // earlier one saved, so their order affects the outcome.
    std::stable_sort(month.begin(), month.end(), [](auto* a, auto* b) {
        return a->Date != b->Date ? a->Date < b->Date : a->StartTime < b->StartTime;
    });
    // Counts and last dates are separate for conductor, host and technician. The counts start
    // empty and cover this month only; earlier meetings matter through the last dates alone.
    AA::CountMap cc, hc, tc;
    AA::LastDateMap cl, hl, tl;
    AA::SeedLast(store.GetFieldServiceAssignmentsInRange(first.AddDays(-730), first.AddDays(-1), {}), cl, hl, tl);
    int assigned = 0, skipped = 0;
    for (ScheduleRow* row : month) {
        // A visit day is passed over before Keep is reached, so people stored on it add nothing to
        // the counts or last dates.
        if (RidedorudureEventRules::CircuitOverseerForDate(s.CircuitOverseerVisits(), row->Date)) continue;
        // Looked up for each row and not once before the loop, so a second row of the same slot
        // sees the first one's save. The copy keeps the old values for the comparison at the end,
        // after the working values have changed.
        auto found = s.Assignments().find({row->Date, row->StartTime});
        const Occurrence stored = found == s.Assignments().end() ? Occurrence() : found->second;
        const auto allowed = s.AllowedForDay(s.TimeFor(*row), stored.Combined);
        Optional<Guid> c = stored.ConductorId, h = stored.HostId, t = stored.TechnicianId;
        bool kh = stored.HostIsKingdomHall;
        // A role is filled if it is switched on and, when existing values are kept, nothing is
        // stored in it. The empty id counts as stored here, and so does the Kingdom Hall for the
        // host.
        const bool fc = o.Conductor && (!o.KeepExisting || !stored.ConductorId);
        const bool fh = o.Host && (!o.KeepExisting || (!stored.HostId && !stored.HostIsKingdomHall));
        const bool ft = o.Technician && (!o.KeepExisting || !stored.TechnicianId);
        AA::PersonSet used, chosen;
        // The kept people of the three roles are recorded before the first choice. Otherwise a
        // kept technician could still be chosen as conductor of the same meeting, since the
        // conductor is filled first.
        if (!fc) AutoAssignRunner::Keep(stored.ConductorId, used, cc, cl, row->Date, row->StartTime);
        if (!fh) AutoAssignRunner::Keep(stored.HostId, used, hc, hl, row->Date, row->StartTime);
        if (!ft) AutoAssignRunner::Keep(stored.TechnicianId, used, tc, tl, row->Date, row->StartTime);
        // Fills one role. used holds those who may not be chosen for this row, while chosen holds
        // only those picked in it. The difference decides what happens to a stored person when no
        // candidate is found.
        auto fill = [&](const std::vector<Person>& pool, AA::CountMap& counts, AA::LastDateMap& last, bool rank,
                        Optional<Guid>& working, bool* hall) {
            auto p = AutoAssignRunner::Choose(s, pool, allowed, row->Date, used, counts, rank, last);
            if (!p) {
                ++skipped;
                // With no candidate the stored person stays, unless an earlier role of this row
                // has just picked them; then this role is emptied. Someone who stays joins used,
                // so a later role cannot take them, but gains no count and no last date. The empty
                // id is left as it is.
                if (working && !working->IsEmpty()) {
                    if (chosen.contains(*working))
                        working = std::nullopt;
                    else
                        used.insert(*working);
                }
                return;
            }
            working = p->Id;
            chosen.insert(p->Id);
            // Only the host passes a flag: choosing a person takes the meeting away from the
            // Kingdom Hall.
            if (hall) *hall = false;
            AutoAssignRunner::Keep(working, used, counts, last, row->Date, row->StartTime);
        };
        // The order matters, as each choice narrows the pool of the next. Hosts alone are chosen
        // without regard to rank.
        if (fc) fill(s.Conductors(), cc, cl, true, c, nullptr);
        if (fh) fill(s.Hosts(), hc, hl, false, h, &kh);
        if (ft) fill(s.Technicians(), tc, tl, true, t, nullptr);
        // An unchanged row is not saved and not counted. assigned therefore counts changed
        // meetings, while skipped counts single roles and can grow even for a row that stays as it
        // was.
        if (c == stored.ConductorId && h == stored.HostId && kh == stored.HostIsKingdomHall && t == stored.TechnicianId)
            continue;
        s.Save(store, row->Date, row->StartTime, Occurrence(c, h, kh, t, stored.Note, stored.Combined));
        ++assigned;
    }
    return {AutoAssignRunner::MonthLabel(first), assigned, skipped};
}

bool InPool(const std::vector<Person>& pool, const Guid& id) {
    return std::any_of(pool.begin(), pool.end(), [&](const Person& p) { return p.Id == id; });
}

TEST(AutoAssignPropertyTest, RandomRidedorudures) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator gen(seed);
        Generated g = gen.Make(false);
        ScheduleWorld& w = *g.world;
        const AutoAssignOptions& o = g.options;

        FieldServiceSchedule schedule = w.Load();
        // The copies must be taken before the run, which changes the schedule, the store and the
        // rows. One set feeds the plain run; before holds the stored values for the checks further
        // down.
        const FieldServiceSchedule before = schedule;
        std::vector<ScheduleRow> rows = schedule.BuildRows();
        tavrel::test::InMemoryFieldServiceStore plainStore = w.store;
        FieldServiceSchedule plain = schedule;
        std::vector<ScheduleRow> plainRows = rows;

        auto result = AutoAssignRunner::Run(schedule, w.store, rows, o);
        auto expected = PlainRun(plain, plainStore, plainRows, o);
        // The plain run models the rotation and its counts; the notes about the month have tests of their own.
        ASSERT_EQ(result.MonthLabel, expected.MonthLabel);
        ASSERT_EQ(result.Assigned, expected.Assigned);
        ASSERT_EQ(result.Skipped, expected.Skipped);
        // Compares the whole map, so a change outside the month would show up as well.
        ASSERT_EQ(schedule.Assignments(), plain.Assignments());

        // These checks do not lean on PlainRun. Both runs call Choose, so a mistake inside it
        // would pass the comparison above and can only be noticed here.
        for (const ScheduleRow& row : rows) {
            if (row.IsCoVisitNotice) continue;
            const SlotKey key{row.Date, row.StartTime};
            auto was = before.Assignments().find(key);
            const Occurrence stored = was == before.Assignments().end() ? Occurrence() : was->second;
            auto now = schedule.Assignments().find(key);
            const Occurrence after = now == schedule.Assignments().end() ? Occurrence() : now->second;
            const bool inMonth = row.Date >= o.Month && row.Date < o.Month.AddMonths(1);
            const bool visit = RidedorudureEventRules::CircuitOverseerForDate(schedule.CircuitOverseerVisits(), row.Date);
            if (!inMonth || visit) {
                ASSERT_EQ(after, stored);
                continue;
            }
            ASSERT_EQ(after.Note, stored.Note);
            ASSERT_EQ(after.Combined, stored.Combined);
            const bool fc = o.Conductor && (!o.KeepExisting || !stored.ConductorId);
            const bool fh = o.Host && (!o.KeepExisting || (!stored.HostId && !stored.HostIsKingdomHall));
            const bool ft = o.Technician && (!o.KeepExisting || !stored.TechnicianId);
            if (!fc) {
                ASSERT_EQ(after.ConductorId, stored.ConductorId);
            }
            if (!fh) {
                ASSERT_EQ(after.HostId, stored.HostId);
                ASSERT_EQ(after.HostIsKingdomHall, stored.HostIsKingdomHall);
            }
            if (!ft) {
                ASSERT_EQ(after.TechnicianId, stored.TechnicianId);
            }

            const auto allowed = schedule.AllowedForDay(schedule.TimeFor(row), stored.Combined);
            // Pairs each role's result with its pool, in the same order as storedIds, so that one
            // loop can check the three roles.
            const std::pair<const Optional<Guid>*, const std::vector<Person>*> roles[] = {
                {&after.ConductorId, &schedule.Conductors()},
                {&after.HostId, &schedule.Hosts()},
                {&after.TechnicianId, &schedule.Technicians()},
            };
            const Optional<Guid> storedIds[] = {stored.ConductorId, stored.HostId, stored.TechnicianId};
            for (int r = 0; r < 3; ++r) {
                const Optional<Guid>& id = *roles[r].first;
                // Someone already stored may lack the role, be away or hold two roles, because the
                // generator draws stored people freely. The rules below are therefore asked only
                // of a person who is new in the role.
                if (!id || id == storedIds[r]) continue;  // nobody, or the stored person left in place
                ASSERT_TRUE(InPool(*roles[r].second, *id)) << "role " << r;
                ASSERT_TRUE(!allowed || allowed->contains(*id)) << "role " << r;
                ASSERT_FALSE(schedule.IsUnavailable(*id, row.Date)) << "role " << r;
                for (int other = 0; other < 3; ++other) {
                    if (other == r) continue;
                    ASSERT_NE(*roles[other].first, id) << "roles " << r << " and " << other;
                }
            }
        }
    }
}

TEST(AutoAssignPropertyTest, APoolTheSameForEverySlotIsSharedEvenly) {
    int checked = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator gen(seed);
        Generated g = gen.Make(true);
        ScheduleWorld& w = *g.world;
        FieldServiceSchedule schedule = w.Load();
        std::vector<ScheduleRow> rows = schedule.BuildRows();
        AutoAssignRunner::Run(schedule, w.store, rows, g.options);

        // A role is chosen from its whole pool at every row when the roles chosen before it in the row draw
        // from other people: the conductor always, the host and technician when their pools are apart.
        auto apart = [](const std::vector<Person>& a, const std::vector<Person>& b) {
            return std::none_of(a.begin(), a.end(), [&](const Person& p) { return InPool(b, p.Id); });
        };
        // A host or technician who could also be an earlier role's choice is sometimes blocked by
        // it. The pool then differs from row to row and an even share is no longer certain.
        const bool hostApart = apart(schedule.Hosts(), schedule.Conductors());
        const bool technicianApart = apart(schedule.Technicians(), schedule.Conductors()) &&
                                     apart(schedule.Technicians(), schedule.Hosts());
        const std::tuple<bool, const std::vector<Person>*, Optional<Guid> Occurrence::*> roles[] = {
            {true, &schedule.Conductors(), &Occurrence::ConductorId},
            {hostApart, &schedule.Hosts(), &Occurrence::HostId},
            {technicianApart, &schedule.Technicians(), &Occurrence::TechnicianId},
        };
        for (const auto& [even, pool, member] : roles) {
            if (!even || pool->empty()) continue;
            std::unordered_map<Guid, int> counts;
            // Starts everybody at zero, so that a person who got no meeting counts as the minimum
            // instead of being absent from the comparison.
            for (const Person& p : *pool) counts[p.Id] = 0;
            for (const auto& [key, occurrence] : schedule.Assignments()) {
                if (key.first < g.options.Month || key.first >= g.options.Month.AddMonths(1)) continue;
                const Optional<Guid>& id = occurrence.*member;
                if (id && counts.contains(*id)) ++counts[*id];
            }
            auto [lo, hi] = std::minmax_element(counts.begin(), counts.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
            // Picking the lowest count each time never opens a gap of more than one: 13 meetings
            // among three people come to 5, 4 and 4.
            ASSERT_LE(hi->second - lo->second, 1);
            ++checked;
        }
    }
    // Keeps the test from passing with hardly anything compared. A seed adds up to three checks,
    // so 300 seeds give 900 at most.
    EXPECT_GT(checked, 300);  // the generator reaches the case often
}

}  // namespace
}  // namespace tavrel::core::scheduling
