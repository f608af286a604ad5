// The outline text-list and feed parsers over 5,000 and 10,000 outlines: the time should grow with the
// outline count, not faster.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "core/public_talks/outline_feed_parser.h"
#include "core/public_talks/outline_import.h"

namespace {

using tavrel::core::public_talks::OutlineFeedParser;
using tavrel::core::public_talks::OutlineImportParser;

// Makes lines such as 7. Outline title number 7, each ended by CR LF and numbered from 1 without
// gaps or repeats.
std::string TextList(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + ". Outline title number " + std::to_string(i) + "\r\n";
    return text;
}

// The same outlines as JSON. The comma goes before each entry but the first, so none trails at the
// end, and a count of 0 still gives a valid empty array.
std::string Feed(int count) {
    std::string text = R"({"version": 1, "outlines": [)";
    // The explicit std::string makes the first + join text; two plain literals cannot be added.
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? ",\n  " : "\n  ") + std::string(R"({"number": )") + std::to_string(i) +
                R"(, "title": "Outline title number )" + std::to_string(i) + R"(", "active": true})";
    return text + "\n]}";
}

void BM_TextList(benchmark::State& state) {
    // Built before the loop, so that only parsing is timed.
    const tavrel::Text text = TextList(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OutlineImportParser::Parse(text));
}
void BM_Feed(benchmark::State& state) {
    const tavrel::Text text = Feed(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OutlineFeedParser::ParseFeed(text));
}
// The minimum time and the repetitions are part of the run names main looks up, so a change here
// has to be made there too.
BENCHMARK(BM_TextList)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Feed)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double textSmall = r.Median("BM_TextList/5000/min_time:0.200/repeats:9");
        const double textLarge = r.Median("BM_TextList/10000/min_time:0.200/repeats:9");
        const double feedSmall = r.Median("BM_Feed/5000/min_time:0.200/repeats:9");
        const double feedLarge = r.Median("BM_Feed/10000/min_time:0.200/repeats:9");
        // Without four positive medians the ratios would be meaningless or divide by zero, so
        // nothing is printed.
        if (textSmall <= 0 || textLarge <= 0 || feedSmall <= 0 || feedLarge <= 0) return;
        std::printf("outline parsers (median wall): text list %.3f ms for 5,000 outlines, %.3f ms for 10,000; "
                    "feed %.3f ms for 5,000, %.3f ms for 10,000; ratio %.2f (goal <= 2.2)\n",
                    textSmall, textLarge, feedSmall, feedLarge,
                    std::max(textLarge / textSmall, feedLarge / feedSmall));
    });
}
