#include "app/widgets/widest_text.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tavrel::app::widgets {

namespace {

// The letters whose advances, added up, give a text's width but for kerning: those of the Latin, Greek and
// Cyrillic blocks without the combining marks, which shaping neither joins nor reorders. Kerning moves a pair
// of them by a small part of an em, most often closer; a text whose sum falls short of the widest width
// found by an em or more is taken to be narrower without measuring it. Other scripts join and reorder, and
// their texts are always measured whole.
constexpr char16_t kSummedEnd = 0x0530;
bool Summed(char16_t c) { return c >= 0x20 && c < kSummedEnd && !(c >= 0x0300 && c < 0x0370); }

}  // namespace

int WidestText(const QFont& font, const std::vector<QString>& texts) {
    const QFontMetricsF fine(font);
    const qreal em = fine.horizontalAdvance(QLatin1Char('M'));
    std::array<qreal, kSummedEnd> advance;
    advance.fill(-1);
    qreal widest = 0;
    std::vector<std::pair<qreal, std::size_t>> sums;  // the summed advances of a text, the text
    sums.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        qreal sum = 0;
        bool summed = true;
        for (QChar c : text) {
            if (!Summed(c.unicode())) {
                summed = false;
                break;
            }
            qreal& a = advance[c.unicode()];
            if (a < 0) a = fine.horizontalAdvance(c);
            sum += a;
        }
        if (summed)
            sums.emplace_back(sum, i);
        else
            widest = std::max(widest, fine.horizontalAdvance(text));
    }
    std::sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [sum, i] : sums) {
        if (sum + em <= widest) break;  // neither this text nor any after it is wider
        widest = std::max(widest, fine.horizontalAdvance(texts[i]));
    }
    // The fractional width up to the next pixel: a text is cut where its room is narrower than that width.
    return static_cast<int>(std::ceil(widest));
}

}  // namespace tavrel::app::widgets
