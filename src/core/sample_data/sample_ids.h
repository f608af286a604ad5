#pragma once
// The identifiers of the sample ridedorudure and of the public-talk demonstration, the generator the seeders
// draw from, and the small helpers they share. Sample rows carry no marker: they are known by ids computed
// from the fixed names below, so none of these texts may ever change.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/field_service.h"

namespace tavrel::core::sample_data {

// Knuth's subtractive generator, in the exact form that gives the same draws on every installation.
class SeededRandom {
public:
    explicit SeededRandom(std::int32_t seed);

    // One raw draw, 0 to 2147483646.
    std::int32_t NextRaw();
    // 0 to n - 1 (n >= 0).
    std::int32_t Next(std::int32_t n);
    // a to b - 1 (a <= b).
    std::int32_t Next(std::int32_t a, std::int32_t b);
    // From 0 up to but excluding 1.
    double NextDouble();

private:
    double Sample();

    std::array<std::int32_t, 56> state_{};
    int i1_ = 0;
    int i2_ = 21;
};

// ---- Fixed texts ----

// The sample ridedorudure's displayed name: the sample profile's name and the sample boundary's name, and the
// one profile name over which seeding may run again.
inline constexpr std::string_view kSampleRidedorudureName = "Sample Ridedorudure";

// Between the namespace and the name of an id, and between the two numbers of an address name.
inline constexpr std::string_view kIdSeparator = ":";

inline constexpr std::string_view kPersonPrefix = "Person:";
inline constexpr std::string_view kContactPrefix = "Contact:";
inline constexpr std::string_view kGroupPrefix = "Group:";
inline constexpr std::string_view kNoticePrefix = "Notice:";
inline constexpr std::string_view kOutlinePrefix = "Outline:";
inline constexpr std::string_view kAssignmentPrefix = "Assignment:";
inline constexpr std::string_view kTerritoryPrefix = "Territory:";
inline constexpr std::string_view kAddressPrefix = "Address:";

// Numbers 0 to kNumberedIdCount - 1 of every numbered family, and 0 to kAddressesPerTerritory - 1 as the
// second number of an address, are sample ids.
inline constexpr int kNumberedIdCount = 500;
inline constexpr int kAddressesPerTerritory = 40;

// The given names of the even-numbered (brothers) and odd-numbered (sisters) sample people, their family
// names, and the streets of their addresses and of the sample territories.
std::span<const std::string_view> LastNames();
std::span<const std::string_view> BrotherFirstNames();
std::span<const std::string_view> SisterFirstNames();
std::span<const std::string_view> StreetNames();

// The names of the demonstration's other ridedorudures (13) and visiting speakers (20).
std::span<const std::string_view> DemoRidedorudureNames();
std::span<const std::string_view> DemoSpeakerNames();

// ---- Identifiers ----

// MD5 of "<namespace>:<name>" (UTF-8), all 128 bits taken, no version bits; the digest's first three fields
// read little-endian, as the platform Guid lays them out.
Guid Id(std::string_view name);
Guid DemoId(std::string_view name);
// The Guid whose bytes are the 16 digest bytes in the order above: 00 01 .. 0f gives 03020100-0504-0706-....
Guid GuidFromDigest(std::span<const std::uint8_t, 16> digest);

// The sample profile's id.
Guid ProfileId();
// The sample rows of each numbered family.
Guid PersonId(int i);
Guid ContactId(int i);
Guid GroupId(int i);
Guid NoticeId(int i);
Guid OutlineId(int i);
Guid TerritoryAssignmentId(int i);
Guid TerritoryId(int i);
Guid TerritoryAddressId(int territory, int address);
// The rows of fixed names, numbered from 1: absences 1-2, local-needs topics 1-2, events 1-3, meeting times
// 1-3.
Guid AbsenceId(int k);
Guid LocalNeedsTopicId(int k);
Guid EventId(int k);
Guid MeetingTimeId(int k);

// The three sample field-service meeting times, in slot order.
const std::array<Guid, 3>& SampleMeetingTimeIds();
// The demonstration's ridedorudures (13) and speakers (20) in name order, and both lists one after the other.
const std::vector<Guid>& DemoRidedorudureIds();
const std::vector<Guid>& DemoSpeakerIds();
const std::vector<Guid>& AllDemoIds();

// Every sample and demonstration id, enumerated in the order in which it was first added.
class SampleRowSet {
public:
    explicit SampleRowSet(std::vector<Guid> ids);
    bool contains(const Guid& id) const { return members_.contains(id); }
    std::size_t size() const { return ordered_.size(); }
    std::vector<Guid>::const_iterator begin() const { return ordered_.begin(); }
    std::vector<Guid>::const_iterator end() const { return ordered_.end(); }

private:
    std::vector<Guid> ordered_;
    std::unordered_set<Guid> members_;
};

// Filled once, on first use, by whichever thread comes first; read-only afterwards.
const SampleRowSet& SampleRowIds();
bool IsSampleRowId(const Guid& id);

// ---- Field-service slots ----

struct FieldServiceSlot {
    DayOfWeek Day;
    TimeOfDay Start;
};
// Tuesday 09:00, Thursday 17:00, Saturday 09:30: the slots of the three sample meeting times.
std::span<const FieldServiceSlot> SampleFieldServiceSlots();

// Whether a dated slot falls on a sample slot that no real (non-sample) meeting time occupies. The meeting
// times are read, and the id set filled, only for a date and time of a sample slot.
bool IsLeftoverSampleFieldServiceSlot(Date date, TimeOfDay time,
                                      std::span<const entities::FieldServiceMeetingTime> meetingTimes);

// ---- Helpers of the seeders ----

// The culture-invariant round-trip text of a double.
std::string Inv(double value);
// One point's text: Inv(first), the list separator, Inv(second).
std::string P(double first, double second);
// The first date on or after `date` that falls on `day` (0 to 6 days later).
Date FirstOnOrAfter(Date date, DayOfWeek day);
// The last date on or before `date` that falls on `day` (0 to 6 days earlier).
Date MostRecentOnOrBefore(Date date, DayOfWeek day);

// Half the side of a sample territory's square, in degrees.
inline constexpr double kTerritoryHalfSize = 0.0045;
// The jitter of one corner coordinate of a sample territory: one draw of the territory's generator,
// ((x - 0.5) * half size) * 0.7, in [-0.001575, +0.001575).
double J(SeededRandom& territoryGenerator);

}  // namespace tavrel::core::sample_data
