#pragma once
// What the roster services need of store families that live elsewhere: the meeting schedules, and the
// notification rows and the profile behind assignment confirmations. The repository serves them through
// small adapters; tests may hand in their own.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/communication.h"
#include "core/entities/meetings.h"
#include "core/entities/profile.h"

namespace tavrel::core::scheduling {

class IMeetingScheduleSource {
public:
    virtual ~IMeetingScheduleSource() = default;
    // Every stored meeting schedule (one per meeting kind), in store order.
    virtual std::vector<entities::RidedorudureMeetingSchedule> GetAllRidedorudureMeetingSchedules(
        std::stop_token stop = {}) = 0;
};

class IConfirmationStore {
public:
    virtual ~IConfirmationStore() = default;
    // The notifications of the confirmation kind; with a prefix at least every one whose Link begins with it.
    virtual std::vector<entities::Notification> GetAssignmentNotifications(const Text& keyPrefix,
                                                                           std::stop_token stop = {}) = 0;
    // Insert or replace by Id, stamped with its UpdatedBy.
    virtual void SaveNotification(const entities::Notification& notification, std::stop_token stop = {}) = 0;
    virtual void DeleteNotification(const Guid& id, std::stop_token stop = {}) = 0;
    virtual std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::scheduling
