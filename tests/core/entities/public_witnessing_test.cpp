/*
 * Pins the text key of a signup and the starting state of a new location and a new shift.
 */
#include "core/entities/public_witnessing.h"

#include <gtest/gtest.h>

namespace tavrel::core::entities {
namespace {

TEST(PublicWitnessingTest, SignupKeyIsShiftThenPerson) {
    PublicWitnessingSignup signup;
    signup.ShiftId = Guid::Parse("aaaaaaaa-0000-0000-0000-000000000001");
    signup.PersonId = Guid::Parse("BBBBBBBB-0000-0000-0000-000000000002");
    // The second id is parsed from capitals and comes out in lower case, so the letter case of the
    // source text does not change the key.
    EXPECT_EQ(KeyText(signup), "aaaaaaaa-0000-0000-0000-000000000001|bbbbbbbb-0000-0000-0000-000000000002");
}

TEST(PublicWitnessingTest, NewLocationIsActiveAndNewShiftHasNoEnd) {
    EXPECT_TRUE(PublicWitnessingLocation().IsActive);
    PublicWitnessingShift shift;
    EXPECT_FALSE(shift.EndTime.has_value());
    EXPECT_EQ(shift.StartTime, TimeOfDay());
}

}  // namespace
}  // namespace tavrel::core::entities
