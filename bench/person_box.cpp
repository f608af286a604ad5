// The person field of the period form with 5,000 and 45,000 people: from a typed letter to the painted list
// of the names holding the text, on the first letter and on the second, beside a plain QCompleter over a
// QStringListModel of the same names whose popup has uniform item sizes and which lists the names holding
// the text, case ignored. Prints the ratios last, with the goal: at most 1.3x on either letter at both sizes.
#include "app/dialogs/person_box.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench_support.h"
#include "paint_watch.h"

namespace {

using namespace tavrel;

using bench::PaintWatch;

QStringList Names(int count) {
    static const char* first[] = {"Anna",   "Benedikt", "Cleo", "Dora",     "Emanuel", "Fatima",
                                  "Gustav", "Henrike",  "Ilse", "Jonathan", "Kai",     "Leonore"};
    static const char* last[] = {
        "Berg",  "Okafor",    "Diaz",      "Lind", "Schwarzenberger", "Nguyen", "Abernathy-Castellanos",
        "Weber", "Kowalczyk", "O'Sullivan"};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.push_back(
            QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(first[i % 12]), QLatin1String(last[(i / 12) % 10]), QString::number(i)));
    return names;
}

// A key where a user's goes: to the open list while it is up, else to the field.
void Type(QLineEdit* entry, char c) {
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : entry;
    QTest::keyClicks(target, QString(QChar::fromLatin1(c)));
}

// From the typed letter to the list's next paint.
double ToPainted(QLineEdit* entry, QAbstractItemView* popup, char c, benchmark::State& state) {
    PaintWatch watch;
    popup->viewport()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    Type(entry, c);
    if (!bench::WaitFor([&] { return watch.painted && popup->isVisible(); })) state.SkipWithError("no paint");
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    popup->viewport()->removeEventFilter(&watch);
    return seconds;
}

constexpr char kTyped[] = "an";

// Types "a" then "n" into an empty field; the time of the letter `range(1)` (1 or 2).
template <class Field>
void Run(benchmark::State& state, Field& field) {
    const int letter = static_cast<int>(state.range(1));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field.widget);
    window.resize(420, 60);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("not shown");
    for (auto _ : state) {
        field.entry->clear();
        field.popup->hide();
        QCoreApplication::processEvents();
        field.entry->setFocus();
        double seconds = 0;
        for (int i = 0; i < letter; ++i) {
            const double took = ToPainted(field.entry, field.popup, kTyped[i], state);
            if (i == letter - 1) seconds = took;
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(seconds);
    }
    field.popup->hide();
}

struct BoxField {
    app::dialogs::PersonBox* box = new app::dialogs::PersonBox;
    QWidget* widget = box;
    QLineEdit* entry = box->Entry();
    QAbstractItemView* popup = box->Popup();
};

void BM_PersonBox(benchmark::State& state) {
    BoxField field;
    field.box->SetNames(Names(static_cast<int>(state.range(0))));
    Run(state, field);
}

struct PlainField {
    QLineEdit* entry = new QLineEdit;
    QWidget* widget = entry;
    QStringListModel* model = new QStringListModel(entry);
    QCompleter* completer = new QCompleter(model, entry);
    QAbstractItemView* popup = nullptr;
};

void BM_PlainCompleter(benchmark::State& state) {
    PlainField field;
    field.model->setStringList(Names(static_cast<int>(state.range(0))));
    field.completer->setCaseSensitivity(Qt::CaseInsensitive);
    field.completer->setFilterMode(Qt::MatchContains);
    field.completer->setMaxVisibleItems(10);
    auto* list = new QListView;
    list->setUniformItemSizes(true);
    field.completer->setPopup(list);
    field.entry->setCompleter(field.completer);
    field.popup = list;
    Run(state, field);
}

constexpr int kPeople[] = {5000, 45000};

void Register(const char* name, void (*fn)(benchmark::State&), int people, int letter) {
    bench::RegisterTimedByHand(name, fn, {people, letter}, 9);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int n : kPeople)
        for (int letter : {1, 2}) {
            Register("BM_PersonBox", BM_PersonBox, n, letter);
            Register("BM_PlainCompleter", BM_PlainCompleter, n, letter);
        }
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const std::string suffix = "/iterations:1/repeats:9/manual_time";
        double worst = 0;
        std::string ratios;
        for (int n : kPeople)
            for (int letter : {1, 2}) {
                const std::string args = "/" + std::to_string(n) + "/" + std::to_string(letter);
                const double box = r.Median("BM_PersonBox" + args + suffix);
                const double plain = r.Median("BM_PlainCompleter" + args + suffix);
                const double ratio = plain > 0 ? box / plain : 0;
                worst = std::max(worst, ratio);
                std::printf(
                    "person field, %d people, letter %d: typed to painted %.2f ms, plain completer %.2f ms "
                    "(ratio %.2f; medians)\n",
                    n, letter, box, plain, ratio);
                char part[64];
                std::snprintf(part, sizeof part, "%s%.2f at %d letter %d", ratios.empty() ? "" : ", ", ratio,
                              n, letter);
                ratios += part;
            }
        std::printf(
            "person field against a plain completer with uniform item sizes: ratio %s; ratio to goal "
            "%.2f; goal: at most 1.3x on the first and the second letter at 5000 and 45000 people\n",
            ratios.c_str(), worst / 1.3);
    });
}
