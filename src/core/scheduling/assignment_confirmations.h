#pragma once
// Confirmation requests of assignments: notifications of the confirmation kind addressed to the assigned
// person, whose Link holds the assignment's key. The keys are culture-invariant texts (dates as stored, times
// HH:mm, ASCII digits), so they match on every device. An index over loaded requests answers the state of one
// assignment and person; the static operations change the stored requests through the notifications store.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/communication.h"
#include "core/entities/duties.h"
#include "core/entities/rosters.h"
#include "core/storage/repository.h"

namespace tavrel::core::scheduling {

enum class ConfirmState : std::int32_t { None = 0, Pending = 1, Confirmed = 2, Declined = 3 };

class AssignmentConfirmations {
public:
    // Indexes the confirmation requests with a key: per (key, person) the one created last, the first met on
    // a tie.
    explicit AssignmentConfirmations(std::span<const entities::Notification> notifications = {});

    // One shared empty index. NoteAssigned on it changes what every holder sees; not for several threads.
    static AssignmentConfirmations& Empty();
    // An index over the stored requests whose key begins with the prefix (every request without one).
    static AssignmentConfirmations Load(storage::IRidedorudureRepository& repository, const Text& keyPrefix,
                                        std::stop_token stop = {});

    // None for the empty person, without a request or while it is held; else Pending, Confirmed or Declined.
    ConfirmState Status(std::string_view key, const Guid& personId) const;
    // Two display texts per state (a mark and its description); every other code shares None's pair.
    static std::pair<std::string_view, std::string_view> Marker(ConfirmState state);
    // In memory only: drops the key's requests of other people, then holds or releases the person's request
    // (a new, unsaved one when there is none). Nothing is kept for the empty person.
    void NoteAssigned(std::string_view key, const Guid& personId, bool active);
    static bool IsHeld(const entities::Notification& notification);

    // ---- Keys: lead|kind|date|... ----
    static std::string KeyTask(Date date, const Guid& dutyTypeId, std::int32_t position);
    static std::string KeyWeekend(Date date, const Text& role);
    static std::string KeyField(Date date, TimeOfDay startTime, const Text& role);
    static std::string KeyEletunkRole(Date date, const Text& role);
    // One of the two persons of a midweek programme part: false the assignee, true the assistant.
    static std::string KeyEletunkPart(Date date, const Guid& partId, bool assistant);
    static std::string KeyHelyiSzukseglet(Date date, const Guid& id);
    // The Monday of the key's week (of 0001-01-01 when its date does not read) and its module, if any.
    static std::pair<Date, Optional<entities::ScheduleModule>> AreaForKey(
        const Text& key, std::span<const entities::DutyType> dutyTypes);

    // ---- Stored requests ----
    // Deletes the key's requests of everybody but the person; then, unless the person is empty or already has
    // one, creates the person's request (held unless active) when the profile asks for confirmations.
    static void SetAssignment(storage::IRidedorudureRepository& repository, std::string_view key,
                              const Guid& personId, const Text& label, const Optional<Date>& date,
                              const Guid& actorId, bool active, std::stop_token stop = {});
    // Deletes every unanswered request, held or not.
    static void ClearAllPending(storage::IRidedorudureRepository& repository, std::stop_token stop = {});
    // Holds (false) or releases (true) the requests of one week start and module; an answered request is
    // never held.
    static void SetModuleActive(storage::IRidedorudureRepository& repository, Date weekStart,
                                entities::ScheduleModule module,
                                std::span<const entities::DutyType> dutyTypes, bool active,
                                const Guid& actorId, std::stop_token stop = {});
    static void HoldForModule(storage::IRidedorudureRepository& repository, Date weekStart,
                              entities::ScheduleModule module, std::span<const entities::DutyType> dutyTypes,
                              const Guid& actorId, std::stop_token stop = {});
    static void ReleaseForModule(storage::IRidedorudureRepository& repository, Date weekStart,
                                 entities::ScheduleModule module,
                                 std::span<const entities::DutyType> dutyTypes, const Guid& actorId,
                                 std::stop_token stop = {});
    // Holds or releases the requests of every role of one meeting for field service.
    static void SetFieldOccurrenceActive(storage::IRidedorudureRepository& repository, Date date,
                                         TimeOfDay startTime, bool active, const Guid& actorId,
                                         std::stop_token stop = {});

private:
    struct EntryHash {
        std::size_t operator()(const std::pair<std::string, Guid>& e) const noexcept {
            return std::hash<std::string>()(e.first) * 31u ^ std::hash<Guid>()(e.second);
        }
    };
    std::unordered_map<std::pair<std::string, Guid>, entities::Notification, EntryHash> entries_;
};

}  // namespace tavrel::core::scheduling
