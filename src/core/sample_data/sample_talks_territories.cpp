// The run's middle steps: outlines, the demonstration talks, weekend talks, territories with their addresses,
// boundary, assignments and images, the forced workbook import and the midweek assignees.
#include <fmt/format.h>

#include <exception>
#include <unordered_set>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/entities/meetings.h"
#include "core/entities/public_talks.h"
#include "core/entities/territories.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/sample_data/public_talk_demo_seeder.h"
#include "core/sample_data/sample_run.h"
#include "core/sample_data/sample_texts.h"
#include "core/storage/repository.h"

namespace tavrel::core::sample_data {
namespace {

using namespace entities;

// Centre of territory 1, the south-west square, not of the whole grid: rows grow to the north and
// columns to the east from here.
constexpr double kCentreLatitude = 47.205;
constexpr double kCentreLongitude = 19.135;
// Distance between neighbouring centres, counted in half-sizes. A square is 2 half-sizes wide, so
// 2.05 leaves a gap of 0.05 between neighbours before their corners are shifted.
constexpr double kGridFactor = 2.05;
constexpr int kGridRows = 3;
constexpr int kGridColumns = 4;
constexpr int kAddressesEach = 5;
// Needs at least 6 territories and 16 people, because the last assignment (i = 5) reads
// territoryIds[5] and PersonIds[15].
constexpr int kAssignments = 6;
constexpr int kImages = 3;
constexpr std::string_view kPointSeparator = ";";

// Id and number both come from the title's position, counted from 1, so reordering the titles
// would give existing outline ids other titles.
void SeedOutlines(SampleRun& run) {
    for (std::size_t i = 0; i < texts::kOutlineTitles.size(); ++i) {
        PublicTalkOutline outline;
        outline.Id = OutlineId(static_cast<int>(i) + 1);
        outline.Number = static_cast<std::int32_t>(i) + 1;
        outline.Title = std::string(texts::kOutlineTitles[i]);
        outline.IsActive = true;
        outline.UpdatedAt = run.Now;
        outline.UpdatedBy = Guid::Empty();
        run.Repository.PublicTalks().SavePublicTalkOutline(outline);
    }
}

// A talk on every Sunday from today to 180 days ahead that has none yet.
void SeedWeekendTalks(SampleRun& run) {
    // Speakers and outlines are read back from the store, so active ones that were there before
    // the run are drawn too.
    std::vector<Speaker> speakers;
    for (Speaker& speaker : run.Repository.PublicTalks().GetAllSpeakers())
        if (speaker.IsActive) speakers.push_back(std::move(speaker));
    std::vector<PublicTalkOutline> outlines;
    for (PublicTalkOutline& outline : run.Repository.PublicTalks().GetAllPublicTalkOutlines())
        if (outline.IsActive) outlines.push_back(std::move(outline));
    // Pick needs a list with at least one element. With no active speaker or outline no talk is
    // added and TalksAdded stays 0.
    if (speakers.empty() || outlines.empty()) return;

    // The range read, 200 days, reaches past the last Sunday the loop can visit, so no stored talk
    // within the 180 days is missed.
    std::unordered_set<Date> taken;
    for (const PublicTalkMeeting& meeting :
         run.Repository.PublicTalkMeetings().GetPublicTalkMeetingsInRange(run.Today, run.Today.AddDays(200)))
        taken.insert(meeting.Date);

    // With a Wednesday as today, the first Sunday is day 4 and the last is day 179, which makes 26
    // Sundays.
    for (Date d = FirstOnOrAfter(run.Today, DayOfWeek::Sunday); d <= run.Today.AddDays(180);
         d = d.AddDays(7)) {
        // A skipped Sunday makes no draws, so the values drawn for later Sundays depend on which
        // talks were already stored.
        if (taken.contains(d)) continue;
        PublicTalkMeeting meeting;
        meeting.Date = d;
        // The draws share one generator, so changing their order changes the data of this and each
        // later talk. Chairman, reader and host are drawn independently and may be the same
        // person.
        meeting.SpeakerId = speakers[Pick(run.Random, speakers.size())].Id;
        meeting.OutlineId = outlines[Pick(run.Random, outlines.size())].Id;
        meeting.SongNumber = run.Random.Next(1, 160);
        meeting.ChairmanId = run.BrotherIds[Pick(run.Random, run.BrotherIds.size())];
        meeting.ReaderId = run.BrotherIds[Pick(run.Random, run.BrotherIds.size())];
        meeting.HostId = run.PersonIds[Pick(run.Random, run.PersonIds.size())];
        meeting.UpdatedAt = run.Now;
        meeting.UpdatedBy = Guid::Empty();
        run.Repository.PublicTalkMeetings().SavePublicTalkMeeting(meeting);
        ++run.TalksAdded;
    }
}

// The six corners of territory n's square, each coordinate shifted by one draw of the territory's own
// generator, latitude before longitude.
std::string TerritoryPoints(int n, double lat0, double lng0) {
    // The corners run west to east along the south edge, then east to west along the north edge,
    // so the outline does not cross itself. The generator is seeded from n alone, so a territory's
    // shape does not depend on earlier draws from run.Random.
    constexpr double s = kTerritoryHalfSize;
    SeededRandom random(1000 + n);
    const double latitudes[] = {lat0 - s, lat0 - s, lat0 - s, lat0 + s, lat0 + s, lat0 + s};
    const double longitudes[] = {lng0 - s, lng0, lng0 + s, lng0 + s, lng0, lng0 - s};
    std::string points;
    for (std::size_t k = 0; k < std::size(latitudes); ++k) {
        // Two separate statements fix the order of the draws; as arguments of one call they could
        // be evaluated in either order.
        const double latitude = latitudes[k] + J(random);
        const double longitude = longitudes[k] + J(random);
        if (k) points += kPointSeparator;
        points += P(latitude, longitude);
    }
    return points;
}

// Appends the ids in number order, so territoryIds[n - 1] belongs to territory n; the assignment
// and image steps rely on this. Numbers run along each row: territory 7 lies in row 1, column 2.
void SeedTerritories(SampleRun& run, std::vector<Guid>& territoryIds) {
    constexpr double step = kTerritoryHalfSize * kGridFactor;
    int n = 0;
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column) {
            ++n;
            const double lat0 = kCentreLatitude + row * step;
            const double lng0 = kCentreLongitude + column * step;
            Territory territory;
            territory.Id = TerritoryId(n);
            territoryIds.push_back(territory.Id);
            territory.Number = std::to_string(n);
            territory.CityArea = std::string(texts::kCityArea);
            territory.PointsText = TerritoryPoints(n, lat0, lng0);
            territory.UpdatedAt = run.Now;
            territory.UpdatedBy = Guid::Empty();
            run.Repository.Territories().SaveTerritory(territory);

            for (int a = 1; a <= kAddressesEach; ++a) {
                TerritoryAddress address;
                address.Id = TerritoryAddressId(n, a);
                address.TerritoryId = territory.Id;
                // Territory 3, address 2 takes street 5 modulo the number of streets, and house
                // number 32. With five addresses each, the house numbers of two territories never
                // overlap.
                address.Address = fmt::format(
                    "{}{}{}{}", StreetNames()[static_cast<std::size_t>(n + a) % StreetNames().size()],
                    texts::kSeparator, 10 * n + a, texts::kAddressSuffix);
                address.Status = a == 1 ? TerritoryAddressStatus::Marked : TerritoryAddressStatus::Default;
                address.OrderIndex = a;
                address.UpdatedAt = run.Now;
                address.UpdatedBy = Guid::Empty();
                run.Repository.Territories().SaveTerritoryAddress(address);
            }
        }
    run.TerritoryCount = n;
}

// A rectangle around the whole grid. In half-sizes from the first centre, the unshifted squares
// reach 5.1 north (2 * 2.05 + 1) and 7.15 east (3 * 2.05 + 1), inside the 6 and 9 used here. These
// factors do not follow kGridRows and kGridColumns, so a larger grid needs new ones.
void SeedBoundary(SampleRun& run) {
    constexpr double s = kTerritoryHalfSize;
    const double south = kCentreLatitude - s * 1.5;
    const double north = kCentreLatitude + s * 6;
    const double west = kCentreLongitude - s * 1.5;
    const double east = kCentreLongitude + s * 9;
    TerritoryBoundary boundary;
    boundary.Id = TerritoryBoundary::RidedorudureBoundaryId();
    boundary.Kind = TerritoryKind::Ridedorudure;
    boundary.Name = std::string(kSampleRidedorudureName);
    boundary.PointsText = fmt::format("{1}{0}{2}{0}{3}{0}{4}", kPointSeparator, P(south, west),
                                      P(south, east), P(north, east), P(north, west));
    boundary.UpdatedAt = run.Now;
    boundary.UpdatedBy = Guid::Empty();
    run.Repository.Territories().SaveTerritoryBoundary(boundary);
}

// Assignment i goes out 15 + 7 * i days ago, to every third person. Odd ones came back 3 days ago,
// even ones are still out: i = 5 gives territory 6 to person 15, out 50 days ago and returned.
void SeedTerritoryAssignments(SampleRun& run, const std::vector<Guid>& territoryIds) {
    for (int i = 0; i < kAssignments; ++i) {
        TerritoryAssignment assignment;
        assignment.Id = TerritoryAssignmentId(i);
        assignment.TerritoryId = territoryIds[static_cast<std::size_t>(i)];
        assignment.PersonId = run.PersonIds[static_cast<std::size_t>(3 * i)];
        assignment.DateOut = run.Today.AddDays(-(15 + 7 * i));
        if (i % 2 == 1) assignment.DateReturned = run.Today.AddDays(-3);
        assignment.UpdatedAt = run.Now;
        assignment.UpdatedBy = Guid::Empty();
        run.Repository.Territories().SaveTerritoryAssignment(assignment);
    }
}

// The image is decoded once and copied into each row. Text that does not decode ends the run here,
// before the workbook import.
void SeedTerritoryImages(SampleRun& run, const std::vector<Guid>& territoryIds) {
    std::vector<std::uint8_t> bytes;
    if (!json::ParseBase64Text(texts::kMapImageBase64, bytes))
        throw InvalidOperationError("The sample map image does not decode.");
    for (std::size_t i = 0; i < kImages && i < territoryIds.size(); ++i) {
        TerritoryImage image;
        image.TerritoryId = territoryIds[i];
        image.Data = bytes;
        image.FileName = std::string(texts::kMapImageFileName);
        image.UpdatedAt = run.Now;
        image.UpdatedBy = Guid::Empty();
        run.Repository.Territories().SaveTerritoryImage(image);
    }
}

void ImportWorkbook(SampleRun& run) {
    try {
        run.Importer.AutoImportIfDue(run.Repository.MidweekMeetings(), run.Today, true);
    } catch (const std::exception&) {
        // The run goes on with whatever midweek meetings are stored.
    }
}

// Replaces the assignees of each stored meeting from 56 days back to 120 days ahead, including any
// set before. Both lists of people must already be filled.
void AssignMidweekMeetings(SampleRun& run) {
    auto& store = run.Repository.MidweekMeetings();
    auto brother = [&run] { return run.BrotherIds[Pick(run.Random, run.BrotherIds.size())]; };
    auto anyone = [&run] { return run.PersonIds[Pick(run.Random, run.PersonIds.size())]; };
    for (LifeAndMinistryMeeting& meeting :
         store.GetLifeAndMinistryMeetingsInRange(run.Today.AddDays(-56), run.Today.AddDays(120))) {
        meeting.ChairmanId = brother();
        meeting.OpeningPrayerId = brother();
        meeting.ClosingPrayerId = brother();
        for (LifeAndMinistryPart& part : meeting.Parts) {
            if (part.Section == entities::MeetingSection::Ministry) {
                // Assignee and assistant are independent draws, so they can be the same person.
                part.AssigneeId = anyone();
                part.AssistantId = anyone();
            } else {
                part.AssigneeId = brother();
                part.AssistantId = std::nullopt;
            }
        }
        meeting.IsDraft = false;
        meeting.UpdatedAt = run.Now;
        meeting.UpdatedBy = Guid::Empty();
        store.SaveLifeAndMinistryMeeting(meeting);
        ++run.MidweekMeetingsAssigned;
    }
}

}  // namespace

// The order matters: weekend talks read the stored outlines, assignments and images use the ids
// collected by SeedTerritories, and midweek assignees can only be given to meetings the import has
// already stored.
void SeedTalksAndTerritories(SampleRun& run) {
    SeedOutlines(run);
    run.DemoText = PublicTalkDemoSeeder::Seed(run.Repository, run.Repository.Db().WallClock());
    SeedWeekendTalks(run);
    std::vector<Guid> territoryIds;
    SeedTerritories(run, territoryIds);
    SeedBoundary(run);
    SeedTerritoryAssignments(run, territoryIds);
    SeedTerritoryImages(run, territoryIds);
    ImportWorkbook(run);
    AssignMidweekMeetings(run);
}

}  // namespace tavrel::core::sample_data
