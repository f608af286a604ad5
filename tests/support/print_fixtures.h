#pragma once
// Sample data for the printouts: a ridedorudure with three groups, people with addresses (one with a hostile
// name), weekly meeting times and an assignment for every meeting of the chosen weeks.
#include "core/printing/field_service_schedule_printer.h"

namespace tavrel::test {

inline constexpr const char* kHostileDisplayName = "<script>alert(\"x\")</script> & Co";
inline constexpr const char* kHostileLastName = "<b>Bold</b>";
inline constexpr const char* kHostileFirstName = "\"Quote\" & 'Apos'";

// People with ids 1.., groups "1 North", "2 South", "3 East"; meeting times Monday to Saturday 09:30, Wednesday
// 18:00 and Saturday 10:30; every meeting of the weeks from firstMonday assigned (the first host is the hostile
// person).
core::printing::FieldServiceScheduleInput ScheduleFixture(Date firstMonday, int weeks);
Guid FixtureId(int n);

}  // namespace tavrel::test
