#pragma once
// The weekend public-talk meeting of each date. A meeting has no id: its date text is its key in the table
// and in the change records.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/entities/public_talks.h"
#include "core/storage/db/connection.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IPublicTalkMeetingStore {
public:
    virtual ~IPublicTalkMeetingStore() = default;

    virtual std::optional<entities::PublicTalkMeeting> FindPublicTalkMeeting(Date date,
                                                                             std::stop_token stop = {}) = 0;
    // The meetings dated from `first` to `last`, both included, by date.
    virtual std::vector<entities::PublicTalkMeeting> GetPublicTalkMeetingsInRange(Date first, Date last,
                                                                                  std::stop_token stop = {}) = 0;
    // Every meeting, by date.
    virtual std::vector<entities::PublicTalkMeeting> GetAllPublicTalkMeetings(std::stop_token stop = {}) = 0;
    // Stores the meeting as the one meeting of its date, every column replaced.
    virtual void SavePublicTalkMeeting(const entities::PublicTalkMeeting& meeting, std::stop_token stop = {}) = 0;
    // Removes the meeting of that date and records the delete, also when none was stored.
    virtual void DeletePublicTalkMeeting(Date date, std::stop_token stop = {}) = 0;
};

class PublicTalkMeetingStore : public IPublicTalkMeetingStore, public StoreBase {
public:
    PublicTalkMeetingStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::PublicTalkMeeting> FindPublicTalkMeeting(Date date, std::stop_token stop) override;
    std::vector<entities::PublicTalkMeeting> GetPublicTalkMeetingsInRange(Date first, Date last,
                                                                          std::stop_token stop) override;
    std::vector<entities::PublicTalkMeeting> GetAllPublicTalkMeetings(std::stop_token stop) override;
    void SavePublicTalkMeeting(const entities::PublicTalkMeeting& meeting, std::stop_token stop) override;
    void DeletePublicTalkMeeting(Date date, std::stop_token stop) override;

    // The meeting of the row the reader stands on (the 18 columns in stored order); the reader stays put.
    static entities::PublicTalkMeeting MapPublicTalkMeeting(const db::Reader& row);
};

}  // namespace tavrel::core::storage
