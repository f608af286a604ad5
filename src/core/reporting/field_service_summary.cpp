/*
 * Computes monthly totals, service-year averages, publisher activity and overdue warnings from
 * reports and persons. ComputeServiceYear indexes the persons once with MapById and calls
 * ComputeMonth for each month, so both share one rule for what counts. Activity replays each
 * person's months as a small state machine, while warnings look only at the last month of
 * participation. Category and publisher status come from the Person as passed in, not as it was in
 * the month reported.
 */
#include "core/reporting/field_service_summary.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>

#include "core/common/culture.h"
#include "core/common/errors.h"
#include "core/reporting/service_year.h"

namespace tavrel::core::reporting::FieldServiceSummary {

using entities::FieldServiceReport;
using entities::Person;
using entities::PersonStatus;

namespace {

// Absent figures add zero, but the report itself is still counted.
void Add(CategoryTotals& totals, const FieldServiceReport& r) {
    totals.ReportCount += 1;
    totals.TotalHours += r.Hours.value_or(0);
    totals.TotalBibleStudies += r.BibleStudies.value_or(0);
    totals.TotalCreditHours += r.CreditHours.value_or(0);
}

}  // namespace

PersonMap MapById(std::span<const Person> people) {
    // The map points into the caller's persons, which must stay in place and outlive it.
    PersonMap map;
    for (const Person& p : people)
        if (!map.emplace(p.Id, &p).second) throw ArgumentError("Two persons have the id " + p.Id.ToString() + ".");
    return map;
}

namespace {
template <class Report>
bool Counts(const Report& report) {
    // Either sign is enough: one hour counts without the participation mark, and the mark counts
    // without hours.
    return report.Participated || report.Hours.value_or(0) >= 1;
}
}  // namespace

bool IsCountingReport(const FieldServiceReport& report) { return Counts(report); }
bool IsCountingReport(const entities::FieldServiceReportMonth& report) { return Counts(report); }

MonthlySummary ComputeMonth(std::int32_t year, std::int32_t month,
                            std::span<const FieldServiceReport> reports, const PersonMap& people) {
    MonthlySummary s;
    s.Year = year;
    s.Month = month;
    for (const auto& r : reports) {
        if (r.Year != year || r.Month != month || !IsCountingReport(r)) continue;
        auto it = people.find(r.PersonId);
        // A report whose person is not in the map adds to no total.
        if (it == people.end()) continue;
        switch (FieldServiceRoster::Category(*it->second, r.AuxiliaryPioneer)) {
            case PublisherCategory::Publisher:
                Add(s.Publishers, r);
                break;
            case PublisherCategory::AuxiliaryPioneer:
                Add(s.AuxiliaryPioneers, r);
                break;
            case PublisherCategory::RegularPioneer:
                Add(s.RegularPioneers, r);
                break;
            case PublisherCategory::SpecialPioneer:
                Add(s.SpecialPioneers, r);
                break;
        }
        // Adds one per report, so it equals the number of persons only when each has a single
        // report for the month.
        s.PublishersReporting += 1;
        s.TotalBibleStudies += r.BibleStudies.value_or(0);
    }
    return s;
}

ServiceYearSummary ComputeServiceYear(std::int32_t serviceYear, std::span<const FieldServiceReport> reports,
                                      std::span<const Person> people) {
    PersonMap map = MapById(people);
    // Counted once from present statuses, so every month's row shows the same number.
    std::int32_t activePublishers = 0;
    for (const Person& p : people)
        if (FieldServiceRoster::IsPublisher(p) && p.Status == PersonStatus::Active) ++activePublishers;
    ServiceYearSummary y;
    y.ServiceYear = serviceYear;
    double reporting = 0, studies = 0;
    for (auto [year, month] : ServiceYear::MonthsOf(serviceYear)) {
        MonthlySummary m = ComputeMonth(year, month, reports, map);
        y.Months.push_back(
            {year, month, m.PublishersReporting, activePublishers, m.TotalHours(), m.TotalBibleStudies});
        reporting += m.PublishersReporting;
        studies += m.TotalBibleStudies;
        y.TotalHours += m.TotalHours();
    }
    // Months without reports are in the divisor too: 10, 0 and 20 reporting over three months
    // would average 10.
    const auto n = static_cast<double>(y.Months.size());
    y.AveragePublishersReporting = n > 0 ? reporting / n : 0;
    y.AverageBibleStudies = n > 0 ? studies / n : 0;
    return y;
}

PublisherActivity ComputePublisherActivity(std::int32_t year, std::int32_t month,
                                           std::span<const FieldServiceReport> reports,
                                           std::span<const Person> people, std::int32_t inactiveAfter) {
    // Reduces the reports to the fields activity needs, so both overloads give the same result.
    std::vector<entities::FieldServiceReportMonth> months;
    months.reserve(reports.size());
    for (const auto& r : reports) months.push_back({r.PersonId, r.Year, r.Month, r.Participated, r.Hours});
    return ComputePublisherActivity(year, month, months, people, inactiveAfter);
}

PublisherActivity ComputePublisherActivity(std::int32_t year, std::int32_t month,
                                           std::span<const entities::FieldServiceReportMonth> reports,
                                           std::span<const Person> people, std::int32_t inactiveAfter) {
    std::unordered_map<Guid, std::set<std::int32_t>> reported;
    for (const auto& r : reports)
        if (IsCountingReport(r)) reported[r.PersonId].insert(MonthIndex(r.Year, r.Month));

    enum class State { None, Active, Irregular, Reactivated, Inactive };
    const std::int32_t target = MonthIndex(year, month);
    const std::int32_t n = inactiveAfter;
    PublisherActivity a;
    for (const Person& p : people) {
        // Idle persons stay in here, unlike in ComputeWarnings, which takes active ones only.
        if (!FieldServiceRoster::IsPublisher(p) || p.Status == PersonStatus::Moved) continue;
        auto it = reported.find(p.Id);
        // Someone who has not yet reported by the target month is in none of the counts.
        if (it == reported.end() || *it->second.begin() > target) continue;
        const auto& months = it->second;
        State state = State::None;
        std::int32_t streak = 0, missed = 0;
        // Steps month by month, which relies on MonthIndex giving consecutive months consecutive
        // numbers across a year's end. With n = 6 and a report in month 1 only, months 2 to 6 are
        // Irregular and month 7, the sixth miss, is Inactive. Reports from month 9 on make it
        // Reactivated, and the sixth in a row, in month 14, Active.
        for (std::int32_t m = *months.begin(); m <= target; ++m) {
            if (months.count(m)) {
                missed = 0;
                ++streak;
                if (state == State::None)
                    state = State::Active;
                else if (state == State::Inactive)
                    state = State::Reactivated;
                // Kept apart from the chain above so that with n = 1 a returning person becomes
                // Active in the same month.
                if ((state == State::Irregular || state == State::Reactivated) && streak >= n)
                    state = State::Active;
            } else {
                streak = 0;
                ++missed;
                // Must be tested first, or the nth miss of a person still Active or Reactivated
                // would give Irregular.
                if (missed >= n)
                    state = State::Inactive;
                else if (state == State::Active || state == State::Reactivated)
                    state = State::Irregular;
            }
        }
        switch (state) {
            case State::Active:
                ++a.Active;
                break;
            case State::Irregular:
                // Irregular and reactivated persons are also part of Active, so the figures must
                // not be added together.
                ++a.Active, ++a.Irregular;
                break;
            case State::Reactivated:
                ++a.Active, ++a.Reactivated;
                break;
            case State::Inactive:
                ++a.Inactive;
                // True only in the month of the nth miss; one month later missed is n + 1 and the
                // person is merely inactive.
                if (missed == n) ++a.NewlyInactive;
                break;
            case State::None:
                break;
        }
    }
    return a;
}

std::vector<PublisherWarning> ComputeWarnings(std::int32_t year, std::int32_t month,
                                              std::span<const FieldServiceReport> reports,
                                              std::span<const Person> people, std::int32_t threshold) {
    std::unordered_map<Guid, std::int32_t> lastParticipated;
    for (const auto& r : reports) {
        // Stricter than IsCountingReport: hours without the participation mark do not end a gap.
        if (!r.Participated) continue;
        const std::int32_t index = MonthIndex(r.Year, r.Month);
        auto [it, added] = lastParticipated.emplace(r.PersonId, index);
        if (!added) it->second = std::max(it->second, index);
    }
    const std::int32_t target = MonthIndex(year, month);
    std::vector<PublisherWarning> warnings;
    for (const Person& p : people) {
        if (!FieldServiceRoster::IsPublisher(p) || p.Status != PersonStatus::Active) continue;
        Optional<std::int32_t> gap;
        if (auto it = lastParticipated.find(p.Id); it != lastParticipated.end()) gap = target - it->second;
        // A report for the target month or a later one means no warning; a person with no report
        // at all has no gap and goes on.
        if (gap && *gap <= 0) continue;
        // The threshold is tested before the gap of one. With threshold 3, gaps of 1, 2 and 3 give
        // Low, Medium and High; with threshold 1, a gap of 1 is already High.
        WarningLevel level = !gap || *gap >= threshold ? WarningLevel::High
                             : *gap == 1               ? WarningLevel::Low
                                                       : WarningLevel::Medium;
        warnings.push_back({p.Id, p.DisplayName, gap, level});
    }
    auto gapOf = [](const PublisherWarning& w) {
        // The largest value puts those who never reported at the top of the list.
        return w.MonthsSinceLastReport.value_or(std::numeric_limits<std::int32_t>::max());
    };
    auto nameOf = [](const PublisherWarning& w) {
        return w.Name ? std::string_view(*w.Name) : std::string_view();
    };
    std::stable_sort(warnings.begin(), warnings.end(),
                     [&](const PublisherWarning& a, const PublisherWarning& b) {
                         // Longest gap first, then by name; an absent name sorts as an empty one.
                         if (gapOf(a) != gapOf(b)) return gapOf(a) > gapOf(b);
                         return CultureCompareIgnoreCase(nameOf(a), nameOf(b)) < 0;
                     });
    return warnings;
}

}  // namespace tavrel::core::reporting::FieldServiceSummary
