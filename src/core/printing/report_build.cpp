/*
 * Turns the chosen report kind into finished HTML, a title and an orientation. Most of the work
 * lies with the printers: each case passes the result of a printer's Read straight to its
 * BuildHtml, so the loaded data lives only for that call. Nothing is caught here, so an exception
 * from either step reaches the caller.
 */
#include "core/printing/report_build.h"

#include "core/printing/circuit_overseer_field_schedule_printer.h"
#include "core/printing/field_service_schedule_printer.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/printing/public_witnessing_approved_printer.h"

namespace tavrel::core::printing {

BuiltReport BuildReport(storage::IRidedorudureRepository& repository, const PrintOptions& o, Date today,
                        std::stop_token stop) {
    BuiltReport out;
    // Set ahead of the switch so that the early return below carries the orientation too.
    out.Landscape = PrintChoices::Landscape(o.Report, o.Landscape);
    switch (o.Report) {
        case PrintReport::FieldServiceSchedule: {
            // With no weeks the store is not read; Html stays unset and the title empty, which
            // tells the caller there is nothing to print.
            if (o.Weeks.empty()) return out;
            auto [first, last] = PrintChoices::MonthRange(o.Year, o.Month);
            FieldServiceScheduleOptions options{o.Weeks, o.Landscape, first, last};
            out.Html = FieldServiceSchedulePrinter::BuildHtml(FieldServiceSchedulePrinter::Read(repository.Schedule(), o.Weeks, stop), options);
            out.Title = PrintChoices::ScheduleTitle(o.Year, o.Month);
            return out;
        }
        case PrintReport::GroupsSheet:
            out.Html = GroupsSheetPrinter::BuildHtml(GroupsSheetPrinter::Read(repository.Schedule(), stop),
                                                     {o.ShowPrivileges, o.ShowSummary, o.IncludeInactive}, today);
            out.Title = PrintChoices::kGroupsTitle;
            return out;
        case PrintReport::PublicWitnessingApproved:
            out.Html = PublicWitnessingApprovedPrinter::BuildHtml(PublicWitnessingApprovedPrinter::Read(repository, stop), today);
            out.Title = PublicWitnessingApprovedPrinter::kTitle;
            return out;
        // Shares its body with the default, so a value without its own case also builds this
        // report and every path returns.
        case PrintReport::CircuitOverseerFieldSchedule:
        default: {
            auto [from, to] = PrintChoices::VisitProgrammeRange(today);
            out.Html = CircuitOverseerFieldSchedulePrinter::BuildHtml(CircuitOverseerFieldSchedulePrinter::Read(repository.Schedule(), stop),
                                                                      from, to, PrintChoices::PlanOnly(o.FullProgramme, o.PlanOnly));
            out.Title = PrintChoices::VisitProgrammeTitle(today);
            return out;
        }
    }
}

}  // namespace tavrel::core::printing
