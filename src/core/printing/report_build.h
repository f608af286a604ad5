#pragma once
// One report of the print page from the store: its HTML document, title and orientation.
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/printing/print_choices.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

struct PrintOptions {
    PrintReport Report = PrintReport::FieldServiceSchedule;
    int Year = 2000;
    int Month = 1;
    std::vector<Date> Weeks;  // the checked Mondays of the schedule
    bool Landscape = false;
    bool ShowPrivileges = true;
    bool ShowSummary = true;
    bool IncludeInactive = false;
    bool PlanOnly = false;
    bool FullProgramme = false;  // the full circuit overseer programme setting
};

struct BuiltReport {
    std::optional<std::string> Html;  // none: nothing to build (no week chosen)
    std::string Title;
    bool Landscape = false;
};

BuiltReport BuildReport(storage::IRidedorudureRepository& repository, const PrintOptions& options, Date today,
                        std::stop_token stop = {});

}  // namespace tavrel::core::printing
