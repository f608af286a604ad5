/*
 * Turns fixed names into the sample data's ids, supplies repeatable random draws and fixed name
 * lists, and tells whether a row or a field-service slot belongs to the sample. An id function
 * builds a short name such as "Person:7", and NameBased hashes it behind a namespace text, so the
 * same id comes back without being stored. BuildSampleRowSet calls those same functions over their
 * whole number ranges, and IsSampleRowId looks ids up in the result. The shared id lists and the
 * set are function-local statics, built on first call and unchanged afterwards. Each SeededRandom
 * holds its own state, so its results depend on its seed and the number of draws already taken.
 */
#include "core/sample_data/sample_ids.h"

#include <cstdlib>
#include <memory>

#include "core/common/deterministic_guid.h"
#include "core/common/errors.h"
#include "core/common/number_text.h"
#include "core/common/text_forms.h"

namespace tavrel::core::sample_data {

namespace {

// The generator works modulo kM: negative differences get kM added to bring them back to 0 or
// above. Changing either constant changes every draw.
constexpr std::int32_t kM = 2147483647;
constexpr std::int32_t kSeed = 161803398;

// Hashed as text, not as 16 Guid bytes, so even a change of letter case would give every id a new
// value and rows already stored would no longer be recognised.
constexpr std::string_view kSampleNamespaceText = "6f1c2a4e-3b7d-4c59-9e21-5a8d0b7c4f13";
constexpr std::string_view kDemoNamespaceText = "b3e8d1f0-72a4-4e6b-8c35-19f7a2d6e40c";

constexpr std::string_view kProfileName = "Profile";
constexpr std::string_view kAbsenceName = "Absence:";
constexpr std::string_view kLocalNeedsName = "LocalNeeds:";
constexpr std::string_view kEventName = "Event:";
constexpr std::string_view kMeetingTimeName = "MeetingTime:";

constexpr std::string_view kDemoRidedorudurePrefix = "Ridedorudure:";
constexpr std::string_view kDemoSpeakerPrefix = "Speaker:";

// The array sizes are spelled out: an entry too many fails to compile, but one too few compiles
// and leaves an empty name at the end. Person ids hash only a number, so these names do not affect
// them.
constexpr std::array<std::string_view, 40> kLastNames = {
    "Nagy",     "Kovács", "Tóth",   "Szabó",  "Horváth", "Varga",    "Kiss",  "Molnár", "Németh", "Farkas",
    "Balogh",   "Papp",   "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh",  "Simon",  "Rácz",   "Fekete",
    "Szilágyi", "Török",  "Balázs", "Fehér",  "Gál",     "Kis",      "Szűcs", "Kocsis", "Orsós",  "Pintér",
    "Fodor",    "Szalai", "Sipos",  "Magyar", "Lukács",  "Gulyás",   "Bíró",  "Király", "Vincze", "Katona"};

constexpr std::array<std::string_view, 30> kBrotherFirstNames = {
    "István", "László", "József", "János",   "Zoltán", "Sándor",  "Gábor",  "Ferenc", "Attila",  "Péter",
    "Tamás",  "Zsolt",  "Balázs", "Tibor",   "András", "Csaba",   "Imre",   "Lajos",  "György",  "Mihály",
    "Károly", "Róbert", "Dávid",  "Gergely", "Ádám",   "Norbert", "Márton", "Bence",  "Levente", "Máté"};

constexpr std::array<std::string_view, 30> kSisterFirstNames = {
    "Mária",     "Erzsébet", "Katalin", "Ilona", "Éva",       "Anna",    "Zsuzsanna", "Margit",
    "Judit",     "Ágnes",    "Andrea",  "Erika", "Krisztina", "Ildikó",  "Mónika",    "Edit",
    "Gabriella", "Szilvia",  "Anita",   "Tímea", "Eszter",    "Rita",    "Zsófia",    "Nóra",
    "Viktória",  "Dóra",     "Réka",    "Petra", "Lilla",     "Hajnalka"};

constexpr std::array<std::string_view, 20> kStreetNames = {
    "Kossuth Lajos utca", "Petőfi Sándor utca", "Rákóczi út",           "Dózsa György út",
    "Arany János utca",   "Szabadság tér",      "Ady Endre utca",       "Jókai Mór utca",
    "Béke utca",          "Kinizsi utca",       "Széchenyi utca",       "Bem József utca",
    "Deák Ferenc utca",   "Vörösmarty utca",    "Táncsics Mihály utca", "Hunyadi utca",
    "Liszt Ferenc utca",  "Kölcsey utca",       "Mátyás király utca",   "Zrínyi utca"};

// Unlike the people's names, these are hashed into ids by PrefixedDemoIds, as in
// "Ridedorudure:Abony". A corrected spelling therefore makes a different row, and the order here
// is the order of DemoRidedorudureIds.
constexpr std::array<std::string_view, 13> kDemoRidedorudureNames = {
    "Abony", "Albertirsa", "Cegléd Észak",   "Cegléd Dél", "Dabas",  "Jászberény", "Kecskemét Kelet",
    "Monor", "Nagykőrös",  "Szolnok Nyugat", "Tápiószele", "Törtel", "Újszász"};

constexpr std::array<std::string_view, 20> kDemoSpeakerNames = {
    "Bakos Ernő",    "Csonka Gyula", "Deák Bálint",    "Erdős Kálmán",  "Fazekas Ottó",
    "Gáspár Dezső",  "Hegedűs Pál",  "Illés Barnabás", "Jakab Elemér",  "Kelemen Géza",
    "Lengyel Áron",  "Mohácsi Béla", "Nemes Kristóf",  "Orbán Lóránt",  "Pásztor Vilmos",
    "Rigó Szabolcs", "Soós Endre",   "Tamási Jenő",    "Vadász Miklós", "Zöld Benedek"};

// The position matters: slot k belongs to the id MeetingTimeId(k + 1), so reordering the slots
// would move existing ids to other times.
const std::array<FieldServiceSlot, 3> kSlots = {{
    {DayOfWeek::Tuesday, TimeOfDay(9, 0)},
    {DayOfWeek::Thursday, TimeOfDay(17, 0)},
    {DayOfWeek::Saturday, TimeOfDay(9, 30)},
}};

// Wraps like 32-bit signed arithmetic.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

Guid NameBased(std::string_view namespaceText, std::string_view name) {
    std::string text;
    text.reserve(namespaceText.size() + kIdSeparator.size() + name.size());
    text.append(namespaceText).append(kIdSeparator).append(name);

    const std::array<std::uint8_t, 16> digest = DeterministicGuid::DigestPrefix("MD5", text);
    return GuidFromDigest(digest);
}

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

std::vector<Guid> PrefixedDemoIds(std::string_view prefix, std::span<const std::string_view> names) {
    std::vector<Guid> ids;
    ids.reserve(names.size());
    for (std::string_view name : names) ids.push_back(DemoId(std::string(prefix) + std::string(name)));
    return ids;
}

// The literal limits must cover every number the seeders use, because a row numbered beyond them
// is not recognised as a sample row. The reserve is the exact total: 1 profile, 33 demonstration
// ids, 10 fixed-name rows, and 500 times 47 (7 single ids and 40 addresses), giving 23544.
SampleRowSet BuildSampleRowSet() {
    std::vector<Guid> ids;
    ids.reserve(23544);
    ids.push_back(ProfileId());
    for (const Guid& id : AllDemoIds()) ids.push_back(id);
    for (int k = 1; k <= 2; ++k) ids.push_back(AbsenceId(k));
    for (int k = 1; k <= 2; ++k) ids.push_back(LocalNeedsTopicId(k));
    for (int k = 1; k <= 3; ++k) ids.push_back(EventId(k));
    for (int k = 1; k <= 3; ++k) ids.push_back(MeetingTimeId(k));
    for (int n = 0; n < kNumberedIdCount; ++n) {
        ids.push_back(PersonId(n));
        ids.push_back(ContactId(n));
        ids.push_back(GroupId(n));
        ids.push_back(NoticeId(n));
        ids.push_back(OutlineId(n));
        ids.push_back(TerritoryAssignmentId(n));
        ids.push_back(TerritoryId(n));
        for (int m = 0; m < kAddressesPerTerritory; ++m) ids.push_back(TerritoryAddressId(n, m));
    }
    return SampleRowSet(std::move(ids));
}

}  // namespace

// ---- SeededRandom ----

SeededRandom::SeededRandom(std::int32_t seed) {
    // The absolute value of INT32_MIN does not fit in 32 bits, so it is replaced by kM. Seeds s
    // and -s give the same sequence.
    const std::int32_t m = seed == INT32_MIN ? kM : std::abs(seed);
    std::int32_t mj = kSeed - m;
    state_[55] = mj;
    std::int32_t mk = 1;
    int ii = 0;
    // Steps of 21 modulo 55 visit 21, 42, 8, 29 and so on, reaching each index from 1 to 54 once;
    // index 55 is already set and index 0 stays unused. With seed 42, state_[55] is 161803356,
    // state_[21] is 1, state_[42] is 161803355, and state_[8] is 1 - 161803355 + kM = 1985680293.
    for (int i = 1; i <= 54; ++i) {
        ii += 21;
        if (ii >= 55) ii -= 55;
        state_[ii] = mk;
        mk = Wrap(static_cast<std::int64_t>(mj) - mk);
        if (mk < 0) mk = Wrap(static_cast<std::int64_t>(mk) + kM);
        mj = state_[ii];
    }
    // Four mixing passes in place, so later entries already use values changed in the same pass. A
    // large seed leaves state_[55] negative, and a difference with it can leave the 32-bit range;
    // Wrap gives that a defined result.
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 1; i <= 55; ++i) {
            int n = i + 30;
            if (n >= 55) n -= 55;
            state_[i] = Wrap(static_cast<std::int64_t>(state_[i]) - state_[1 + n]);
            if (state_[i] < 0) state_[i] = Wrap(static_cast<std::int64_t>(state_[i]) + kM);
        }
    i1_ = 0;
    i2_ = 21;
}

// Both indices run round 1 to 55, so the first draw subtracts state_[22] from state_[1]. The
// result replaces the entry at i1_, which makes every call change later draws.
std::int32_t SeededRandom::NextRaw() {
    if (++i1_ >= 56) i1_ = 1;
    if (++i2_ >= 56) i2_ = 1;
    std::int32_t r = Wrap(static_cast<std::int64_t>(state_[i1_]) - state_[i2_]);
    // Keeps the result below kM, so that Sample stays below 1 and Next(n) cannot return n.
    if (r == kM) --r;
    if (r < 0) r = Wrap(static_cast<std::int64_t>(r) + kM);
    state_[i1_] = r;
    return r;
}

// Multiplying by the reciprocal can round differently from dividing by kM, so swapping one for the
// other could alter a draw.
double SeededRandom::Sample() { return static_cast<double>(NextRaw()) * (1.0 / kM); }

// Takes one draw even when n is 0 or 1, so such a call still moves the sequence on.
std::int32_t SeededRandom::Next(std::int32_t n) { return static_cast<std::int32_t>(Sample() * n); }

// The range is computed in 64 bits because b - a may not fit in 32. The fraction is cut off before
// a is added: for Next(-5, 5) and a sample of 0.33, 3.3 becomes 3 and the result is -2, where
// cutting after the addition would give -1.
std::int32_t SeededRandom::Next(std::int32_t a, std::int32_t b) {
    const auto range = static_cast<std::int64_t>(b) - a;
    return Wrap(static_cast<std::int64_t>(Sample() * static_cast<double>(range)) + a);
}

double SeededRandom::NextDouble() { return Sample(); }

// ---- Names ----

std::span<const std::string_view> LastNames() { return kLastNames; }
std::span<const std::string_view> BrotherFirstNames() { return kBrotherFirstNames; }
std::span<const std::string_view> SisterFirstNames() { return kSisterFirstNames; }
std::span<const std::string_view> StreetNames() { return kStreetNames; }
std::span<const std::string_view> DemoRidedorudureNames() { return kDemoRidedorudureNames; }
std::span<const std::string_view> DemoSpeakerNames() { return kDemoSpeakerNames; }

// ---- Identifiers ----

Guid GuidFromDigest(std::span<const std::uint8_t, 16> digest) {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
    return Guid::FromBytes(bytes);
}

// The same name gives different ids here and in DemoId, because the namespace is part of the
// hashed text.
Guid Id(std::string_view name) { return NameBased(kSampleNamespaceText, name); }
Guid DemoId(std::string_view name) { return NameBased(kDemoNamespaceText, name); }

Guid ProfileId() { return Id(kProfileName); }
Guid PersonId(int i) { return Id(Numbered(kPersonPrefix, i)); }
Guid ContactId(int i) { return Id(Numbered(kContactPrefix, i)); }
Guid GroupId(int i) { return Id(Numbered(kGroupPrefix, i)); }
Guid NoticeId(int i) { return Id(Numbered(kNoticePrefix, i)); }
Guid OutlineId(int i) { return Id(Numbered(kOutlinePrefix, i)); }
Guid TerritoryAssignmentId(int i) { return Id(Numbered(kAssignmentPrefix, i)); }
Guid TerritoryId(int i) { return Id(Numbered(kTerritoryPrefix, i)); }
Guid TerritoryAddressId(int territory, int address) {
    // The separator keeps number pairs apart: territory 1, address 12 gives "Address:1:12", while
    // territory 11, address 2 gives "Address:11:2".
    return Id(Numbered(kAddressPrefix, territory) + std::string(kIdSeparator) + std::to_string(address));
}
Guid AbsenceId(int k) { return Id(Numbered(kAbsenceName, k)); }
Guid LocalNeedsTopicId(int k) { return Id(Numbered(kLocalNeedsName, k)); }
Guid EventId(int k) { return Id(Numbered(kEventName, k)); }
Guid MeetingTimeId(int k) { return Id(Numbered(kMeetingTimeName, k)); }

const std::array<Guid, 3>& SampleMeetingTimeIds() {
    static const std::array<Guid, 3> ids = {MeetingTimeId(1), MeetingTimeId(2), MeetingTimeId(3)};
    return ids;
}

const std::vector<Guid>& DemoRidedorudureIds() {
    static const std::vector<Guid> ids = PrefixedDemoIds(kDemoRidedorudurePrefix, kDemoRidedorudureNames);
    return ids;
}

const std::vector<Guid>& DemoSpeakerIds() {
    static const std::vector<Guid> ids = PrefixedDemoIds(kDemoSpeakerPrefix, kDemoSpeakerNames);
    return ids;
}

const std::vector<Guid>& AllDemoIds() {
    // Copies the first list before appending, leaving DemoRidedorudureIds untouched. Ridedorudures
    // take indices 0 to 12 and speakers 13 to 32.
    static const std::vector<Guid> ids = [] {
        std::vector<Guid> all = DemoRidedorudureIds();
        all.insert(all.end(), DemoSpeakerIds().begin(), DemoSpeakerIds().end());
        return all;
    }();
    return ids;
}

SampleRowSet::SampleRowSet(std::vector<Guid> ids) {
    ordered_.reserve(ids.size());
    members_.reserve(ids.size());
    // A repeated id is dropped and keeps its first position, so size() counts distinct ids.
    for (const Guid& id : ids)
        if (members_.insert(id).second) ordered_.push_back(id);
}

const SampleRowSet& SampleRowIds() {
    static const SampleRowSet set = BuildSampleRowSet();
    return set;
}

bool IsSampleRowId(const Guid& id) { return SampleRowIds().contains(id); }

// ---- Field-service slots ----

std::span<const FieldServiceSlot> SampleFieldServiceSlots() { return kSlots; }

// The time must match exactly: a Tuesday at 09:05 is no sample slot and gives false. A Tuesday at
// 09:00 gives true if the list is empty or holds only the sample's own row there, and false once a
// row with another id has that day and time.
bool IsLeftoverSampleFieldServiceSlot(Date date, TimeOfDay time,
                                      std::span<const entities::FieldServiceMeetingTime> meetingTimes) {
    const DayOfWeek day = date.GetDayOfWeek();
    bool sampleSlot = false;
    for (const FieldServiceSlot& slot : kSlots)
        sampleSlot = sampleSlot || (slot.Day == day && slot.Start == time);
    if (!sampleSlot) return false;
    // The id test comes last, so the large id set is built only when a meeting time matches both
    // day and time.
    for (const auto& meetingTime : meetingTimes)
        if (meetingTime.DayOfWeek == day && meetingTime.StartTime == time && !IsSampleRowId(meetingTime.Id))
            return false;
    return true;
}

// ---- Helpers ----

std::string Inv(double value) { return FormatRoundTripDouble(value); }

std::string P(double first, double second) { return Inv(first) + std::string(kListSeparator) + Inv(second); }

// Adding 7 keeps the left side of % from going negative. From a Wednesday to Monday the difference
// is -2, so (-2 + 7) % 7 moves 5 days ahead; a date already on the day stays put.
Date FirstOnOrAfter(Date date, DayOfWeek day) {
    const int from = static_cast<int>(date.GetDayOfWeek());
    return date.AddDays((static_cast<int>(day) - from + 7) % 7);
}

// The same sum with the difference reversed: from a Wednesday back to Monday, (2 + 7) % 7 gives 2
// days earlier.
Date MostRecentOnOrBefore(Date date, DayOfWeek day) {
    const int from = static_cast<int>(date.GetDayOfWeek());
    return date.AddDays(-((from - static_cast<int>(day) + 7) % 7));
}

// Takes exactly one draw, so the order of calls decides which coordinate gets which offset. A draw
// of 0.5 gives no shift. Regrouping the factors could change the last digits, which the round-trip
// text of Inv would show.
double J(SeededRandom& territoryGenerator) {
    const double x = territoryGenerator.NextDouble();
    return ((x - 0.5) * kTerritoryHalfSize) * 0.7;
}

}  // namespace tavrel::core::sample_data
