#include "app/widgets/widest_text.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavrel::app::widgets {

namespace {

// The letters whose widths add up letter by letter: those of the Latin, Greek and Cyrillic blocks without the
// combining marks, which shaping neither joins nor reorders. A text of them is as wide as its letters'
// advances and, for each pair of neighbours, what the pair adds (its kerning, or a ligature's saving). Other
// scripts join and reorder, and their texts are always measured whole.
constexpr char16_t kSummedEnd = 0x0530;
bool Summed(char16_t c) { return c >= 0x20 && c < kSummedEnd && !(c >= 0x0300 && c < 0x0370); }

// Distinct letters given a place in the pair table (small enough to be allocated quickly at each call); a
// text with more is measured as one whose sum is unsure.
constexpr int kSlots = 128;
// The texts with the widest sums that are measured whole as well, to see that the sums hold in this font.
constexpr std::size_t kChecked = 8;

class Sums {
public:
    explicit Sums(qreal em) : em_(em), pairs_(kSlots * kSlots, kUnknown) { slot_.fill(-1); }

    // The metrics of the font that measures what is not in the table yet, for one call.
    void Measure(const QFontMetricsF& fine) { fine_ = &fine; }
    qreal Em() const { return em_; }
    bool Full() const { return used_ == kSlots; }

    // The text's width added up, and whether that may miss something: a pair whose second letter starts a
    // pair that also adds something (a ligature of three, or a kerning that moves two glyphs) is not summed
    // safely. Nothing when the text has letters that do not add up.
    std::optional<std::pair<qreal, bool>> Of(const QString& text) {
        qreal sum = 0;
        bool unsure = false, lastAdded = false;
        int previous = -1;
        const char16_t* letters = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            const char16_t c = letters[i];
            const int placed = c < kSummedEnd ? slot_[c] : kNotSummed;
            const int s = placed >= 0 ? placed : Slot(c);
            if (s == kNotSummed) return std::nullopt;
            if (s < 0) {
                unsure = true;  // no room left in the table: its width stands by its letters alone
                sum += fine_->horizontalAdvance(QChar(c));
                previous = -1;
                lastAdded = false;
                continue;
            }
            sum += advance_[static_cast<std::size_t>(s)];
            if (previous >= 0) {
                const qreal added = Pair(previous, s);
                const bool adds = added != 0;
                unsure = unsure || (adds && lastAdded);
                lastAdded = adds;
                sum += added;
            }
            previous = s;
        }
        return std::pair{sum, unsure};
    }

private:
    static constexpr float kUnknown = std::numeric_limits<float>::infinity();

    static constexpr int kNotSummed = -2;
    int Slot(char16_t c) {
        if (!Summed(c)) return kNotSummed;
        std::int16_t& s = slot_[c];
        if (s < 0) {
            if (used_ == kSlots) return -1;
            s = static_cast<std::int16_t>(used_++);
            letter_[static_cast<std::size_t>(s)] = c;
            advance_[static_cast<std::size_t>(s)] = fine_->horizontalAdvance(QChar(c));
        }
        return s;
    }

    qreal Pair(int a, int b) {
        float& added = pairs_[static_cast<std::size_t>(a * kSlots + b)];
        if (added == kUnknown) {
            const QChar two[] = {QChar(letter_[static_cast<std::size_t>(a)]), QChar(letter_[static_cast<std::size_t>(b)])};
            // Whole 64ths of a pixel, which a float holds exactly.
            added = static_cast<float>(fine_->horizontalAdvance(QString(two, 2)) - advance_[static_cast<std::size_t>(a)] -
                                       advance_[static_cast<std::size_t>(b)]);
        }
        return added;
    }

    const QFontMetricsF* fine_ = nullptr;
    qreal em_;
    std::array<std::int16_t, kSummedEnd> slot_;
    std::array<char16_t, kSlots> letter_{};
    std::array<qreal, kSlots> advance_{};
    std::vector<float> pairs_;
    int used_ = 0;
};

// The letters' and pairs' widths of the last few fonts, kept between calls (on the window's thread, as every
// widget): a list measured again after each change measures only the letters and pairs it has not met before.
// A font whose em no longer matches (the screen's resolution changed) or whose table is full starts afresh.
constexpr std::size_t kKeptFonts = 4;

Sums& SumsOf(const QFont& font, qreal em) {
    // By the font's key, not the font: nothing of the font engines outlives the application object.
    static std::vector<std::pair<QString, std::unique_ptr<Sums>>> kept;
    const QString key = font.key();
    auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == key; });
    if (it != kept.end() && (it->second->Full() || it->second->Em() != em)) {
        kept.erase(it);
        it = kept.end();
    }
    if (it == kept.end()) {
        if (kept.size() == kKeptFonts) kept.erase(kept.begin());
        kept.emplace_back(key, std::make_unique<Sums>(em));
        return *kept.back().second;
    }
    return *it->second;
}

}  // namespace

int WidestText(const QFont& font, const std::vector<QString>& texts) {
    const QFontMetricsF fine(font);
    const qreal em = fine.horizontalAdvance(QLatin1Char('M'));
    Sums& sums = SumsOf(font, em);
    sums.Measure(fine);
    qreal widest = 0;
    std::vector<std::pair<qreal, std::size_t>> summed, unsure;  // a text's sum, the text
    summed.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (const auto sum = sums.Of(texts[i])) (sum->second ? unsure : summed).emplace_back(sum->first, i);
        else widest = std::max(widest, fine.horizontalAdvance(texts[i]));
    }
    const auto wider = [](const auto& a, const auto& b) { return a.first > b.first; };
    // The widest sums, measured whole: where one is off, the font adds up otherwise, and every sum is unsure.
    const std::size_t checked = std::min(kChecked, summed.size());
    std::partial_sort(summed.begin(), summed.begin() + static_cast<std::ptrdiff_t>(checked), summed.end(), wider);
    bool holds = true;
    for (std::size_t k = 0; k < checked; ++k) {
        const qreal whole = fine.horizontalAdvance(texts[summed[k].second]);
        holds = holds && std::abs(whole - summed[k].first) < 1e-3;
        widest = std::max(widest, whole);
    }
    if (holds) {
        if (checked > 0) widest = std::max(widest, summed[0].first);
    } else {
        unsure.insert(unsure.end(), summed.begin() + static_cast<std::ptrdiff_t>(checked), summed.end());
    }
    // An unsure sum is off by a small part of an em at most: a text whose sum falls short of the widest by an
    // em or more is narrower without measuring it.
    std::sort(unsure.begin(), unsure.end(), wider);
    for (const auto& [sum, i] : unsure) {
        if (sum + em <= widest) break;  // neither this text nor any after it is wider
        widest = std::max(widest, fine.horizontalAdvance(texts[i]));
    }
    // The fractional width up to the next pixel: a text is cut where its room is narrower than that width.
    return static_cast<int>(std::ceil(widest));
}

}  // namespace tavrel::app::widgets
