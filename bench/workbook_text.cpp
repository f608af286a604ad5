// Turning the week files of a synthetic workbook issue into parsed weeks (RTF extraction and the week parser),
// for a 9-week issue and one twice as long, and the ratio of the two. Goal: ratio at most 2.2.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/common/utf16_text.h"
#include "core/meeting_workbook/meeting_workbook_parser.h"
#include "core/meeting_workbook/rtf_text.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::meeting_workbook;

// One week file as a publisher would write it: font and colour tables, a starred generator group, escapes
// for the accented letters and a paragraph per line.
std::u16string WeekFile(int week) {
    int day = 1 + week % 20;
    std::string text = fmt::format(
        "JANU\\'c1R {}\\u8211?{}. | \\'c9ZSAI\\'c1S {}\\u8211?{}\\par "
        "\\'c9nek: {} \\'e9s ima\\par Bevezet\\'f5 megjegyz\\'e9sek (1 perc)\\par "
        "KINCSEK ISTEN SZAV\\'c1B\\'d3L\\par 1. \\u8222?Jehova a szer\\'e9nyeket szereti\\u8221? (10 perc)\\par "
        "2. Lelki kincsek (10 perc)\\par 3. Bibliaolvas\\'e1s (4 perc) \\'c9z 1:1\\u8211?9\\par "
        "FORD\\'cdTS GONDOT A SZOLG\\'c1LATODRA\\par 4. Besz\\'e9lget\\'e9s kezdem\\'e9nyez\\'e9se (3 perc)\\par "
        "5. \\'dajral\\'e1togat\\'e1s (4 perc)\\par 6. Tan\\'edtv\\'e1nny\\'e1 t\\'e9tel (5 perc)\\par "
        "\\'c9LET\\'dcNK KERESZT\\'c9NYK\\'c9NT\\par \\'c9nek: {}\\par 7. Helyi sz\\'fcks\\'e9gletek (15 perc)\\par "
        "8. Gy\\'fclekezeti bibliatanulm\\'e1nyoz\\'e1s (30 perc)\\par \\par lff {}. lecke, 1\\u8211?3. pont\\par "
        "Befejez\\'f5 megjegyz\\'e9sek (3 perc)\\par \\'c9nek: {} \\'e9s ima\\par ",
        day, day + 6, week, week + 1, week % 150 + 1, (week + 40) % 150 + 1, week % 60 + 1, (week + 80) % 150 + 1);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times New Roman;}}"
                      "{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}{\\info{\\title Munkaf\\'fczet}}"
                      "\\pard\\plain\\f0\\fs22 {\\b " +
                      text + "}}";
    return Utf8ToUtf16(rtf);
}

void BM_ExtractAndParse(benchmark::State& state) {
    const int weeks = static_cast<int>(state.range(0));
    std::vector<std::u16string> files;
    for (int i = 0; i < weeks; ++i) files.push_back(WeekFile(i));
    const Text title = "JANUÁR 5–11.";
    for (auto _ : state) {
        for (const std::u16string& file : files)
            benchmark::DoNotOptimize(MeetingWorkbookParser::ParseWeek(RtfText::Extract(file), 2026, title));
    }
}
BENCHMARK(BM_ExtractAndParse)
    ->Arg(9)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double small = r.Median("BM_ExtractAndParse/9/min_time:0.200/repeats:9");
        const double large = r.Median("BM_ExtractAndParse/18/min_time:0.200/repeats:9");
        if (small <= 0 || large <= 0) return;
        std::printf("workbook text (median wall): %.3f ms for 9 weeks, %.3f ms for 18 weeks, ratio %.2f "
                    "(goal <= 2.2)\n",
                    small, large, large / small);
    });
}
