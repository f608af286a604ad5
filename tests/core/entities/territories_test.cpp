#include <gtest/gtest.h>

#include "core/entities/territories.h"

namespace tavrel::core::entities {
namespace {

TEST(TerritoryBoundaryTest, RidedorudureBoundaryIdIsFixed) {
    // Stored and synchronised data name the outline by this value: it must never change.
    EXPECT_EQ(TerritoryBoundary::RidedorudureBoundaryId().ToString(), "972a40f5-bad6-4d4c-bf94-4d743e7dfac5");
    EXPECT_EQ(TerritoryBoundary::RidedorudureBoundaryId(), TerritoryBoundary::RidedorudureBoundaryId());
}

TEST(TerritoryDefaultsTest, ImageDataStartsAbsent) {
    TerritoryImage image;
    EXPECT_FALSE(image.Data.has_value());
    TerritoryAssignment assignment;
    EXPECT_FALSE(assignment.DateReturned.has_value());
}

}  // namespace
}  // namespace tavrel::core::entities
