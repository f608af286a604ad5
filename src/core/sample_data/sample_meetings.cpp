// The run's closing steps: reports, attendance, cleaning rota, meeting tasks, field-service meeting times and
// their occurrences, events, notices and local-needs topics.
#include "core/entities/communication.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/meetings.h"
#include "core/sample_data/sample_run.h"
#include "core/sample_data/sample_texts.h"
#include "core/scheduling/schedule_texts.h"
#include "core/storage/repository.h"

namespace tavrel::core::sample_data {
namespace {

using namespace entities;

// The current month and the five before it.
constexpr int kReportMonths = 6;
// Used to index PersonIds without a size check, so at least this many people must have been seeded
// before.
constexpr int kReportPeople = 72;
// Cleaning cycles through the first five entries of GroupIds, which must all exist.
constexpr int kGroupRotation = 5;
// The weekdays of the two sample meeting schedules, midweek first.
constexpr DayOfWeek kMeetingDays[] = {DayOfWeek::Wednesday, DayOfWeek::Sunday};
// The group index of each sample field-service slot, in slot order.
constexpr std::size_t kSlotGroups[] = {0, 1, 2};

// Writes 6 times 72, or 432 reports. The pattern comes from the person's index, so a person has
// the same flags and study count in each month; only the hours are drawn. The report id is made
// from person, year and month, so another run in the same month reaches the same reports.
void SeedReports(SampleRun& run) {
    for (int m = 0; m < kReportMonths; ++m) {
        const Date month = run.Today.AddMonths(-m);
        for (int i = 0; i < kReportPeople; ++i) {
            const Guid& personId = run.PersonIds[static_cast<std::size_t>(i)];
            FieldServiceReport report;
            report.Id = FieldServiceReport::MakeId(personId, month.Year(), month.Month());
            report.PersonId = personId;
            report.Year = month.Year();
            report.Month = month.Month();
            report.Participated = i % 11 != 10;
            // Every fourth person gets 1 to 3 studies: index 0 gives 1, 4 gives 2, 8 gives 3 and
            // 12 gives 1 again. For the others the field keeps its default.
            if (i % 4 == 0) report.BibleStudies = i % 3 + 1;
            // Hours run from 45 to 69. Only every sixth person takes a draw, so changing this
            // condition shifts all later draws of the run.
            if (i % 6 == 0) report.Hours = 45 + run.Random.Next(25);
            report.AuxiliaryPioneer = i % 13 == 0;
            report.UpdatedAt = run.Now;
            report.UpdatedBy = Guid::Empty();
            run.Repository.FieldService().SaveFieldServiceReport(report);
            ++run.ReportCount;
        }
    }
}

// Covers past meetings up to and including today, all Wednesdays first and then all Sundays, with
// 25 or 26 dates for each weekday. In-person figures run from 70 to 104 and online ones from 0 to
// 11.
void SeedAttendance(SampleRun& run) {
    for (DayOfWeek day : kMeetingDays)
        for (Date d = FirstOnOrAfter(run.Today.AddDays(-180), day); d <= run.Today; d = d.AddDays(7)) {
            MeetingAttendance attendance;
            attendance.Date = d;
            attendance.InPerson = 70 + run.Random.Next(35);
            attendance.Online = run.Random.Next(12);
            attendance.UpdatedAt = run.Now;
            attendance.UpdatedBy = Guid::Empty();
            run.Repository.MeetingAttendance().SaveMeetingAttendance(attendance);
            ++run.AttendanceCount;
        }
}

void SeedCleaning(SampleRun& run) {
    // Without this return, front() below would be called on an empty list. The step takes no
    // random draws, so skipping it leaves the later steps' values unchanged.
    if (run.CleaningDuties.empty()) return;
    std::size_t k = 0;
    // Twelve or thirteen Mondays, from four weeks back to eight weeks ahead. The rotation starts
    // at the first Monday of this window, not at a fixed calendar week, so a run one week later
    // gives the same week the preceding group in the cycle.
    for (Date d = FirstOnOrAfter(run.Today.AddDays(-28), DayOfWeek::Monday); d <= run.Today.AddDays(56);
         d = d.AddDays(7)) {
        CleaningAssignment row;
        row.WeekStart = d;
        row.DutyTypeId = run.CleaningDuties.front().Id;
        row.ServiceGroupId = run.GroupIds[k % kGroupRotation];
        ++k;
        row.UpdatedAt = run.Now;
        row.UpdatedBy = Guid::Empty();
        run.Repository.Cleaning().UpsertCleaningAssignment(row);
    }
}

// Fills every meeting-task duty for six weeks either side of today. With no such duties nothing is
// written or drawn.
void SeedMeetingTasks(SampleRun& run) {
    for (DayOfWeek day : kMeetingDays)
        for (Date d = FirstOnOrAfter(run.Today.AddDays(-42), day); d <= run.Today.AddDays(42);
             d = d.AddDays(7))
            for (const DutyType& duty : run.MeetingTaskDuties) {
                MeetingTaskAssignment task;
                task.Date = d;
                task.DutyTypeId = duty.Id;
                task.Position = 1;
                // Each duty is picked on its own, so one brother may hold several duties at the
                // same meeting.
                task.PersonId = run.BrotherIds[Pick(run.Random, run.BrotherIds.size())];
                task.UpdatedAt = run.Now;
                task.UpdatedBy = Guid::Empty();
                run.Repository.MeetingTasks().SaveMeetingTaskAssignment(task);
                ++run.MeetingTaskCount;
            }
}

void SeedMeetingTimes(SampleRun& run) {
    const auto slots = SampleFieldServiceSlots();
    // The index k ties together the slot, its fixed id and its group: k = 1 is Thursday 17:00 with
    // MeetingTimeId(2) and group index 1. A further slot would need an entry in all three lists.
    for (std::size_t k = 0; k < slots.size(); ++k) {
        FieldServiceMeetingTime time;
        time.Id = SampleMeetingTimeIds()[k];
        time.DayOfWeek = slots[k].Day;
        time.StartTime = slots[k].Start;
        time.Location = std::string(scheduling::kKingdomHallText);
        time.GroupIds = List<Guid>{run.GroupIds[kSlotGroups[k]]};
        time.UpdatedAt = run.Now;
        time.UpdatedBy = Guid::Empty();
        run.Repository.FieldService().SaveFieldServiceMeetingTime(time);
    }
}

// Writes dated occurrences from four weeks back to 120 days ahead, 21 or 22 for each slot. No id
// is set here; the date and start time taken from the slot are what
// IsLeftoverSampleFieldServiceSlot can later match.
void SeedFieldServiceAssignments(SampleRun& run) {
    for (const FieldServiceSlot& slot : SampleFieldServiceSlots())
        for (Date d = FirstOnOrAfter(run.Today.AddDays(-28), slot.Day); d <= run.Today.AddDays(120);
             d = d.AddDays(7)) {
            FieldServiceAssignment assignment;
            assignment.Date = d;
            assignment.StartTime = slot.Start;
            // The order of these three picks decides who gets which role. They are independent, so
            // one person may have more than one; the host comes from all people, the other two
            // from the brothers.
            assignment.ConductorId = run.BrotherIds[Pick(run.Random, run.BrotherIds.size())];
            assignment.HostId = run.PersonIds[Pick(run.Random, run.PersonIds.size())];
            assignment.TechnicianId = run.BrotherIds[Pick(run.Random, run.BrotherIds.size())];
            assignment.UpdatedAt = run.Now;
            assignment.UpdatedBy = Guid::Empty();
            run.Repository.FieldService().SaveFieldServiceAssignment(assignment);
            ++run.FieldServiceAssignmentCount;
        }
}

void SeedEvents(SampleRun& run) {
    // Takes the event by value, so the time stamp goes on the copy that is saved and not on the
    // caller's object.
    auto save = [&run](RidedorudureEvent event) {
        event.UpdatedAt = run.Now;
        event.UpdatedBy = Guid::Empty();
        run.Repository.Events().SaveRidedorudureEvent(event);
    };
    // The visit spans four days, from day 30 to day 33 after today, so it sets SingleDay to false
    // along with an end date. The other two events set neither field. Since the ids are fixed, a
    // later run moves the same three events to new dates.
    RidedorudureEvent visit;
    visit.Id = EventId(1);
    visit.Type = RidedorudureEventType::CircuitOverseerVisit;
    visit.Name = std::string(texts::kVisitTitle);
    visit.StartDate = run.Today.AddDays(30);
    visit.SingleDay = false;
    visit.EndDate = run.Today.AddDays(33);
    visit.CircuitOverseerName = std::string(texts::kCircuitOverseerName);
    save(visit);

    RidedorudureEvent convention;
    convention.Id = EventId(2);
    convention.Type = RidedorudureEventType::ConventionA;
    convention.Name = RidedorudureEventTypes::Label(RidedorudureEventType::ConventionA);
    convention.StartDate = run.Today.AddDays(60);
    save(convention);

    RidedorudureEvent third;
    third.Id = EventId(3);
    third.Type = RidedorudureEventType::Kind3;
    third.Name = std::string(texts::kThirdEventTitle);
    third.StartDate = run.Today.AddDays(20);
    save(third);
}

// The position in the title list gives both the id and the display ordinal, so reordering titles
// puts them on different rows. Nothing is deleted here: after a title is removed from the list,
// its row from an earlier run remains.
void SeedNotices(SampleRun& run) {
    for (std::size_t i = 0; i < texts::kNoticeTitles.size(); ++i) {
        NoticeBoardItem item;
        item.Id = NoticeId(static_cast<int>(i));
        item.Category = NoticeCategory::Default;
        item.Title = std::string(texts::kNoticeTitles[i]);
        item.DisplayDate = run.Today;
        item.Ordinal = static_cast<std::int32_t>(i);
        item.UpdatedAt = run.Now;
        item.UpdatedBy = Guid::Empty();
        run.Repository.NoticeBoard().SaveNoticeBoardItem(item);
    }
}

void SeedLocalNeeds(SampleRun& run) {
    LocalNeedsTopic first;
    first.Id = LocalNeedsTopicId(1);
    first.Title = std::string(texts::kTopic1Title);
    first.Description = std::string(texts::kTopic1Description);
    first.UpdatedAt = run.Now;
    first.UpdatedBy = Guid::Empty();
    run.Repository.LocalNeeds().SaveLocalNeedsTopic(first);

    // This topic leaves the description at its default, so the sample holds one topic with a
    // description and one without.
    LocalNeedsTopic second;
    second.Id = LocalNeedsTopicId(2);
    second.Title = std::string(texts::kTopic2Title);
    second.UpdatedAt = run.Now;
    second.UpdatedBy = Guid::Empty();
    run.Repository.LocalNeeds().SaveLocalNeedsTopic(second);
}

}  // namespace

// The people, brothers, groups and duties in the run must be filled before this call. Reports,
// attendance, meeting tasks and field-service assignments draw from the same generator, so
// changing their order, or how many draws one takes, changes the values of those that follow. The
// other steps take no draws.
void SeedMeetingsAndEvents(SampleRun& run) {
    SeedReports(run);
    SeedAttendance(run);
    SeedCleaning(run);
    SeedMeetingTasks(run);
    SeedMeetingTimes(run);
    SeedFieldServiceAssignments(run);
    SeedEvents(run);
    SeedNotices(run);
    SeedLocalNeeds(run);
}

}  // namespace tavrel::core::sample_data
