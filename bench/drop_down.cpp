// Replacing the 5,000 items of the application's drop-down, from the call to the box laid out and painted in its
// form, beside a plain QComboBox given the same items the plain way (clear, addItems, the current one chosen) in
// the same form. Prints the ratio last, with the goal: at most 2x.
#include "app/widgets/drop_down.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/resources/theme.h"
#include "bench_support.h"
#include "paint_watch.h"

namespace {

using namespace tavrel;

constexpr int kItems = 5000;

// Two lists of names, one a little longer, so that each call changes the items and the width.
QStringList Names(int round) {
    QStringList out;
    out.reserve(kItems);
    for (int i = 0; i < kItems; ++i)
        out << QStringLiteral("%1 %2 %3")
                   .arg(round % 2 ? QStringLiteral("Benedikt") : QStringLiteral("Anna"))
                   .arg(QStringLiteral("Ó Súilleabháin"))
                   .arg(10000 + i);
    return out;
}

// A form holding the box, shown; the time from the change to the box painted again.
template <class Box, class Change>
void ToPainted(benchmark::State& state, Change change) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new Box(&form);
    layout->addWidget(box);
    layout->addStretch();
    form.resize(600, 200);
    form.show();
    change(*box, Names(0));
    QCoreApplication::processEvents();
    const QStringList lists[] = {Names(1), Names(0)};
    int round = 0;
    for (auto _ : state) {
        bench::PaintWatch watch;
        box->installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        change(*box, lists[round++ % 2]);
        if (!bench::WaitFor([&] { return watch.painted; })) state.SkipWithError("no paint");
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        box->removeEventFilter(&watch);
    }
}

void BM_DropDownSetItems(benchmark::State& state) {
    ToPainted<app::widgets::DropDown>(state, [](app::widgets::DropDown& box, const QStringList& items) {
        box.SetItems(items, 0);
    });
}

void BM_PlainComboBox(benchmark::State& state) {
    ToPainted<QComboBox>(state, [](QComboBox& box, const QStringList& items) {
        box.clear();
        box.addItems(items);
        box.setCurrentIndex(0);
    });
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    app::resources::ApplyTheme(app);
    bench::RegisterTimedByHand("BM_DropDownSetItems", BM_DropDownSetItems, {kItems}, 15);
    bench::RegisterTimedByHand("BM_PlainComboBox", BM_PlainComboBox, {kItems}, 15);
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const std::string suffix = "/" + std::to_string(kItems) + "/iterations:1/repeats:15/manual_time";
        const double ours = r.Median("BM_DropDownSetItems" + suffix);
        const double plain = r.Median("BM_PlainComboBox" + suffix);
        const double ratio = plain > 0 ? ours / plain : 0;
        std::printf(
            "drop-down, %d items replaced to painted: %.2f ms, a plain combo box %.2f ms (medians); ratio %.2f; "
            "ratio to goal %.2f; goal: at most 2x\n",
            kItems, ours, plain, ratio, ratio / 2);
    });
}
