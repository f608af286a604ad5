#pragma once
// A fresh encrypted repository whose change records and seeders read one fixed clock.
#include <memory>
#include <string>

#include "core/common/clock.h"
#include "core/sample_data/sample_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::core::sample_data::test {

// "type | id" of each fixed-id tombstone of the purge, in the order it writes them.
inline std::string FixedTombstones() {
    std::string out;
    for (const Guid& id : SampleMeetingTimeIds()) out += "FieldServiceMeetingTime | " + id.ToString() + "\n";
    for (const Guid& id : DemoSpeakerIds()) out += "Speaker | " + id.ToString() + "\n";
    for (const Guid& id : DemoRidedorudureIds()) out += "ExternalRidedorudure | " + id.ToString() + "\n";
    return out;
}

class SampleDataFixture : public tavrel::test::RepositoryFixture {
protected:
    // Thursday 17 December 2026, 09:30 UTC.
    static Instant DefaultNow() { return Instant(Date(2026, 12, 17), TimeOfDay(9, 30)); }

    explicit SampleDataFixture(Instant now = DefaultNow())
        : SampleDataFixture(std::make_shared<FixedClock>(now)) {}

    std::shared_ptr<FixedClock> clock;

private:
    explicit SampleDataFixture(std::shared_ptr<FixedClock> fixed) : RepositoryFixture(fixed), clock(fixed) {}
};

}  // namespace tavrel::core::sample_data::test
