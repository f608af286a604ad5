#include "core/storage/database/process_stat.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace tavrel::core::storage {
namespace {

// Fields are counted over the name, whatever spaces and brackets it holds; a field not there, or not a number,
// is nothing.
TEST(ProcessStat, AFieldIsCountedOverTheNameWhateverItHolds) {
    // Fields 1 to 22 in order: 22 is the start, 14 and 15 the times.
    const std::string tail = " S 1 1 1 0 -1 4194560 10 0 0 0 1401 27 0 0 20 0 1 0 98765 4096";
    const struct {
        const char* what;
        std::string line;
        int field;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"a plain name, the start", "42 (tavrel)" + tail, 22, 98765},
        {"a plain name, the user time", "42 (tavrel)" + tail, 14, 1401},
        {"a plain name, the system time", "42 (tavrel)" + tail, 15, 27},
        {"a name with spaces and brackets", "42 (a) b (c) d)" + tail, 22, 98765},
        {"a name with spaces and brackets, the times", "42 (a) b (c) d)" + tail, 15, 27},
        {"the memory size after the start is not the start", "42 (x)" + tail, 23, 4096},
        {"the state is no number", "42 (x)" + tail, 3, std::nullopt},
        {"a field past the line's end", "42 (x)" + tail, 40, std::nullopt},
        {"a line cut before the field", "42 (x) S 1 1", 22, std::nullopt},
        {"no name", "42 x S 1", 4, std::nullopt},
        {"an empty line", "", 22, std::nullopt},
        {"the pid and name are no such field", "42 (x)" + tail, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StatField(c.line, c.field), c.value);
    }
}

// This process's own line: its start stays what it was while the process lives (its memory size does not);
// a process that does not exist has no line.
TEST(ProcessStat, ThisProcessesStartStaysAndAMissingProcessHasNoLine) {
    const auto start = StatField(ReadProcessStat(::getpid()), 22);
    ASSERT_TRUE(start.has_value());
    EXPECT_GT(*start, 0u);
    std::string grown(64 << 20, 'x');
    EXPECT_EQ(StatField(ReadProcessStat(::getpid()), 22), start) << grown.size();
    EXPECT_TRUE(StatField(ReadProcessStat(::getpid()), 14).has_value());
    EXPECT_TRUE(ReadProcessStat(0x7FFF'FFFE).empty());
}

}  // namespace
}  // namespace tavrel::core::storage
