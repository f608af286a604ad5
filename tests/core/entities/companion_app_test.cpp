/*
 * Checks the start values of the mobile app settings by walking the field table, so a switch added
 * to that table is counted without being named here. A new switch therefore fails the first test
 * until the total or the list of those that start off is updated.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/entities/companion_app.h"

namespace tavrel::core::entities {
namespace {

TEST(MobileAppSettingsTest, FifteenSwitchesStartTrue) {
    MobileAppSettings s;
    int on = 0;
    std::set<std::string> off;
    ForEachField<MobileAppSettings>([&](std::string_view name, auto member) {
        // Fields of other types are dropped at compile time, since they could not be tested as a
        // condition.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s.*member)>, bool>) {
            if (s.*member)
                ++on;
            else
                off.emplace(name);
        }
    });
    EXPECT_EQ(on, 15);
    EXPECT_EQ(off, (std::set<std::string>{"ShowDataProcessingMessage", "ShowPublicWitnessing",
                                          "AllowPublicWitnessingSignups", "AllowLiteratureRequests"}));
}

TEST(MobileAppSettingsTest, TextsStartAbsentAndAccessEmpty) {
    MobileAppSettings s;
    EXPECT_FALSE(s.RidedorudurePin || s.DataProcessingMessage || s.ProgramNotificationEmails ||
                 s.MyNotificationEmails);
    EXPECT_EQ(s.Access.Size(), 0u);
    // Empty and null are separate states of this value.
    EXPECT_FALSE(s.Access.IsNull());
    s.Access.Set("Territories", 2);
    EXPECT_FALSE(s.Access.Find("territories"));  // keys compare exactly
}

}  // namespace
}  // namespace tavrel::core::entities
