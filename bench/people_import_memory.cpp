// The people import's read and plan of files just under its size cap: the peak memory of each, measured in a
// child process of its own beside a baseline child that makes the same text and runs the record grammar over
// it with the import's column cap, keeping nothing; the time to the end of the read of a header of four
// million columns, and of a file whose second line is a run of commas, beside the grammar's own pass; and
// each header of 8 MiB in a form not read (spaces, colons, vertical bars, quoted words), and the
// territory reader's header of four million columns, beside the capped header. Goals: no peak more than 4
// times the file's size over the grammar's, the wide files refused within 1000 ms and 100 ms, and every other
// header refused within twice the capped one's time.
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/csv_util.h"
#include "core/interchange/people_import.h"
#include "core/interchange/people_interchange.h"
#include "core/territories/territory_interchange.h"

namespace {

using namespace tavrel::core::interchange;
using tavrel::FixedClock;

enum class File {
    LinesAtCap,
    MillionLines,
    WidestAccepted,
    Commas8MiB,
    QuotedEmpties8MiB,
    OneName8MiB,
    MillionColumns4,
    SpacesHeader8MiB,
    ColonsHeader8MiB,
    BarsHeader8MiB,
    QuotedWordsHeader8MiB,
    TerritoryColumns4,
    LargestExportQuoted
};

// The size of the wide and long files of the reports, under the cap.
constexpr std::size_t kBombBytes = 8u * 1024u * 1024u;

// The application's own export of as many people as the import reads, every column filled with values of a
// long but ordinary length, as a spreadsheet saves it again with every cell quoted and CR LF after each line.
// Written a person at a time, so that making it takes little more than the text.
std::string LargestExportQuoted() {
    std::string out;
    auto quoteLine = [&](const CsvRecord& record) {
        for (std::size_t j = 0; j < record.size(); ++j) {
            if (j) out += ',';
            out += '"';
            for (const char c : record[j]) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        }
        out += "\r\n";
    };
    for (std::size_t i = 0; i < PeopleImport::kMaxLines; ++i) {
        CsvPerson p;
        p.DisplayName = fmt::format("Kovács-Szabó Annamária {:05}", i);
        p.FullName = fmt::format("Dr. Annamária Kovács-Szabó {:05}", i);
        p.LastName = "Kovács-Szabó";
        p.FirstName = "Annamária";
        p.Gender = "Female";
        p.Phone = "+36 30 123 4567";
        p.Mobile = "+49 171 234 5678";
        p.Email = fmt::format("annamaria.kovacs-szabo.{:05}@example.org", i);
        p.Address = "Hauptstraße 123, 12345 Berlin-Charlottenburg";
        p.Privilege = "MinisterialServant";
        p.PioneerStatus = "RegularPioneer";
        p.BaptismDate = "2001-05-06";
        p.DateOfBirth = "1980-11-23";
        p.Group = fmt::format("Gruppe Nord-West {}", i % 40);
        p.GroupResponsibility = "Assistant";
        p.PublicTalkNumbers = "1, 2, 3, 15, 27";
        p.Notes = "calls back after 18:00, prefers Hungarian";
        p.Active = true;
        p.Moved = false;
        p.RemovedDate = "2024-01-02";
        const std::vector<CsvRecord> records = CsvUtil::ParseRecords(PeopleInterchange::WritePeopleCsv({p}));
        if (i == 0) quoteLine(records[0]);  // the header
        quoteLine(records[1]);
    }
    return out;
}

std::string Text(File file) {
    std::string text;
    switch (file) {
        case File::LinesAtCap:
        case File::MillionLines: {
            const std::size_t lines =
                file == File::LinesAtCap ? (PeopleImport::kMaxFileBytes - 5) / 2 - 1 : 1000000;
            text.reserve(5 + 2 * lines);
            text += "Name\n";
            for (std::size_t i = 0; i < lines; ++i) text += "a\n";
            break;
        }
        case File::WidestAccepted: {
            text = std::string(PeopleInterchange::PeopleHeader()) + "\n";
            for (std::size_t i = 0; text.size() < PeopleImport::kMaxFileBytes - 512; ++i) {
                text += fmt::format(
                    "Person {0},Full {0},Last {0},First {0},m,030 {0},0170 {0},p{0}@example.org,"
                    "Street {0},,,,,Group {1},,,true,false,false,false,,false,false,false,"
                    "false,false,false,notes {0}\n",
                    i, i % 40);
                if (i + 1 >= PeopleImport::kMaxLines) break;
            }
            break;
        }
        case File::Commas8MiB:
        case File::QuotedEmpties8MiB: {
            const std::string_view cell = file == File::Commas8MiB ? "," : "\"\",";
            text.reserve(kBombBytes);
            text += "Name,Phone\n";
            while (text.size() + cell.size() + 1 < kBombBytes) text += cell;
            text += '\n';
            break;
        }
        case File::OneName8MiB:
            text.reserve(kBombBytes);
            text += "Name\n";
            text.append(kBombBytes - 64, 'a');
            text += '\n';
            break;
        case File::MillionColumns4:
        case File::TerritoryColumns4:
            text.reserve(6 + 2 * 4000000 + 3);
            text += file == File::MillionColumns4 ? "Name" : "Number";
            for (std::size_t i = 1; i < 4000000; ++i) text += ",a";
            text += "\nx\n";
            break;
        case File::LargestExportQuoted:
            text = LargestExportQuoted();
            break;
        case File::SpacesHeader8MiB:
        case File::ColonsHeader8MiB:
        case File::BarsHeader8MiB:
        case File::QuotedWordsHeader8MiB: {
            // A header of one line in a form not read, up to the cap.
            const std::string_view cell = file == File::SpacesHeader8MiB   ? " a"
                                          : file == File::ColonsHeader8MiB ? ":a"
                                          : file == File::BarsHeader8MiB   ? "|a"
                                                                           : " \"a\"";
            text.reserve(kBombBytes);
            text += "Name";
            while (text.size() + cell.size() + 4 < kBombBytes) text += cell;
            text += "\nx\n";
            break;
        }
    }
    return text;
}

// The record grammar's pass over the text with the import's column cap, keeping nothing; false when the cap
// refused it.
bool GrammarPass(const std::string& text) {
    std::size_t records = 0;
    try {
        CsvUtil::ForEachRow(
            text, {}, [](std::vector<std::string>&&) {}, [&](std::size_t, const CsvRecord&) { ++records; },
            CsvLimits{PeopleImport::kMaxFileBytes, std::string_view::npos, PeopleImport::kMaxColumns});
    } catch (const tavrel::FormatError&) {
        return false;
    }
    benchmark::DoNotOptimize(records);
    return true;
}

// The import's read and plan against no stored people (of a territory file, its read); false when it refused
// the file.
bool ReadAndPlan(const std::string& text) {
    const FixedClock clock(tavrel::Instant(tavrel::Date(2024, 5, 6), tavrel::TimeOfDay(10, 30)));
    try {
        if (text.starts_with("Number")) {
            benchmark::DoNotOptimize(
                tavrel::core::territories::TerritoryInterchange::ParseTerritoriesCsv(text));
            return true;
        }
        const PeopleFile file = PeopleImport::ReadFile(text);
        const PeopleImport::Plan plan = PeopleImport::MakePlan(file, {}, {}, clock);
        benchmark::DoNotOptimize(plan.Steps.size());
        return true;
    } catch (const tavrel::FormatError&) {
        return false;
    }
}

struct ChildRun {
    double PeakMiB = -1;  // negative when the child failed
    bool Refused = false;
};

// The child's peak resident memory in MiB, and whether the import refused the file.
ChildRun InChild(File file, bool importing) {
    const pid_t child = fork();
    if (child == 0) {
        const std::string text = Text(file);
        if (!importing) {
            GrammarPass(text);
            _exit(0);
        }
        _exit(ReadAndPlan(text) ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return {};
    const int code = WEXITSTATUS(status);
    if (code != 0 && code != 3) return {};
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, code == 3};  // kilobytes on Linux
}

struct MemoryFigures {
    double BaselineMiB = -1, ImportMiB = -1;
    bool Refused = false;
};

MemoryFigures Measure(File file) {
    constexpr int kRounds = 3;
    std::vector<double> baseline, imported;
    MemoryFigures m;
    for (int round = 0; round < kRounds; ++round) {
        baseline.push_back(InChild(file, false).PeakMiB);
        const ChildRun run = InChild(file, true);
        imported.push_back(run.PeakMiB);
        m.Refused = run.Refused;
    }
    m.BaselineMiB = tavrel::bench::Median(baseline);
    m.ImportMiB = tavrel::bench::Median(imported);
    return m;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    struct Row {
        const char* what;
        File file;
    };
    const std::vector<Row> rows = {
        {"lines of \"a\" up to the cap", File::LinesAtCap},
        {"1,000,000 lines of \"a\"", File::MillionLines},
        {"the longest file read, every column filled", File::WidestAccepted},
        {"a second line of commas", File::Commas8MiB},
        {"a second line of quoted empty cells", File::QuotedEmpties8MiB},
        {"one name of 8 MiB", File::OneName8MiB},
        {"the largest export, every column filled, saved again with every cell quoted",
         File::LargestExportQuoted}};
    double worstOver = 0, worstPeak = 0,
           worstBaseline = 0;  // the most memory over the grammar's, per file MiB
    for (const Row& row : rows) {
        const MemoryFigures m = Measure(row.file);
        const double fileMiB = static_cast<double>(Text(row.file).size()) / (1024.0 * 1024.0);
        const double over = (m.ImportMiB - m.BaselineMiB) / fileMiB;
        std::printf(
            "%s (%.1f MiB): read and plan %s, peak %.0f MiB beside the grammar's %.0f MiB: %.0f MiB over it, "
            "%.1f times the file\n",
            row.what, fileMiB, m.Refused ? "refused" : "done", m.ImportMiB, m.BaselineMiB,
            m.ImportMiB - m.BaselineMiB, over);
        if (over > worstOver) worstOver = over, worstPeak = m.ImportMiB, worstBaseline = m.BaselineMiB;
        std::fflush(stdout);
    }

    // The time to a refusal of the read and plan, and of the grammar's own pass, medians of a few rounds.
    struct Timing {
        double GrammarMs = 0, ReadMs = 0;
        bool Refused = false;
    };
    auto time = [](File file) {
        const std::string text = Text(file);
        std::vector<double> grammarMs, readMs;
        Timing t;
        for (int round = 0; round < 5; ++round) {
            grammarMs.push_back(Milliseconds([&] { GrammarPass(text); }));
            readMs.push_back(Milliseconds([&] { t.Refused = !ReadAndPlan(text); }));
        }
        t.GrammarMs = tavrel::bench::Median(grammarMs);
        t.ReadMs = tavrel::bench::Median(readMs);
        return t;
    };
    const Timing wide = time(File::MillionColumns4), commas = time(File::Commas8MiB);
    // Each header in a form not read (and the territory reader's wide header) beside the capped one.
    double worstBombMs = 0, worstBombMiB = 0;
    bool bombsRefused = true;
    for (const Row& bomb :
         {Row{"a header of 8 MiB split at spaces", File::SpacesHeader8MiB},
          Row{"at colons", File::ColonsHeader8MiB}, Row{"at vertical bars", File::BarsHeader8MiB},
          Row{"of quoted words split at spaces", File::QuotedWordsHeader8MiB},
          Row{"a territory header of 4,000,000 columns", File::TerritoryColumns4}}) {
        const Timing t = time(bomb.file);
        const MemoryFigures m = Measure(bomb.file);
        std::printf("%s: %s after %.0f ms, peak %.0f MiB beside the grammar's %.0f MiB\n", bomb.what,
                    t.Refused ? "refused" : "read", t.ReadMs, m.ImportMiB, m.BaselineMiB);
        std::fflush(stdout);
        bombsRefused = bombsRefused && t.Refused;
        worstBombMs = std::max(worstBombMs, t.ReadMs);
        worstBombMiB = std::max(worstBombMiB, m.ImportMiB);
    }
    const MemoryFigures capped = Measure(File::MillionColumns4);
    std::printf(
        "People import of files under the cap: at most %.1f times the file's size over the grammar's peak "
        "(%.0f "
        "MiB beside %.0f MiB; goal: <= 4 times); a header of 4,000,000 columns %s after %.0f ms, the "
        "grammar's "
        "own pass %.0f ms (goal: refused, <= 1000 ms); a second line of commas %s after %.1f ms, the "
        "grammar's "
        "%.1f ms (goal: refused, <= 100 ms); headers in forms not read %s after at most %.0f ms and %.0f "
        "MiB, "
        "the capped header %.0f ms and %.0f MiB (goal: refused, <= 2 times the capped one's time, <= 4 times "
        "the file's size) (medians)\n",
        worstOver, worstPeak, worstBaseline, wide.Refused ? "refused" : "read", wide.ReadMs, wide.GrammarMs,
        commas.Refused ? "refused" : "read", commas.ReadMs, commas.GrammarMs,
        bombsRefused ? "refused" : "read", worstBombMs, worstBombMiB, wide.ReadMs, capped.ImportMiB);
    return 0;
}
