#pragma once
// The choices of the auto-assignment dialog (its pages namespace) that the monthly run takes.
#include "core/common/date_time.h"

namespace tavrel::core::scheduling {

struct AutoAssignOptions {
    Date Month;  // the first day of the month to fill
    bool Conductor = false;
    bool Host = false;
    bool Technician = false;
    bool KeepExisting = false;  // leave every role that holds a value as it is

    AutoAssignOptions() = default;
    AutoAssignOptions(Date month, bool conductor, bool host, bool technician, bool keepExisting)
        : Month(month), Conductor(conductor), Host(host), Technician(technician), KeepExisting(keepExisting) {}

    friend bool operator==(const AutoAssignOptions&, const AutoAssignOptions&) = default;
};

}  // namespace tavrel::core::scheduling
