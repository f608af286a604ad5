#include "app/people/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <thread>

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

// A file that reports no size (a pipe, a file of /proc) is read to one byte past the limit and no further: more
// is refused as too large, the limit itself reads whole.
TEST(TextFileTest, AFileThatReportsNoSizeIsReadNoFurtherThanTheLimit) {
    constexpr std::int64_t kLimit = 1000;
    struct Case {
        const char* what;
        std::int64_t fed;  // bytes a writer feeds into a pipe; -1: a file of /proc instead
        bool refused;
    } cases[] = {
        {"a pipe fed four times the limit", 4 * kLimit, true},
        {"a pipe fed the limit", kLimit, false},
        {"a file of /proc longer than the limit", -1, true},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pipe = dir / "pipe.csv";
        std::filesystem::remove(pipe);
        std::thread writer;
        std::int64_t written = 0;
        if (c.fed >= 0) {
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            writer = std::thread([&] {
                sigset_t pipeSignal;
                sigemptyset(&pipeSignal);
                sigaddset(&pipeSignal, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a reader that stops early gives EPIPE
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
                const std::string line(100, 'a');
                while (fd >= 0 && written < c.fed) {
                    const ssize_t n = ::write(fd, line.data(), line.size());
                    if (n <= 0) break;
                    written += n;
                }
                if (fd >= 0) ::close(fd);
            });
        }
        const QString path = c.fed >= 0 ? QString::fromStdString(pipe.string()) : QStringLiteral("/proc/self/maps");
        std::string text;
        bool refused = false;
        try {
            text = ReadTextFileAsUtf8(path, kLimit);
        } catch (const FormatError&) {
            refused = true;
        }
        if (writer.joinable()) writer.join();
        EXPECT_EQ(refused, c.refused);
        if (!c.refused) {
            EXPECT_EQ(static_cast<std::int64_t>(text.size()), c.fed);
        }
    }
}

}  // namespace
}  // namespace tavrel::app::people
