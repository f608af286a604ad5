#pragma once
// The midweek meeting programme of each week: one meeting row per week date and the rows of its parts.
// A meeting and its parts are one unit for replication: only the meeting is stamped, with the whole
// meeting, parts included, as payload.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/entities/meetings.h"
#include "core/storage/db/connection.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IMidweekMeetingStore {
public:
    virtual ~IMidweekMeetingStore() = default;

    // The meeting of that week with every part stored under its date, or none (part rows of a week without a
    // meeting row are not read).
    virtual std::optional<entities::LifeAndMinistryMeeting> FindLifeAndMinistryMeeting(Date weekStart,
                                                                                      std::stop_token stop = {}) = 0;
    // The meetings whose week date lies from `from` to `to`, both included, each with its own week's parts.
    virtual std::vector<entities::LifeAndMinistryMeeting> GetLifeAndMinistryMeetingsInRange(
        Date from, Date to, std::stop_token stop = {}) = 0;
    // Stores the meeting row and replaces every stored part of its week by the meeting's parts, each stored
    // under the meeting's week date; the row, its change record and the parts commit together or not at all.
    // ArgumentError for a null part list; a part without a title fails the save.
    virtual void SaveLifeAndMinistryMeeting(const entities::LifeAndMinistryMeeting& meeting,
                                            std::stop_token stop = {}) = 0;
    // Removes the week's parts, then its meeting row, then records the delete (also when nothing was stored).
    // Each step commits on its own.
    virtual void DeleteLifeAndMinistryMeeting(Date weekStart, std::stop_token stop = {}) = 0;
};

class MidweekMeetingStore : public IMidweekMeetingStore, public StoreBase {
public:
    MidweekMeetingStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::LifeAndMinistryMeeting> FindLifeAndMinistryMeeting(Date weekStart,
                                                                              std::stop_token stop) override;
    std::vector<entities::LifeAndMinistryMeeting> GetLifeAndMinistryMeetingsInRange(Date from, Date to,
                                                                                    std::stop_token stop) override;
    void SaveLifeAndMinistryMeeting(const entities::LifeAndMinistryMeeting& meeting, std::stop_token stop) override;
    void DeleteLifeAndMinistryMeeting(Date weekStart, std::stop_token stop) override;

    // The meeting of the row the reader stands on, with an empty part list.
    static entities::LifeAndMinistryMeeting MapMeeting(const db::Reader& row);

private:
    // The parts stored under the week date, on the caller's connection.
    static std::vector<entities::LifeAndMinistryPart> ReadParts(db::Connection& connection, Date weekStart,
                                                                std::stop_token stop);
};

}  // namespace tavrel::core::storage
