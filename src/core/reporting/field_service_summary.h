#pragma once
// Field-service arithmetic over already-read people and monthly reports: month and service-year totals,
// the activity of publishers and overdue reports. Pure functions, no store.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/common/types.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/reporting/field_service_roster.h"

namespace tavrel::core::reporting {

// The totals of one category in one month.
struct CategoryTotals {
    std::int32_t ReportCount = 0;
    std::int32_t TotalHours = 0;
    std::int32_t TotalBibleStudies = 0;
    std::int32_t TotalCreditHours = 0;
    friend bool operator==(const CategoryTotals&, const CategoryTotals&) = default;
};

// The whole ridedorudure's figures for one month.
struct MonthlySummary {
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t PublishersReporting = 0;
    std::int32_t TotalBibleStudies = 0;
    CategoryTotals Publishers;
    CategoryTotals AuxiliaryPioneers;
    CategoryTotals RegularPioneers;
    CategoryTotals SpecialPioneers;

    std::int32_t TotalHours() const {
        return Publishers.TotalHours + AuxiliaryPioneers.TotalHours + RegularPioneers.TotalHours +
               SpecialPioneers.TotalHours;
    }
    friend bool operator==(const MonthlySummary&, const MonthlySummary&) = default;
};

// One month of a service year.
struct ServiceYearMonth {
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t PublishersReporting = 0;
    std::int32_t ActivePublishers = 0;
    std::int32_t TotalHours = 0;
    std::int32_t TotalBibleStudies = 0;
    friend bool operator==(const ServiceYearMonth&, const ServiceYearMonth&) = default;
};

// A whole service year, September to August.
struct ServiceYearSummary {
    std::int32_t ServiceYear = 0;
    std::vector<ServiceYearMonth> Months;
    double AveragePublishersReporting = 0;
    double AverageBibleStudies = 0;
    std::int32_t TotalHours = 0;
    friend bool operator==(const ServiceYearSummary&, const ServiceYearSummary&) = default;
};

// A publisher whose reports are overdue; no month count when the person never reported.
struct PublisherWarning {
    Guid PersonId;
    Text Name;
    Optional<std::int32_t> MonthsSinceLastReport;
    WarningLevel Level = WarningLevel::Low;
    friend bool operator==(const PublisherWarning&, const PublisherWarning&) = default;
};

// Publishers by activity state at one month; Irregular and Reactivated are part of Active, NewlyInactive
// of Inactive.
struct PublisherActivity {
    std::int32_t Active = 0;
    std::int32_t Irregular = 0;
    std::int32_t Inactive = 0;
    std::int32_t NewlyInactive = 0;
    std::int32_t Reactivated = 0;
    friend bool operator==(const PublisherActivity&, const PublisherActivity&) = default;
};

// Month, service-year, activity and overdue figures.
namespace FieldServiceSummary {

// People by id; the persons must outlive the map.
using PersonMap = std::unordered_map<Guid, const entities::Person*>;
// ArgumentError when two persons share an id.
PersonMap MapById(std::span<const entities::Person> people);

// Consecutive months differ by 1 across year boundaries.
constexpr std::int32_t MonthIndex(std::int32_t year, std::int32_t month) { return year * 12 + month - 1; }
// Participated, or at least one hour.
bool IsCountingReport(const entities::FieldServiceReport& report);
bool IsCountingReport(const entities::FieldServiceReportMonth& report);

// Reports of other months and of persons not in the map are ignored.
MonthlySummary ComputeMonth(std::int32_t year, std::int32_t month,
                            std::span<const entities::FieldServiceReport> reports, const PersonMap& people);
// ArgumentError when two persons share an id.
ServiceYearSummary ComputeServiceYear(std::int32_t serviceYear,
                                      std::span<const entities::FieldServiceReport> reports,
                                      std::span<const entities::Person> people);
// The state of every publisher at the month; `inactiveAfter` missed months make one inactive and as many
// reported months in a row make an irregular or reactivated one plainly active.
PublisherActivity ComputePublisherActivity(std::int32_t year, std::int32_t month,
                                           std::span<const entities::FieldServiceReportMonth> reports,
                                           std::span<const entities::Person> people,
                                           std::int32_t inactiveAfter);
PublisherActivity ComputePublisherActivity(std::int32_t year, std::int32_t month,
                                           std::span<const entities::FieldServiceReport> reports,
                                           std::span<const entities::Person> people,
                                           std::int32_t inactiveAfter);
// Active publishers without a participated report for the month; longest gap (never reported) first, then
// by name ignoring case; stable.
std::vector<PublisherWarning> ComputeWarnings(std::int32_t year, std::int32_t month,
                                              std::span<const entities::FieldServiceReport> reports,
                                              std::span<const entities::Person> people,
                                              std::int32_t threshold);

}  // namespace FieldServiceSummary

}  // namespace tavrel::core::reporting
