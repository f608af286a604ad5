/*
 * Holds the helpers that the weekly overview and the weekly programme share, and builds the
 * programme's blocks for one week. The helpers work out the meeting dates, match duty names to
 * ids, collect the people on a duty, and sort and label the programme parts. BuildWeekBlocks reads
 * the week from the repository, computes the midweek clock times as a running chain and then fills
 * blocks 0 to 8, whose positions are fixed. Two events change its course: a convention fills block
 * 0 and ends the work, and a circuit overseer's visit replaces the study, the speaker and the end
 * of the weekend meeting.
 */
#include "core/printing/weekly_programme_blocks.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/common/date_format.h"
#include "core/common/text_forms.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/life_and_ministry/life_and_ministry_duties.h"
#include "core/printing/report_html.h"
#include "core/printing/weekly_programme_printer.h"

namespace tavrel::core::printing {

using entities::LifeAndMinistryMeeting;
using entities::LifeAndMinistryPart;
using entities::RidedorudureEvent;
using life_and_ministry::LifeAndMinistryDuties;
using entities::MeetingSection;
namespace rules = events::RidedorudureEventRules;
namespace wt = week_texts;

namespace {

// Counts from a week that starts on the weekday with value 1: value 1 gives 0 days, 3 gives 2, and
// 0 gives 6, the last day. The result stays within first and first + 6, but is the wanted weekday
// only if first has the value 1.
Date Offset(Date first, DayOfWeek day) { return first.AddDays((static_cast<int>(day) + 6) % 7); }

// Wraps around midnight: 23:58 plus 5 minutes is 00:03. In C++ the remainder of a negative number
// is negative, so 00:02 minus 5 gives -3 minutes, and adding a day makes it 23:57.
TimeOfDay AddMinutes(TimeOfDay time, std::int64_t minutes) {
    std::int64_t ticks = (time.Ticks() + minutes * kTicksPerMinute) % kTicksPerDay;
    return TimeOfDay::FromTicks(ticks < 0 ? ticks + kTicksPerDay : ticks);
}

}  // namespace

// Last is the seventh day and belongs to the week. The first day is taken as given and not moved
// to a week start.
MeetingWeek::MeetingWeek(Date first, DayOfWeek midweekDay, DayOfWeek weekendDay)
    : First(first),
      Last(first.AddDays(6)),
      Midweek(Offset(first, midweekDay)),
      Weekend(Offset(first, weekendDay)) {}

DayOfWeek MeetingDay(const std::optional<entities::RidedorudureMeetingSchedule>& schedule,
                     DayOfWeek fallback) {
    return schedule ? schedule->DayOfWeek : fallback;
}

// Takes in only duty types of the MeetingTasks section, so a duty of the same name elsewhere is
// never found. Keys ignore case; when two names give the same key, the first duty type keeps it.
MeetingDutyIds::MeetingDutyIds(const std::vector<entities::DutyType>& dutyTypes)
    : collator_(CultureCollator::Strength::IgnoreCase) {
    for (const entities::DutyType& d : dutyTypes)
        if (d.Section == entities::DutySection::MeetingTasks)
            ids_.try_emplace(collator_.Key(d.Name.value_or("")), d.Id);
}

// Has to build the key with the same collator as the constructor, or stored names would not be
// found. No match gives nullopt, which TaskPeople turns into an empty text.
std::optional<Guid> MeetingDutyIds::Find(std::string_view name) const {
    auto it = ids_.find(collator_.Key(name));
    if (it == ids_.end()) return std::nullopt;
    return it->second;
}

// Built on the first call and kept for the rest of the run. Both printers address the names by
// position, so the order of the catalogue decides which duty stands in which cell.
const std::array<std::string, 5>& PrintedMeetingDuties() {
    static const std::array<std::string, 5> names = [] {
        std::array<std::string, 5> out;
        std::size_t n = 0;
        // The check on n stops at five names, so further catalogue items are ignored and never
        // written past the array. With fewer than five, the remaining entries are empty strings.
        for (const auto& item : entities::StandardDutyCatalog::Items())
            if (item.Section == entities::DutySection::MeetingTasks && n < out.size()) out[n++] = item.Name;
        return out;
    }();
    return names;
}

// Finds the duty's id by name, picks its tasks on that date, orders them by Position and joins the
// names. An unknown duty, or one with nobody assigned, gives an empty text.
std::string TaskPeople(const std::vector<entities::MeetingTaskAssignment>& tasks, const MeetingDutyIds& ids,
                       std::string_view dutyName, Date date, const PersonNameOf& name) {
    std::optional<Guid> id = ids.Find(dutyName);
    if (!id) return {};
    std::vector<const entities::MeetingTaskAssignment*> on;
    for (const auto& t : tasks)
        if (t.DutyTypeId == *id && t.Date == date) on.push_back(&t);
    // Stable, so tasks with equal Position stay in the order of the tasks passed in.
    std::stable_sort(on.begin(), on.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
    std::string out;
    for (const auto* t : on) {
        std::string n = name(t->PersonId);
        // Skipping comes before the separator is added, so a person without a name leaves no stray
        // separator behind.
        if (n.empty()) continue;
        if (!out.empty()) out += kNameSeparator;
        out += n;
    }
    return out;
}

// Labels and values are plain text and pass through Html here, so passing finished markup would
// convert it a second time. There are always four cells; an empty second pair still holds its
// place.
std::string LabelPairRow(std::string_view label1, std::string_view value1, std::string_view label2,
                         std::string_view value2) {
    return "<tr><td class=\"lb\">" + Html(label1) + "</td><td>" + Html(value1) + "</td><td class=\"lb\">" +
           Html(label2) + "</td><td>" + Html(value2) + "</td></tr>";
}

// The result points into meeting.Parts: the meeting must outlive it and its parts must not be
// changed meanwhile. Parts with the same Ordinal keep their stored order.
std::vector<const LifeAndMinistryPart*> SectionParts(const LifeAndMinistryMeeting& meeting,
                                                     MeetingSection section) {
    std::vector<const LifeAndMinistryPart*> parts;
    for (const auto& p : meeting.Parts)
        if (p.Section == section) parts.push_back(&p);
    std::stable_sort(parts.begin(), parts.end(), [](auto* a, auto* b) { return a->Ordinal < b->Ordinal; });
    return parts;
}

// Gives plain text, so the caller still has to apply Html. The number and its separator come first
// if there is a number, then the title, or the part type when the title is blank.
std::string PartLabel(const LifeAndMinistryPart& part) {
    std::string out =
        part.Number ? fmt::format("{}{}", *part.Number, wt::kPartNumberSeparator) : std::string();
    // The study has a fixed title, and its own Title is ignored even when filled in.
    if (LifeAndMinistryDuties::IsCbs(part)) return out + std::string(wt::kStudyTitle);
    return out + (IsBlank(part.Title) ? part.PartType.value_or("") : *part.Title);
}

// Missing minutes give an empty text, while a stored 0 is printed as 0.
std::string PartMinutes(const LifeAndMinistryPart& part) {
    if (!part.Minutes) return {};
    return fmt::format("{}{}{}", wt::kMinutesOpen, *part.Minutes, wt::kMinutesClose);
}

// Reads each list from the repository only when the talk needs it: a title or speaker name typed
// in by hand takes the place of the lookup, and the list then stays empty.
WeekendTalk ReadWeekendTalk(storage::IRidedorudureRepository& repository,
                            const entities::PublicTalkMeeting& talk) {
    std::vector<entities::PublicTalkOutline> outlines;
    std::vector<entities::Speaker> speakers;
    std::vector<entities::ExternalRidedorudure> ridedorudures;
    if (IsBlank(talk.OutlineTitleOverride) && talk.OutlineId)
        outlines = repository.PublicTalks().GetAllPublicTalkOutlines();
    if (IsBlank(talk.SpeakerNameOverride) && talk.SpeakerId) {
        speakers = repository.PublicTalks().GetAllSpeakers();
        auto s = std::find_if(speakers.begin(), speakers.end(),
                              [&](const auto& x) { return x.Id == *talk.SpeakerId; });
        // The external list is needed only when the speaker was found and has a link to it, so an
        // unknown speaker id costs no further query.
        if (s != speakers.end() && s->RidedorudureId)
            ridedorudures = repository.PublicTalks().GetAllExternalRidedorudures();
    }
    // Created last because the lists must be filled first; they are declared before it and so
    // outlive it.
    entities::PublicTalkDirectory directory(outlines, speakers, ridedorudures);
    return {directory.TalkText(talk, false), directory.SpeakerText(talk), directory.RidedorudureText(talk)};
}

// ---- the programme's week blocks ----

namespace {

// Calls fill immediately, so the block lambdas may refer to locals of BuildWeekBlocks.
std::string Fragment(const std::function<void(std::string&)>& fill) {
    std::string out;
    fill(out);
    return out;
}

// title and time are plain text, while right is finished markup and style is raw CSS, both written
// unchanged. Both spans are always written, so the bar keeps its two sides even when the time or
// right text is empty.
void Bar(std::string& b, std::string_view cssClass, std::string_view title, std::string_view time,
         std::string_view right, std::string_view style) {
    b += "<div class=\"bar ";
    b += cssClass;
    b += "\" style=\"";
    b += style;
    b += "\"><span class=\"bt\">";
    if (!time.empty()) b += Html(time) + " ";
    b += Html(title);
    b += "</span><span class=\"br\">";
    b += right;
    b += "</span></div>";
}

// One programme line: a time cell, a head cell holding finished markup, and up to two name cells.
void Line(std::string& b, std::string_view time, std::string_view headHtml, std::string_view name1 = {},
          std::string_view name2 = {}) {
    // Always four cells, so lines without a time or a second name still fit the table's columns.
    b += "<tr><td class=\"tm\">" + Html(time) + "</td><td class=\"hd\">";
    b += headHtml;
    b += "</td><td class=\"nm\">" + Html(name1) + "</td><td class=\"nm\">" + Html(name2) + "</td></tr>";
}

void Row2(std::string& b, std::string_view label1, std::string_view value1, std::string_view label2,
          std::string_view value2) {
    b += LabelPairRow(label1, value1, label2, value2);
}

constexpr std::string_view kLinesOpen = "<table class=\"lines\">";
constexpr std::string_view kTableEnd = "</table>";

void Empty(std::string& b) { b += "<div class=\"none\">" + Html(wt::kNothingText) + "</div>"; }

// Needs no check for minutes, since PartMinutes returns an empty text when there are none.
std::string PartHead(const LifeAndMinistryPart& part) {
    return "<span class=\"ph\">" + Html(PartLabel(part)) + "</span>" + Html(PartMinutes(part));
}

std::string SongNo(const Optional<std::int32_t>& number) {
    return number ? fmt::format("{}{}", *number, wt::kSongSuffix) : std::string();
}

// An unset time prints as nothing; all times are unset when the week has no midweek meeting.
std::string Hm(const std::optional<TimeOfDay>& time) { return time ? CommonTime(*time) : std::string(); }

// Prints the start date alone for a single-day event, a missing end date or an end equal to the
// start; otherwise the start, the separator and the end.
std::string EventDates(const RidedorudureEvent& e) {
    std::string out = FormatDate(e.StartDate, kDateLabelPattern, kInvariantLocale);
    if (!e.SingleDay && e.EndDate && *e.EndDate != e.StartDate)
        out += std::string(kRangeSeparator) + FormatDate(*e.EndDate, kDateLabelPattern, kInvariantLocale);
    return out;
}

// Pairs the entries as cleaning with duty 2, duty 0 with 3, and duty 1 with 4, so each of the five
// duties appears once. The cleaning text is the same for both meeting days; only people depends on
// the date.
std::string TaskBlock(std::string_view cleaningGroups, Date date,
                      const std::function<std::string(std::string_view, Date)>& people) {
    const auto& duty = PrintedMeetingDuties();
    std::string b = "<table class=\"duties\">";
    Row2(b, kCleaningTitle, cleaningGroups, duty[2], people(duty[2], date));
    Row2(b, duty[0], people(duty[0], date), duty[3], people(duty[3], date));
    Row2(b, duty[1], people(duty[1], date), duty[4], people(duty[4], date));
    return b + std::string(kTableEnd);
}

// A missing title and one of nothing but spaces both become empty, so a plain empty() check below
// is enough to choose the default wording.
std::string TrimmedOrEmpty(const Text& text) { return text ? Trim(*text) : std::string(); }

}  // namespace

// Both the week's data and the events shape the result. Callers rely on the positions: 0 to 4 are
// the midweek meeting with its duties, 5 to 8 the weekend meeting with its duties.
WeeklyProgramPrinter::WeekBlocks WeeklyProgramPrinter::BuildWeekBlocks(
    storage::IRidedorudureRepository& repository, Date week, const WeekProgrammeInput& input) {
    const MeetingWeek days(week, input.MidweekDay, input.WeekendDay);
    // Null when the week has no such event; both pointers are tested as flags from here on.
    const RidedorudureEvent* convention = rules::ConventionForWeek(input.Events, week);
    const RidedorudureEvent* visit = rules::CircuitOverseerForWeek(input.Events, week);
    const std::string overseer = visit && !IsBlank(visit->CircuitOverseerName)
                                     ? *visit->CircuitOverseerName
                                     : std::string(wt::kDefaultOverseer);
    const std::string serviceTalk = visit ? TrimmedOrEmpty(visit->ServiceTalkTitle) : std::string();
    const std::string publicTalk = visit ? TrimmedOrEmpty(visit->PublicTalkTitle) : std::string();
    const std::string concludingTalk = visit ? TrimmedOrEmpty(visit->ConcludingTalkTitle) : std::string();

    WeekBlocks blocks;
    // In a convention week only block 0 is filled, and the function returns before it reads any
    // meeting from the repository.
    if (convention) {
        blocks[0] = Fragment([&](std::string& b) {
            b += "<div class=\"conv\"><div class=\"ch\">" +
                 Html(ToUpperInvariant(entities::RidedorudureEventTypes::Label(convention->Type))) +
                 "</div><div>" + Html(EventDates(*convention)) + " " + Html(convention->Name) +
                 "</div></div>";
        });
        return blocks;
    }

    auto meetings = repository.MidweekMeetings().GetLifeAndMinistryMeetingsInRange(week, days.Last);
    auto talks = repository.PublicTalkMeetings().GetPublicTalkMeetingsInRange(week, days.Last);
    auto tasks = repository.MeetingTasks().GetMeetingTaskAssignmentsInRange(week, days.Last);
    auto groups = repository.GroupsAndLinks().GetAllServiceGroups();
    auto cleaning = repository.Cleaning().GetCleaningAssignmentsInRange(week, days.Last);
    // The range query may return rows that belong to another week start; only exact matches count
    // for this week.
    std::erase_if(cleaning, [&](const auto& c) { return c.WeekStart != week; });
    const MeetingDutyIds dutyIds(input.DutyTypes);
    // Both pointers refer into the local vectors and are null when the week has no such meeting;
    // with several in range the first one is used.
    const LifeAndMinistryMeeting* meeting = meetings.empty() ? nullptr : &meetings.front();
    const entities::PublicTalkMeeting* talk = talks.empty() ? nullptr : &talks.front();

    // An absent, empty or unknown id gives an empty name, so the blocks can pass ids on without
    // checking them.
    auto name = [&](const Optional<Guid>& id) -> std::string {
        if (!id || id->IsEmpty()) return {};
        auto it = input.Names.find(*id);
        return it == input.Names.end() ? std::string() : it->second;
    };
    auto people = [&](std::string_view duty, Date date) {
        return TaskPeople(tasks, dutyIds, duty, date, name);
    };

    std::unordered_map<Guid, std::string> groupNames;
    for (const auto& g : groups) groupNames.try_emplace(g.Id, g.Name.value_or(""));
    std::string cleaningGroups = [&] {
        // The two texts differ only for an unknown group: its key is empty, so it sorts ahead of
        // the named groups, while a placeholder is printed for it.
        std::vector<std::pair<std::string, std::string>> rows;  // order key, printed name
        for (const auto& c : cleaning) {
            auto it = groupNames.find(c.ServiceGroupId);
            rows.emplace_back(it == groupNames.end() ? std::string() : it->second,
                              it == groupNames.end() ? std::string(wt::kUnknownGroup) : it->second);
        }
        CultureCollator collator;
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return collator.Compare(a.first, b.first) < 0;
        });
        std::vector<std::string> seen;
        std::string out;
        for (const auto& r : rows) {
            // Compares the printed names, so several unknown groups, or one group on several
            // duties, appear once.
            if (std::find(seen.begin(), seen.end(), r.second) != seen.end()) continue;
            seen.push_back(r.second);
            if (!out.empty()) out += kNameSeparator;
            out += r.second;
        }
        return out;
    }();

    // Clock times of the midweek programme.
    std::array<std::optional<TimeOfDay>, 8> t{};
    std::vector<const LifeAndMinistryPart*> treasures, ministry, living;
    // Without a meeting this is skipped, so the times stay unset and the part lists empty.
    if (meeting) {
        treasures = SectionParts(*meeting, MeetingSection::Treasures);
        ministry = SectionParts(*meeting, MeetingSection::Ministry);
        living = SectionParts(*meeting, MeetingSection::Living);
        auto minutes = [](const LifeAndMinistryPart* p) -> std::int64_t { return p->Minutes.value_or(0); };
        std::int64_t tm = 0, mm = 0, other = 0, study = 0;
        // A part numbered 3 or higher adds one minute to its own length, and a part without a
        // number adds none: parts 1, 2 and 3 of 10, 10 and 4 minutes make 25.
        for (auto* p : treasures) tm += minutes(p) + (p->Number.value_or(0) >= 3 ? 1 : 0);
        // Every ministry part adds a minute: 3, 4 and 5 minutes make 15.
        for (auto* p : ministry) mm += minutes(p) + 1;
        // The conditional yields the variable itself, so each part's minutes go either to the
        // study or to the remaining parts.
        for (auto* p : living) (LifeAndMinistryDuties::IsCbs(*p) ? study : other) += minutes(p);
        // Each time builds on the one before, so the order matters and a change shifts everything
        // after it. With the sums 25 and 15, 15 minutes of other parts and a 30-minute study, the
        // start at 18:00 leads to 18:06, 18:31, 18:46, 18:51, 19:06, 19:40 and 19:45.
        t[0] = input.MidweekStart.value_or(TimeOfDay(18, 0));
        t[1] = AddMinutes(*t[0], 6);
        t[2] = AddMinutes(*t[1], tm);
        t[3] = AddMinutes(*t[2], mm);
        t[4] = AddMinutes(*t[3], 5);
        t[5] = AddMinutes(*t[4], other);
        // During a visit a fixed 30 minutes replaces the study's length, because the service talk
        // takes the study's place in block 3.
        t[6] = AddMinutes(*t[5], (visit ? 30 : study) + 4);
        t[7] = AddMinutes(*t[6], 5);
    }

    const std::string midweekDate = CommonDate(days.Midweek);
    // Printed without a meeting too: the date and labels remain, and times, songs and names are
    // blank.
    blocks[0] = Fragment([&](std::string& b) {
        b += "<div class=\"mh\">" + Html(wt::kMidweekTitle) + "</div>" + std::string(kLinesOpen);
        Line(b, midweekDate, Html(wt::kChairmanLabel), meeting ? name(meeting->ChairmanId) : "");
        Line(b, Hm(t[0]), Html(wt::kOpeningSongLabel), meeting ? SongNo(meeting->OpeningSong) : "");
        Line(b, "", Html(wt::kOpeningPrayerLabel), meeting ? name(meeting->OpeningPrayerId) : "");
        b += kTableEnd;
    });
    blocks[1] = Fragment([&](std::string& b) {
        Bar(b, "treasures", wt::kTreasuresTitle, Hm(t[1]), "", "");
        // Leaves the lambda after the notice, so everything below it may use meeting without a
        // null check.
        if (!meeting) return Empty(b);
        b += kLinesOpen;
        for (auto* p : treasures) Line(b, "", PartHead(*p), name(p->AssigneeId));
        b += kTableEnd;
    });
    blocks[2] = Fragment([&](std::string& b) {
        Bar(b, "ministry", wt::kMinistryTitle, Hm(t[2]), Html(wt::kMinistryRight), "");
        if (!meeting) return Empty(b);
        b += kLinesOpen;
        for (auto* p : ministry) Line(b, "", PartHead(*p), name(p->AssigneeId), name(p->AssistantId));
        Line(b, Hm(t[3]), Html(wt::kMiddleSongLabel), SongNo(meeting->MiddleSong));
        b += kTableEnd;
    });
    blocks[3] = Fragment([&](std::string& b) {
        Bar(b, "living", wt::kLivingTitle, Hm(t[4]), "", "");
        if (!meeting) return Empty(b);
        b += kLinesOpen;
        // During a visit the study part matches neither branch and prints nothing; the service
        // talk after the loop stands in for it at the same time, t[5].
        for (auto* p : living) {
            if (!LifeAndMinistryDuties::IsCbs(*p)) {
                Line(b, "", PartHead(*p), name(p->AssigneeId));
            } else if (!visit) {
                Line(b, Hm(t[5]), PartHead(*p), std::string(wt::kConductorLabel) + " " + name(p->AssigneeId),
                     std::string(wt::kReaderLabel) + " " + name(p->AssistantId));
            }
        }
        // Comes after all living parts, whatever place the study had among them. Without a title
        // of its own the talk gets the general wording.
        if (visit) {
            std::string text = serviceTalk.empty() ? std::string(wt::kServiceTalk)
                                                   : std::string(wt::kServiceTalkPrefix) + serviceTalk;
            Line(b, Hm(t[5]), Html(text), overseer);
        }
        Line(b, Hm(t[6]), Html(wt::kClosingSongLabel), SongNo(meeting->ClosingSong));
        Line(b, Hm(t[7]), Html(wt::kClosingPrayerLabel), name(meeting->ClosingPrayerId));
        b += kTableEnd;
    });
    blocks[4] = TaskBlock(cleaningGroups, days.Midweek, people);
    blocks[5] = Fragment([&](std::string& b) {
        b += "<div class=\"mh\">" + Html(wt::kWeekendTitle) + "</div>" + std::string(kLinesOpen);
        Line(b, CommonDate(days.Weekend), Html(wt::kChairmanLabel), talk ? name(talk->ChairmanId) : "");
        b += kTableEnd;
    });

    // Being true implies that talk is not null, so the uses of SpecialLabel below need no further
    // check, even in a visit week without a talk.
    const bool special = talk && !IsBlank(talk->SpecialLabel);
    WeekendTalk texts;
    // For a special label the texts stay empty and the outline and speaker lists are not read.
    if (talk && !special) texts = ReadWeekendTalk(repository, *talk);
    std::string speakerText = texts.Speaker;
    // The separator is added only when both the speaker and the second text are present.
    if (!texts.Speaker.empty() && !texts.SpeakerRidedorudure.empty())
        speakerText += std::string(wt::kSpeakerSeparator) + texts.SpeakerRidedorudure;

    blocks[6] = Fragment([&](std::string& b) {
        Bar(b, "talk", wt::kTalkTitle, "", "", "border-top-width:2pt");
        // A visit alone is enough to print the talk, since its title and speaker can come from the
        // event.
        if (!talk && !visit) return Empty(b);
        std::string title, speaker;
        if (visit) {
            // The first available title wins: the one entered for the visit, then the special
            // label, then the regular talk's title, then a placeholder. The speaker is the
            // overseer in all four cases.
            title = !publicTalk.empty()    ? publicTalk
                    : special              ? *talk->SpecialLabel
                    : !texts.Title.empty() ? texts.Title
                                           : std::string(wt::kVisitTalkPlaceholder);
            speaker = overseer;
        } else {
            title = special ? *talk->SpecialLabel : texts.Title;
            speaker = special ? std::string() : speakerText;
        }
        b += "<div class=\"talkline\"><span class=\"tt\">" + Html(title) + "</span><span class=\"sp\">" +
             Html(speaker) + "</span></div>";
    });
    blocks[7] = Fragment([&](std::string& b) {
        Bar(b, "study", visit ? wt::kVisitStudyBlockTitle : wt::kStudyBlockTitle, "", "", "");
        // Past this line, a missing visit means that talk is set, which the last branch depends
        // on.
        if (!talk && !visit) return Empty(b);
        b += kLinesOpen;
        // In a visit week the concluding talk replaces the reader, and the overseer is also shown
        // for the closing prayer, whatever the talk record holds.
        if (visit) {
            std::string text = concludingTalk.empty()
                                   ? std::string(wt::kConcludingTalk)
                                   : std::string(wt::kConcludingTalkPrefix) + concludingTalk;
            Line(b, "", Html(text), overseer);
            Line(b, "", Html(wt::kClosingPrayerLabel), overseer);
        } else {
            Line(b, "", Html(wt::kReaderLabel), name(talk->ReaderId));
            Line(b, "", Html(wt::kClosingPrayerLabel), name(talk->ClosingPrayerId));
        }
        b += kTableEnd;
    });
    // Uses the same cleaning groups as block 4, since cleaning is assigned by week; only the
    // duties are looked up for the weekend date.
    blocks[8] = TaskBlock(cleaningGroups, days.Weekend, people);
    return blocks;
}

}  // namespace tavrel::core::printing
