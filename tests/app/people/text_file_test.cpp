#include "app/people/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/common/errors.h"
#include "support/temp_dir.h"

namespace tavrel::app::people {
namespace {

// A file whose byte-order mark names UTF-16 or UTF-32 reads as the same UTF-8 text; one that is broken under
// the encoding its mark names is refused instead of reading with replacement characters.
TEST(TextFileTest, DecodesMarkedFilesAndRefusesBrokenOnes) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;  // nullptr: refused
    } cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBFName\r\nZo\xC3\xAB\r\n", "Name\r\nZo\xC3\xAB\r\n"},
        {"UTF-16 LE", "\xFF\xFEN\0a\0;\0\xEB\0\r\0\n\0"s, "Na;\xC3\xAB\r\n"},
        {"UTF-16 BE", "\xFE\xFF\0N\0a\0;\0\xEB\0\r\0\n"s, "Na;\xC3\xAB\r\n"},
        {"UTF-16 LE surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"UTF-32 LE", "\xFF\xFE\0\0N\0\0\0\xEB\0\0\0"s, "N\xC3\xAB"},
        {"UTF-16 LE lone high surrogate", "\xFF\xFEN\0\x3D\xD8x\0"s, nullptr},
        {"UTF-16 BE lone low surrogate", "\xFE\xFF\0N\xDC\0\0x"s, nullptr},
        {"UTF-16 LE last unit cut off", "\xFF\xFEN\0a"s, nullptr},
        {"UTF-32 LE beyond Unicode", "\xFF\xFE\0\0N\0\0\0\0\0\x11\0"s, nullptr},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "file.csv";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const QString qpath = QString::fromStdString(path.string());
        if (c.text)
            EXPECT_EQ(ReadTextFileAsUtf8(qpath, 1 << 20), c.text);
        else
            EXPECT_THROW(ReadTextFileAsUtf8(qpath, 1 << 20), FormatError);
    }
}

}  // namespace
}  // namespace tavrel::app::people
