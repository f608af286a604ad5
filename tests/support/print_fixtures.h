#pragma once
// Sample data for the printouts: a ridedorudure with three groups, people with addresses (one with a hostile
// name), weekly meeting times and an assignment for every meeting of the chosen weeks.
#include "core/printing/field_service_schedule_printer.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/printing/public_witnessing_approved_printer.h"

namespace tavrel::test {

inline constexpr const char* kHostileDisplayName = "<script>alert(\"x\")</script> & Co";
inline constexpr const char* kHostileLastName = "<b>Bold</b>";
inline constexpr const char* kHostileFirstName = "\"Quote\" & 'Apos'";

// People with ids 1.., groups "1 North", "2 South", "3 East"; meeting times Monday to Saturday 09:30, Wednesday
// 18:00 and Saturday 10:30; every meeting of the weeks from firstMonday assigned (the first host is the hostile
// person).
core::printing::FieldServiceScheduleInput ScheduleFixture(Date firstMonday, int weeks);
Guid FixtureId(int n);

// The printouts that grow with the people, at `count` people: 200 groups "1 Gruppe Süd-Öst".. (ids 1000..) and
// people of accented names, the number 10000 + i in each last name (ids 100000 + i), in turn in each group and
// privilege, every one approved for public witnessing.
struct LargePrintouts {
    core::printing::GroupsSheetInput Sheet;
    core::printing::PublicWitnessingInput Approved;
};
LargePrintouts LargePrintoutInputs(int count);

}  // namespace tavrel::test
