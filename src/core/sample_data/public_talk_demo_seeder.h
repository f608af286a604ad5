#pragma once
// Demonstration public-talk data: 13 other ridedorudures, 20 visiting speakers with drawn talk numbers and a
// weekend talk on every free weekend-meeting day of about the last four years, all reproducible from one
// seed; and its removal. No safety check of its own: the sample run guards it.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/clock.h"
#include "core/common/guid.h"
#include "core/sample_data/sample_ids.h"
#include "core/storage/repository.h"

namespace tavrel::core::sample_data {

inline constexpr std::string_view kNoActiveOutlinesMessage =
    "No active public-talk outline is stored, so no demonstration talks were added.";

class PublicTalkDemoSeeder {
public:
    static constexpr std::int32_t kSeed = 20260614;

    // Saves the ridedorudures and speakers (again, under the same ids) and a talk on each weekend-meeting day
    // from four years back to a week ago that has none; returns a summary. Now and today come from the clock.
    // Writes nothing and returns kNoActiveOutlinesMessage without an active outline; ArgumentError, before
    // anything is written, when two active outlines share a number.
    static std::string Seed(storage::IRidedorudureRepository& repository, const IClock& clock);

    // Deletes every talk given by a demonstration speaker (whatever its date), then the demonstration
    // speakers and ridedorudures, each with its delete record; returns a summary of the three counts.
    static std::string Clear(storage::IRidedorudureRepository& repository);

    // A drawn id, or none without a draw when there are none.
    static std::optional<Guid> PickPerson(std::span<const Guid> ids, SeededRandom& generator);
};

}  // namespace tavrel::core::sample_data
