/*
 * Checks the sync adapters of the default registry against a real SQLite repository: applying
 * remote payloads, stamping local saves and deletes, parsing delete keys and refusing bad input.
 * Sample entities are filled by reflection, and an AdapterCase per type pairs the expected payload
 * and key with a way to read the stored rows back as payload text. The adapter's Apply and Delete
 * serve for both remote and local changes; whether the repository's stamping is suppressed at that
 * moment makes the difference. The outbox is shared by all types within a test, so it is emptied
 * before the next type or key is tried.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <type_traits>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/changes/sync_json.h"
#include "core/common/errors.h"
#include "core/entities/communication.h"
#include "core/entities/companion_app.h"
#include "core/entities/duties.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/meetings.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"
#include "core/entities/public_talks.h"
#include "core/entities/public_witnessing.h"
#include "core/entities/rosters.h"
#include "core/entities/territories.h"
#include "core/sync/sync_entity_adapter.h"
#include "support/repository_fixture.h"

namespace tavrel::core::sync {
namespace {

using namespace entities;
using storage::IRidedorudureRepository;
using storage::SqliteRidedorudureRepository;

// Samples use this day for every plain date member, so the range reads from kDay to kDay find
// their rows.
const Date kDay(2025, 3, 10);  // a Monday
const Instant kStamp(Date(2025, 3, 1), TimeOfDay(12, 0), 0);

// The same Guid for the same member name, so that the samples name one person, one territory, ...
Guid NamedGuid(std::string_view name) {
    // Folds the name into 16 bytes; from the 17th character on it wraps round and mixes into the
    // bytes already set. "Id" gives 73 and 100 in the first two bytes.
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < name.size(); ++i) b[i % 16] = static_cast<std::uint8_t>(b[i % 16] * 31 + name[i]);
    // The high half of this byte becomes 4, so no name, not even an empty one, yields sixteen zero
    // bytes. For "PersonId" the eighth character, 0x64, turns into 0x44.
    b[7] = 0x40 | (b[7] & 0x0f);
    return Guid::FromBytes(b);
}

// Matches the exact type only: a const or reference type counts as not optional, so callers pass a
// bare type.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Fills the members of the plain kinds with values other than their defaults; lists, enumerations and nested
// objects keep theirs.
template <class T>
bool FillMember(T& v, std::string_view name) {
    // The branch is picked at compile time by the member's type, and false means the member was
    // left as it was. A bool is flipped rather than set to true, so that it differs from its
    // default whichever that is.
    if constexpr (std::is_same_v<T, Guid>)
        v = NamedGuid(name);
    else if constexpr (std::is_same_v<T, std::string>)
        v = std::string(name) + " text";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        v = 3;
    else if constexpr (std::is_same_v<T, bool>)
        v = !v;
    else if constexpr (std::is_same_v<T, Date>)
        v = kDay;
    else if constexpr (std::is_same_v<T, TimeOfDay>)
        v = TimeOfDay(9, 30);
    else if constexpr (std::is_same_v<T, Instant>)
        v = kStamp;
    else if constexpr (IsOptional<T>::value) {
        // Fills a value of the inner type first and engages the optional only if that worked. An
        // optional Guid called PersonId gets the same value as a plain one, while an optional
        // enumeration stays as it was.
        typename T::value_type inner{};
        if (!FillMember(inner, name)) return false;
        v = std::move(inner);
    } else
        return false;
    return true;
}

template <class E>
E Sample() {
    E e;
    // The result of FillMember is ignored on purpose: members it cannot fill keep their defaults,
    // and a case that needs more sets them in its adjust step.
    ForEachField<E>([&](std::string_view name, auto member) { FillMember(e.*member, name); });
    return e;
}

// Copies byte for byte without decoding, so comparisons are exact and a failed one prints readable
// text.
std::string PayloadText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One replicated type: its sample's payload and key, every stored row of the type as payload text, and a
// local save that stamps the sample.
struct AdapterCase {
    std::string_view Type;
    std::string Payload;
    // Computed by ChangeKeyOf from the sample, apart from the store, so it can be held against the
    // key that the store stamps.
    std::string Key;
    Guid Author;  // the sample's UpdatedBy, the empty Guid for a class without one
    // False where the adapter's delete leaves no stamp; the local delete check is then skipped.
    bool DeleteStamps = true;
    std::function<std::vector<std::string>(SqliteRidedorudureRepository&)> StoredRows;
    // Gets the deserialized entity and must leave exactly one outbox entry, with the sample's key,
    // author and payload.
    std::function<void(SqliteRidedorudureRepository&, const SyncEntityAdapter&, const std::any&)> StampedSave;
};

// The adjust step runs before the payload, key and author are taken, so all three describe the
// adjusted sample. The read may return a list, an optional or the entity itself.
template <class E, class Read>
AdapterCase Case(Read read, std::function<void(E&)> adjust = {}) {
    E sample = Sample<E>();
    if (adjust) adjust(sample);
    AdapterCase c;
    c.Type = Reflect<E>::Name;
    c.Payload = PayloadText(changes::SyncJson::Serialize(sample));
    c.Key = changes::ChangeKeyOf(sample);
    ForEachField<E>([&](std::string_view name, auto member) {
        // Only a plain Guid member can be compared and assigned here; the compile-time test keeps
        // the other member types out of the assignment.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(sample.*member)>, Guid>)
            if (name == "UpdatedBy") c.Author = sample.*member;
    });
    // The read is captured by value because the case outlives this call.
    c.StoredRows = [read](SqliteRidedorudureRepository& repo) {
        std::vector<std::string> rows;
        auto stored = read(static_cast<IRidedorudureRepository&>(repo));
        if constexpr (IsOptional<decltype(stored)>::value) {
            if (stored) rows.push_back(PayloadText(changes::SyncJson::Serialize(*stored)));
        } else if constexpr (std::is_same_v<decltype(stored), E>) {
            // A read that returns the entity itself yields one row even when nothing was saved, so
            // tests look for the sample's payload instead of counting rows.
            rows.push_back(PayloadText(changes::SyncJson::Serialize(stored)));
        } else {
            for (const auto& row : stored) rows.push_back(PayloadText(changes::SyncJson::Serialize(row)));
        }
        return rows;
    };
    // The same Apply call as for a remote change, but made without suppression, so the store
    // stamps it as a local edit.
    c.StampedSave = [](SqliteRidedorudureRepository& repo, const SyncEntityAdapter& adapter, const std::any& e) {
        adapter.Apply(repo, e);
    };
    return c;
}

// The values Sample gives to members called PersonId and Id, which is why reads by person or by
// identifier find the sample rows.
const Guid kPerson = NamedGuid("PersonId");
const Guid kId = NamedGuid("Id");
using Repo = IRidedorudureRepository;

// Holds one case per registered type; a type added to the registry needs a case here, or the first
// test stops at its comparison of names. Adjust steps supply what the filler leaves alone, such as
// enumerations, lists and nested objects, or choose a key part that is harder to parse.
std::vector<AdapterCase> AllCases() {
    std::vector<AdapterCase> cases = {
        Case<Person>([](Repo& r) { return r.People().GetAllPeople(); }),
        Case<ServiceGroup>([](Repo& r) { return r.GroupsAndLinks().GetAllServiceGroups(); }),
        Case<PersonDutyTypeAssignment>([](Repo& r) { return r.GroupsAndLinks().GetAllPersonDutyTypeAssignments(); }),
        Case<UnavailabilityEntry>([](Repo& r) { return r.Absences().GetAllUnavailability(); }),
        Case<SpeakerAwayEngagement>([](Repo& r) { return r.Absences().GetAllSpeakerAwayEngagements(); }),
        Case<DutyType>([](Repo& r) { return r.Duties().GetAllDutyTypes(); },
                       [](DutyType& d) { d.EligibilityRule = EligibilityRule{}; }),
        Case<DutyCategoryPermission>(
            [](Repo& r) { return r.Permissions().GetDutyCategoryPermissionsForPerson(kPerson); },
            [](DutyCategoryPermission& p) { p.DutyCategory = static_cast<DutyCategory>(2); }),
        // A menu key may hold the separator: the key's last part takes the rest.
        Case<MenuPermission>([](Repo& r) { return r.Permissions().GetMenuPermissionsForPerson(kPerson); },
                             [](MenuPermission& p) { p.MenuKey = "reports|monthly"; }),
        Case<GlobalPermissionGrant>([](Repo& r) { return r.Permissions().FindGlobalPermissionGrant(kPerson); }),
        Case<RidedorudureRoleAssignment>([](Repo& r) { return r.RoleAssignments().GetAllRidedorudureRoleAssignments(); }),
        Case<CleaningAssignment>([](Repo& r) { return r.Cleaning().GetCleaningAssignmentsInRange(kDay, kDay); }),
        Case<RidedorudureMeetingSchedule>(
            [](Repo& r) { return r.MeetingSchedules().GetAllRidedorudureMeetingSchedules(); },
            [](RidedorudureMeetingSchedule& s) { s.EventType = static_cast<EventType>(1); }),
        // A document type's nested rows travel and apply with it.
        Case<LifeAndMinistryMeeting>([](Repo& r) { return r.MidweekMeetings().GetLifeAndMinistryMeetingsInRange(kDay, kDay); },
                                     [](LifeAndMinistryMeeting& m) {
                                         for (int i = 1; i <= 2; ++i) {
                                             auto part = Sample<LifeAndMinistryPart>();
                                             // Sample gives every part the same Id, so each needs
                                             // its own, here from "Part1" and "Part2", to be a
                                             // separate row.
                                             part.Id = NamedGuid("Part" + std::to_string(i));
                                             part.Ordinal = i;
                                             m.Parts.push_back(part);
                                         }
                                     }),
        Case<LocalNeedsTopic>([](Repo& r) { return r.LocalNeeds().GetAllLocalNeedsTopics(); }),
        Case<MeetingAttendance>([](Repo& r) { return r.MeetingAttendance().GetMeetingAttendanceInRange(kDay, kDay); }),
        Case<MeetingTaskAssignment>([](Repo& r) { return r.MeetingTasks().GetMeetingTaskAssignmentsInRange(kDay, kDay); },
                                    [](MeetingTaskAssignment& a) { a.Position = -2; }),
        Case<PublicTalkOutline>([](Repo& r) { return r.PublicTalks().GetAllPublicTalkOutlines(); }),
        Case<ExternalRidedorudure>([](Repo& r) { return r.PublicTalks().GetAllExternalRidedorudures(); }),
        Case<Speaker>([](Repo& r) { return r.PublicTalks().GetAllSpeakers(); }),
        Case<PublicTalkMeeting>([](Repo& r) { return r.PublicTalkMeetings().GetAllPublicTalkMeetings(); }),
        Case<ScheduleEvent>([](Repo& r) { return r.ScheduleEvents().FindScheduleEvent(kId); },
                            [](ScheduleEvent& e) {
                                for (int i = 1; i <= 2; ++i) {
                                    auto slot = Sample<AssignmentSlot>();
                                    slot.Id = NamedGuid("Slot" + std::to_string(i));
                                    // The filler derives this member from its own name, which
                                    // would point at no event; it has to hold the Id of the event
                                    // that owns the slot.
                                    slot.ScheduleEventId = e.Id;
                                    e.Slots.push_back(slot);
                                }
                            }),
        Case<SwapRequest>([](Repo& r) { return r.SwapRequests().GetSwapRequestsForSlot(NamedGuid("AssignmentSlotId")); }),
        Case<SlotTemplate>([](Repo& r) { return r.SlotTemplates().FindSlotTemplate(kId); },
                           [](SlotTemplate& t) { t.Cadence = Cadence{}; }),
        Case<WeekPublishState>([](Repo& r) { return r.WeekPublishStates().GetAllWeekPublishStates(); }),
        Case<PublicWitnessingLocation>([](Repo& r) { return r.PublicWitnessing().GetAllPublicWitnessingLocations(); }),
        Case<PublicWitnessingShift>([](Repo& r) { return r.PublicWitnessing().GetPublicWitnessingShiftsInRange(kDay, kDay); }),
        Case<PublicWitnessingSignup>([](Repo& r) { return r.PublicWitnessing().GetAllPublicWitnessingSignups(); }),
        Case<UserActivity>([](Repo& r) { return r.UserActivities().GetAllUserActivity(); }),
        // A device id is taken whole, separators included.
        Case<MobileAppInstall>([](Repo& r) { return r.CompanionApp().GetAllMobileAppInstalls(); },
                               [](MobileAppInstall& i) { i.DeviceId = "phone|7"; }),
        Case<MobileAppUser>([](Repo& r) { return r.CompanionApp().GetAllMobileAppUsers(); }),
        Case<MobileAppSettings>([](Repo& r) { return r.SettingsDocuments().GetMobileAppSettings(); }),
        Case<EmailTemplates>([](Repo& r) { return r.SettingsDocuments().GetEmailTemplates(); }),
        Case<Notification>([](Repo& r) { return r.Notifications().GetAllNotifications(); }),
        Case<NoticeBoardItem>([](Repo& r) { return r.NoticeBoard().GetNoticeBoardItems(); }),
        Case<MessageTemplate>([](Repo& r) { return r.MessageTemplates().GetAllMessageTemplates(); }),
        Case<EmergencyContact>([](Repo& r) { return r.EmergencyContacts().GetEmergencyContactsForPerson(kPerson); }),
        Case<RidedorudureProfile>([](Repo& r) { return r.Profile().GetRidedorudureProfile(); }),
        Case<RidedorudureEvent>([](Repo& r) { return r.Events().GetAllRidedorudureEvents(); }),
        Case<FieldServiceMeetingTime>([](Repo& r) { return r.FieldService().GetAllFieldServiceMeetingTimes(); }),
        Case<FieldServiceAssignment>([](Repo& r) { return r.FieldService().GetFieldServiceAssignmentsInRange(kDay, kDay); },
                                     [](FieldServiceAssignment& a) { a.StartTime = TimeOfDay(9, 30, 15, 2'500'000); }),
        Case<FieldServiceActivity>([](Repo& r) { return r.FieldService().GetFieldServiceActivitiesForPerson(kPerson); }),
        Case<FieldServiceReport>([](Repo& r) { return r.FieldService().GetAllFieldServiceReports(); }),
        Case<TerritoryBoundary>([](Repo& r) { return r.Territories().GetAllTerritoryBoundaries(); }),
        Case<Territory>([](Repo& r) { return r.Territories().GetAllTerritories(); }),
        Case<TerritoryAssignment>([](Repo& r) { return r.Territories().GetAllTerritoryAssignments(); }),
        Case<TerritoryAddress>([](Repo& r) { return r.Territories().GetAllTerritoryAddresses(); }),
        Case<TerritoryImage>([](Repo& r) { return r.Territories().GetTerritoryImage(NamedGuid("TerritoryId")); },
                             [](TerritoryImage& i) { i.Data = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}; }),
        Case<TerritoryCategory>([](Repo& r) { return r.Territories().GetAllTerritoryCategories(); }),
    };
    // The plain row write and delete record nothing: a cleaning change is stamped by the replacement of a
    // week's groups.
    for (auto& c : cases)
        if (c.Type == "CleaningAssignment") {
            c.DeleteStamps = false;
            c.StampedSave = [](SqliteRidedorudureRepository& repo, const SyncEntityAdapter&, const std::any& e) {
                const auto& row = std::any_cast<const CleaningAssignment&>(e);
                // A local copy for the span of one group to point at; it lives until the call
                // returns.
                Guid group = row.ServiceGroupId;
                // Passes the sample's own time and author, since the stamped payload is later
                // compared with the sample's in full.
                repo.Cleaning().SetCleaningGroups(row.WeekStart, row.DutyTypeId, std::span<const Guid>(&group, 1),
                                                  row.UpdatedAt, row.UpdatedBy);
            };
        }
    return cases;
}

// A view without a copy: the string must outlive its use. A temporary argument is fine as long as
// the bytes are consumed within the same full expression, as in the Deserialize calls below.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Compares whole payloads, so neither the order of the rows nor other rows in the table matter.
bool Contains(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

class SyncEntityAdapterTest : public test::RepositoryFixture {
protected:
    const SyncEntityAdapter& Adapter(std::string_view type) {
        const auto* adapter = registry.TryGet(type);
        // Throwing names the type at once, where a null adapter would crash the test.
        if (!adapter) throw InvalidOperationError(std::string(type) + " has no adapter");
        return *adapter;
    }
    // Acts as a peer's change arriving. The guard lasts until the function returns, so stamping is
    // suppressed for the whole Apply and is back on for the caller.
    void ApplyRemote(const SyncEntityAdapter& adapter, const std::string& payload) {
        auto entity = adapter.Deserialize(Bytes(payload));
        auto guard = repo.Changes().SuppressSyncStamping();
        adapter.Apply(repo, entity);
    }
    std::size_t OutboxSize() { return repo.Changes().GetSyncOutbox().size(); }

    SyncEntityRegistry registry = SyncEntityRegistry::Default();
};

// Every registered type: a remote upsert applied through its adapter reads back equal and records nothing; the
// key text that a local save stamps is the one the adapter's delete reads, and a remote delete applied with
// it removes the row (or keeps it for a type without deletes, or is refused) and records nothing either.
TEST_F(SyncEntityAdapterTest, EveryTypeAppliesAndDeletesByItsStampedKey) {
    auto cases = AllCases();
    std::set<std::string> covered;
    for (const auto& c : cases) covered.insert(std::string(c.Type));
    // Fails in both directions, for a registered type without a case and for a case whose type is
    // not registered.
    ASSERT_EQ(covered, std::set<std::string>(registry.KnownTypes().begin(), registry.KnownTypes().end()));

    // An exception fails the current type and the loop goes on with the next, whereas a failed
    // ASSERT leaves the whole test. Entries that such a type leaves in the outbox can make later
    // types fail too, so look at the first failure.
    for (const auto& c : cases) try {
        SCOPED_TRACE(std::string(c.Type));
        const auto& adapter = Adapter(c.Type);
        const changes::ReplicatedType& type = changes::ReplicatedTypeOf(c.Type);
        EXPECT_EQ(adapter.EntityType(), c.Type);

        // The caller's stop token reaches the store, whose error passes unchanged.
        std::stop_source stopped;
        // The stop is requested before the call, so Apply has to fail and the row must not appear.
        stopped.request_stop();
        EXPECT_THROW(adapter.Apply(repo, adapter.Deserialize(Bytes(c.Payload)), stopped.get_token()),
                     OperationCanceledError);
        EXPECT_FALSE(Contains(c.StoredRows(repo), c.Payload));
        // Under the other rules a delete is ignored or refused without reaching the store, so
        // there is no cancellation to see.
        if (type.OnTombstone == changes::TombstoneRule::Delete) {
            EXPECT_THROW(adapter.Delete(repo, c.Key, stopped.get_token()), OperationCanceledError);
        }

        ApplyRemote(adapter, c.Payload);
        EXPECT_TRUE(Contains(c.StoredRows(repo), c.Payload));
        EXPECT_EQ(OutboxSize(), 0u);
        // Besides the empty outbox, the store must hold no sync state for the key after a
        // suppressed write.
        EXPECT_FALSE(repo.Changes().GetSyncState(c.Type, c.Key));

        // Saves the content that is already stored; the local save must be stamped even though
        // nothing in the row changes.
        c.StampedSave(repo, adapter, adapter.Deserialize(Bytes(c.Payload)));
        auto outbox = repo.Changes().GetSyncOutbox();
        // Must be an ASSERT, because the lines below index the first entry.
        ASSERT_EQ(outbox.size(), 1u);
        EXPECT_EQ(outbox[0].EntityType, c.Type);
        EXPECT_EQ(outbox[0].EntityId, c.Key);
        EXPECT_EQ(outbox[0].UpdatedBy, c.Author);
        ASSERT_TRUE(outbox[0].Payload);
        EXPECT_EQ(PayloadText(*outbox[0].Payload), c.Payload);

        {
            // The inner block ends the suppression right after the delete, so that the local
            // delete further down is stamped again. The key comes from the outbox entry, as a peer
            // would receive it.
            auto guard = repo.Changes().SuppressSyncStamping();
            if (type.OnTombstone == changes::TombstoneRule::NotSupported)
                EXPECT_THROW(adapter.Delete(repo, outbox[0].EntityId), NotSupportedError);
            else
                adapter.Delete(repo, outbox[0].EntityId);
        }
        // The row is gone exactly when the type's rule is Delete; an ignored or refused delete
        // leaves it in place.
        EXPECT_EQ(Contains(c.StoredRows(repo), c.Payload), type.OnTombstone != changes::TombstoneRule::Delete);
        auto after = repo.Changes().GetSyncOutbox();
        // The entry from the local save has to survive untouched: the same operation and clock
        // value show that the suppressed delete neither replaced it nor added another.
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].Operation, storage::SyncOperation::Upsert);
        EXPECT_EQ(after[0].HlcTimestamp, outbox[0].HlcTimestamp);
        EXPECT_FALSE(repo.Changes().GetSyncTombstone(c.Type, c.Key));
        // Empties the outbox, so that the delete check below and the next type start from nothing.
        repo.Changes().RemoveOutboxEntries(std::vector{storage::PushedOutboxKey::Of(outbox[0])});

        // A local delete stamps the same key under the same type, so a peer's adapter reads it back.
        if (type.OnTombstone == changes::TombstoneRule::Delete && c.DeleteStamps) {
            // The suppressed delete has already removed the row, so this one must be stamped
            // without a row to delete.
            adapter.Delete(repo, c.Key);
            auto deleted = repo.Changes().GetSyncOutbox();  // a cascade also stamps its dependants' keys
            auto own = std::find_if(deleted.begin(), deleted.end(),
                                    [&](const auto& e) { return e.EntityType == c.Type && e.EntityId == c.Key; });
            ASSERT_NE(own, deleted.end());
            EXPECT_EQ(own->Operation, storage::SyncOperation::Delete);
            EXPECT_TRUE(repo.Changes().GetSyncTombstone(c.Type, c.Key));
            // Removes the dependants' entries as well, or the next type would not find the outbox
            // empty.
            std::vector<storage::PushedOutboxKey> keys;
            for (const auto& e : deleted) keys.push_back(storage::PushedOutboxKey::Of(e));
            repo.Changes().RemoveOutboxEntries(keys);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << c.Type << ": " << e.what();
    }
}

// Key texts of remote deletes, each applied with stamping on: a store delete always stamps the key it was
// given, so the stamped key shows the parsed arguments, and no stamp at all shows that the store was not
// called.
TEST_F(SyncEntityAdapterTest, DeleteKeysParseIntoTheStoreArgumentsOrFailBeforeTheStore) {
    const std::string g = kPerson.ToString();
    const std::string h = kId.ToString();
    std::string upper = g;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Deletes stamps one entry, Fails throws FormatError, Ignored returns normally without a
    // stamp, and Refused throws NotSupportedError.
    enum Outcome { Deletes, Fails, Ignored, Refused };
    struct Row {
        std::string_view type;
        std::string id;
        Outcome outcome;
        std::string stamped;  // the key the store delete stamps
    };
    // Shows how strict each kind of key part is. Numbers allow spaces and a plus sign, so "+2" is
    // stamped as "2", but 2147483648 fails as one above the 32-bit maximum. Guids accept upper
    // case but no braces or spaces; erase(8, 1) drops the first hyphen. Times need all seven
    // fraction digits, and 30 February is no date. A surplus part is dropped after two Guids,
    // while a menu key keeps it. A malformed Guid fails for Person yet is ignored for
    // MessageTemplate.
    const Row rows[] = {
        {"ServiceGroup", upper, Deletes, g},
        {"PersonDutyTypeAssignment", g + "|" + h + "|extra", Deletes, g + "|" + h},
        {"MenuPermission", g + "|reports|monthly", Deletes, g + "|reports|monthly"},
        {"MenuPermission", g + "|", Deletes, g + "|"},
        {"RidedorudureMeetingSchedule", " 1 ", Deletes, "1"},
        {"DutyCategoryPermission", g + "|+2", Deletes, g + "|2"},
        {"DutyCategoryPermission", g + "|99", Deletes, g + "|99"},
        {"MobileAppInstall", "phone|7", Deletes, "phone|7"},
        {"FieldServiceAssignment", "2025-03-10|09:30:00.0000000", Deletes, "2025-03-10|09:30:00.0000000"},
        {"MeetingTaskAssignment", "2025-03-10|" + h + "|-1", Deletes, "2025-03-10|" + h + "|-1"},
        {"PublicTalkMeeting", "2025-03-10", Deletes, "2025-03-10"},
        {"MessageTemplate", h, Deletes, h},
        {"Person", "not a guid", Fails, ""},
        {"Person", g + "|" + h, Fails, ""},
        {"Person", "", Fails, ""},
        {"Person", "{" + g + "}", Fails, ""},
        {"ServiceGroup", " " + g, Fails, ""},
        {"Notification", std::string(g).erase(8, 1), Fails, ""},
        {"TerritoryImage", g + " x", Fails, ""},
        {"CleaningAssignment", "2025-03-10|" + g, Fails, ""},
        {"MenuPermission", g, Fails, ""},
        {"FieldServiceAssignment", "2025-03-10|09:30", Fails, ""},
        {"FieldServiceAssignment", "2025-03-10|09:30:00", Fails, ""},
        {"PublicTalkMeeting", "10.03.2025", Fails, ""},
        {"PublicTalkMeeting", " 2025-03-10", Fails, ""},
        {"LifeAndMinistryMeeting", "2025-02-30", Fails, ""},
        {"RidedorudureMeetingSchedule", "one", Fails, ""},
        {"RidedorudureMeetingSchedule", "2147483648", Fails, ""},
        {"MeetingTaskAssignment", "2025-03-10|" + h + "|x", Fails, ""},
        {"MessageTemplate", "welcome", Ignored, ""},
        {"MessageTemplate", "{" + h + "}", Ignored, ""},
        {"MeetingAttendance", "", Ignored, ""},
        {"RidedorudureRoleAssignment", "anything|at all", Ignored, ""},
        {"RidedorudureRoleAssignment", "", Ignored, ""},
        {"MobileAppUser", "", Ignored, ""},
        {"MobileAppSettings", "", Ignored, ""},
        {"MobileAppUser", "not a guid", Ignored, ""},
        {"EmailTemplates", "", Ignored, ""},
        {"WeekPublishState", "", Ignored, ""},
        {"SwapRequest", h, Refused, ""},
        {"RidedorudureProfile", "", Refused, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.type) + " '" + r.id + "'");
        const auto& adapter = Adapter(r.type);
        switch (r.outcome) {
            case Fails: EXPECT_THROW(adapter.Delete(repo, r.id), FormatError); break;
            case Refused: EXPECT_THROW(adapter.Delete(repo, r.id), NotSupportedError); break;
            // Covers both Deletes and Ignored, which are told apart by the outbox check below.
            default: EXPECT_NO_THROW(adapter.Delete(repo, r.id));
        }
        auto outbox = repo.Changes().GetSyncOutbox();
        if (r.outcome == Deletes) {
            // One entry is enough here: this test saves no rows, so a cascade has no dependants to
            // stamp.
            ASSERT_EQ(outbox.size(), 1u);
            EXPECT_EQ(outbox[0].EntityType, r.type);
            EXPECT_EQ(outbox[0].EntityId, r.stamped);
            EXPECT_EQ(outbox[0].Operation, storage::SyncOperation::Delete);
            repo.Changes().RemoveOutboxEntries(std::vector{storage::PushedOutboxKey::Of(outbox[0])});
        } else {
            // For a key that fails, this shows that parsing ended before the store was called, not
            // after part of the work.
            EXPECT_TRUE(outbox.empty());
        }
    }
}

TEST_F(SyncEntityAdapterTest, ApplyRefusesAMissingOrForeignEntityAndWritesNothing) {
    const auto& people = Adapter("Person");
    // Goes through the other adapter's Deserialize, so the value has the very form an adapter
    // hands out, only of the wrong type.
    std::any group = Adapter("ServiceGroup").Deserialize(Bytes(PayloadText(changes::SyncJson::Serialize(Sample<ServiceGroup>()))));
    ASSERT_TRUE(group.has_value());
    EXPECT_THROW(people.Apply(repo, group), ArgumentError);
    EXPECT_THROW(people.Apply(repo, std::any()), ArgumentError);
    // A value that is present but is no entity at all, just a Guid, must be refused like the empty
    // one.
    EXPECT_THROW(people.Apply(repo, std::any(Sample<Person>().Id)), ArgumentError);
    // Both tables are checked, since a mistaken write could land in the group's own table as well
    // as in the adapter's.
    EXPECT_TRUE(repo.People().GetAllPeople().empty());
    EXPECT_TRUE(repo.GroupsAndLinks().GetAllServiceGroups().empty());
    EXPECT_EQ(OutboxSize(), 0u);
}

TEST_F(SyncEntityAdapterTest, DeserializeGivesNothingForNullAndFailsOnOtherShapes) {
    const auto& categories = Adapter("TerritoryCategory");
    // JSON null is no error but gives an empty value, which Apply refuses with ArgumentError, so a
    // caller has to check has_value first.
    EXPECT_FALSE(categories.Deserialize(Bytes("null")).has_value());
    // In turn: no text, an unclosed object, an array in place of an object, a number for a Guid
    // and a boolean for a string.
    for (std::string bad : {"", "{", "[]", R"({"Id":5})", R"({"Name":true})"})
        EXPECT_THROW(categories.Deserialize(Bytes(bad)), FormatError) << bad;
    // A member the type does not know is skipped, and members absent from the text are no error.
    std::any read = categories.Deserialize(Bytes(R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Unknown":1})"));
    ASSERT_TRUE(read.has_value());
    // The cast throws unless the value holds exactly a TerritoryCategory, so it checks the held
    // type along with the Id.
    EXPECT_EQ(std::any_cast<const TerritoryCategory&>(read).Id, Guid::Parse("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8"));
}

}  // namespace
}  // namespace tavrel::core::sync
