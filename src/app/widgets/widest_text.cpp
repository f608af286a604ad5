#include "app/widgets/widest_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <utility>

namespace tavrel::app::widgets {

namespace {

// The letters whose advances, added up, bound a text's width from above: those of the Latin, Greek and
// Cyrillic blocks without the combining marks. Shaping them only kerns, which draws letters together; other
// scripts join and reorder, and their texts are measured whole.
constexpr char16_t kSummedEnd = 0x0530;
bool Summed(char16_t c) { return c >= 0x20 && c < kSummedEnd && !(c >= 0x0300 && c < 0x0370); }

}  // namespace

int WidestText(const QFont& font, const std::vector<QString>& texts) {
    const QFontMetrics metrics(font);
    const QFontMetricsF fine(font);
    std::array<qreal, kSummedEnd> advance;
    advance.fill(-1);
    int widest = 0;
    std::vector<std::pair<int, std::size_t>> bounds;  // the bound of a summed text, the text
    bounds.reserve(texts.size());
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
            bounds.emplace_back(qRound(sum + 1.0 / 64), i);  // rounded as a whole text's width is
        else
            widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    std::sort(bounds.begin(), bounds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [bound, i] : bounds) {
        if (bound <= widest) break;  // no text after it is wider
        widest = std::max(widest, metrics.horizontalAdvance(texts[i]));
    }
    return widest;
}

}  // namespace tavrel::app::widgets
