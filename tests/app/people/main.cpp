/*
 * Runs the people page tests inside one themed App, offscreen unless the environment already names
 * a platform.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/resources/theme.h"
#include "app/shell/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tavrel::app::App app(argc, argv);
    tavrel::app::resources::ApplyTheme(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
