/*
 * Checks the guard that runs before sample data is written, and the test for whether such data is
 * already there. Each case clears the tables it uses, lets Arrange store a sharing configuration,
 * a profile and a person as wanted, and then calls the function on the same repository. A refusal
 * arrives as an InvalidOperationError, which Refusal turns into text so that it can stand in a
 * table next to the allowed cases.
 */
#include "core/sample_data/seeding_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/common/errors.h"
#include "core/sample_data/sample_ids.h"
#include "sample_data_fixture.h"

namespace tavrel::core::sample_data {
namespace {

using entities::Person;
using entities::RidedorudureProfile;
using entities::RidedorudureSharingConfig;

// None stores no configuration row at all, while Off stores one with sharing disabled; the guard
// has to accept both.
enum class Sharing { None, Off, On };
enum class PersonKind { None, Sample, Real };

class SeedingGuardTest : public test::SampleDataFixture {
protected:
    void Arrange(Sharing sharing, std::optional<Text> profileName, PersonKind person,
                 Guid profileId = Guid::Parse("7d1f3e2a-0c4b-4a8e-b1d2-3c4d5e6f7a8b")) {
        if (sharing != Sharing::None) {
            RidedorudureSharingConfig config;
            config.RidedorudureId = Guid::Parse("0b0b0b0b-0000-0000-0000-000000000001");
            config.Region = "eu-central";
            config.SharingEnabled = sharing == Sharing::On;
            repo.SharingConfig().SaveSharingConfig(config);
        }
        // This looks only at the outer optional. Text() is a present value holding an absent name,
        // so a profile is still saved, whereas std::nullopt saves none.
        if (profileName) {
            RidedorudureProfile profile;
            profile.Id = profileId;
            profile.Code = "123-456-789";
            profile.Name = *profileName;
            repo.Profile().SaveRidedorudureProfile(profile);
        }
        if (person != PersonKind::None) {
            Person p;
            // Both kinds of person get the same name, so the id alone can tell a sample person
            // from a real one.
            p.Id = person == PersonKind::Sample ? PersonId(3)
                                                : Guid::Parse("5e5e5e5e-1111-4222-8333-444455556666");
            p.FirstName = p.DisplayName = p.FullName = "Anna";
            repo.People().SavePerson(p);
        }
    }

    // The refusal's message, or the empty text when the guard lets the run go on.
    std::string Refusal() {
        // Only InvalidOperationError counts as a refusal; an exception of another type leaves the
        // function and fails the test.
        try {
            EnsureSafeToSeed(repo);
            return {};
        } catch (const InvalidOperationError& e) {
            return e.what();
        }
    }
};

TEST_F(SeedingGuardTest, RefusesSharedOrRealDataOnly) {
    const std::string sharingMessage(kSharingEnabledMessage);
    const std::string peopleMessage(kRealPeopleMessage);
    // The profile's name goes into the message unchanged, even when it is a single space.
    const auto profileMessage = [](const std::string& name) {
        return std::string(kRealProfileMessageStart) + name + std::string(kRealProfileMessageEnd);
    };
    const std::string sample(kSampleRidedorudureName);
    struct Case {
        Sharing sharing;
        std::optional<Text> profileName;  // none: no profile stored
        PersonKind person;
        std::string refusal;
    };
    // An absent or empty name does not block seeding, but one space already counts as a real name,
    // and the sample name in other letter case is refused too, so the comparison is exact. The
    // case with sharing on, a real profile and a real person expects the sharing message, which
    // means that sharing is checked first.
    const Case cases[] = {
        {Sharing::None, std::nullopt, PersonKind::None, ""},
        {Sharing::Off, std::nullopt, PersonKind::None, ""},
        {Sharing::On, std::nullopt, PersonKind::None, sharingMessage},
        {Sharing::Off, Text(), PersonKind::None, ""},
        {Sharing::Off, Text(""), PersonKind::None, ""},
        {Sharing::Off, Text(" "), PersonKind::None, profileMessage(" ")},
        {Sharing::Off, Text(sample), PersonKind::Sample, ""},
        {Sharing::None, Text("sample ridedorudure"), PersonKind::None, profileMessage("sample ridedorudure")},
        {Sharing::None, Text("Cegléd"), PersonKind::None, profileMessage("Cegléd")},
        {Sharing::On, Text("Cegléd"), PersonKind::Real, sharingMessage},
        {Sharing::None, Text(), PersonKind::Sample, ""},
        {Sharing::None, Text(), PersonKind::Real, peopleMessage},
        {Sharing::None, std::nullopt, PersonKind::Real, peopleMessage},
        {Sharing::Off, Text(sample), PersonKind::Real, peopleMessage},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // All cases of this test share one repository, so rows of the previous case would
        // otherwise decide the next one.
        Exec("DELETE FROM RidedorudureSharingConfig; DELETE FROM RidedorudureProfile; DELETE FROM Person;");
        Arrange(cases[i].sharing, cases[i].profileName, cases[i].person);
        // Counted after Arrange, whose own saves may reach the outbox, so that a difference can
        // come only from the guard. It must write nothing, whether it refuses or not.
        const std::int64_t changes = Count("SELECT COUNT(*) FROM sync_outbox");
        EXPECT_EQ(Refusal(), cases[i].refusal);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_outbox"), changes);
    }
}

TEST_F(SeedingGuardTest, SampleDataIsPresentWithTheSampleProfileOrASamplePerson) {
    const std::string sample(kSampleRidedorudureName);
    struct Case {
        std::optional<Text> profileName;
        Guid profileId;
        PersonKind person;
        bool present;
    };
    const Guid realProfile = Guid::Parse("7d1f3e2a-0c4b-4a8e-b1d2-3c4d5e6f7a8b");
    // Any one sign is enough: the exact sample name under a foreign id, the sample profile id
    // under a changed name, or a sample person without a profile. A real person, or a name that
    // differs only in letter case, is not a sign.
    const Case cases[] = {
        {std::nullopt, realProfile, PersonKind::None, false},
        {Text(sample), realProfile, PersonKind::None, true},
        {Text("Renamed"), ProfileId(), PersonKind::None, true},
        {Text("sample ridedorudure"), realProfile, PersonKind::None, false},
        {Text(), realProfile, PersonKind::Real, false},
        {Text(), realProfile, PersonKind::Sample, true},
        {std::nullopt, realProfile, PersonKind::Sample, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // The sharing table needs no clearing here because Arrange is called with Sharing::None
        // throughout this test.
        Exec("DELETE FROM RidedorudureProfile; DELETE FROM Person;");
        Arrange(Sharing::None, cases[i].profileName, cases[i].person, cases[i].profileId);
        EXPECT_EQ(IsSampleDataPresent(repo), cases[i].present);
    }
}

}  // namespace
}  // namespace tavrel::core::sample_data
