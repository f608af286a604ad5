/*
 * Checks the text form of a list of ids in both directions. Writing is strict and keeps order and
 * repeats, while reading drops whatever is not an id and still returns a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/text/guid_list_text.h"

namespace tavrel::core::storage {
namespace {

const Guid kA = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
const Guid kB = Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");

TEST(GuidListTextTest, WritesTheIdsInOrderJoinedByTheSeparator) {
    // An empty list becomes a null text, not an empty one; a null list is refused below.
    EXPECT_EQ(EncodeGuidList({}), std::nullopt);
    EXPECT_EQ(EncodeGuidList({kB, kA, kB}),
              "7c9e6679-7425-40de-944b-e07fc1f90ae7,0f8fad5b-d9cb-469f-a165-70867728950e,"
              "7c9e6679-7425-40de-944b-e07fc1f90ae7");
    EXPECT_THROW(EncodeGuidList(List<Guid>::Null()), ArgumentError);
}

TEST(GuidListTextTest, ReadsTheValidIdsOnly) {
    // Blank parts vanish, other spellings of a Guid (braces, parentheses, capitals, no hyphens)
    // are read, and an id given twice stays twice.
    const std::vector<std::pair<Text, std::vector<Guid>>> cases = {
        {std::nullopt, {}},
        {"", {}},
        {" \t ", {}},
        {",,,", {}},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", {kA}},
        {" 0f8fad5b-d9cb-469f-a165-70867728950e , ,7c9e6679-7425-40de-944b-e07fc1f90ae7,", {kA, kB}},
        {"group one,0f8fad5b-d9cb-469f-a165-70867728950e,12345", {kA}},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E},7c9e6679742540de944be07fc1f90ae7", {kA, kB}},
        {"(7c9e6679-7425-40de-944b-e07fc1f90ae7),7c9e6679-7425-40de-944b-e07fc1f90ae7", {kB, kB}},
    };
    for (const auto& [text, expected] : cases) {
        List<Guid> read = DecodeGuidList(text);
        // Even a null text must decode to an empty list, never a null one.
        EXPECT_FALSE(read.IsNull());
        EXPECT_EQ(read, List<Guid>(expected)) << text.value_or("(null)");
    }
}

}  // namespace
}  // namespace tavrel::core::storage
