#include "app/widgets/widest_text.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrel::app::widgets {
namespace {

// The widest text measured whole, up to the next pixel.
int EveryTextMeasured(const QFont& font, const std::vector<QString>& texts) {
    const QFontMetricsF fine(font);
    qreal widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fine.horizontalAdvance(t));
    return static_cast<int>(std::ceil(widest));
}

std::vector<QString> Numbered(const QString& prefix, int count) {
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + QString::number(10000 + i));
    return out;
}

std::vector<QString> Strings(std::initializer_list<const char*> texts) {
    std::vector<QString> out;
    for (const char* t : texts) out.push_back(QString::fromUtf8(t));
    return out;
}

// Texts whose letters add up to the same width, where kerning, ligatures or another script make one wider or
// narrower than its sum: the room is the widest one's, in fonts with and without kerning, each case measured
// after the ones before it in the same font.
TEST(WidestText, IsTheWidestTextMeasuredWholeWhateverTheLettersDo) {
    struct Case {
        const char* what;
        std::vector<QString> texts;
    };
    std::vector<Case> cases{
        {"none", {}},
        {"one", Strings({"Ana"})},
        // More distinct letters than the table of widths holds, which the cases after it meet again full.
        {"more letters than the table holds", [] {
             std::vector<QString> texts;
             for (char16_t first = 0x0100; first < 0x0500; first += 8) {
                 QString text;
                 for (char16_t c = first; c < first + 8; ++c) text += QChar(c);
                 texts.push_back(text);
             }
             return texts;
         }()},
        {"numbered names of one width", Numbered(QStringLiteral("Person "), 3000)},
        // The same letters: the kerned pairs make the first narrower than the second.
        {"kerned pairs", Strings({"AVAVAVAVTo", "AAAAVVVVTo", "VAVAVAWaYo"})},
        {"kerned beside many of one width", [] {
             auto texts = Numbered(QStringLiteral("Tavi "), 200);
             texts.push_back(QStringLiteral("AVAVAVAVAVAV"));
             texts.push_back(QStringLiteral("AAAAAAVVVVVV"));
             return texts;
         }()},
        {"ligatures of two and three", Strings({"ffiffiffl", "fffiiiflf", "office affluent"})},
        {"accented and Cyrillic", Strings({"Łukasz Ążęć", "Ölçüm Şükrü", "Жанна Ёлкина", "Ίων Άλφα"})},
        {"combining marks", Strings({"Zoe\u0301 Ame\u0301lie", "Zoe Amelie"})},
        {"joined script beside Latin", Strings({"Mohammed Ali", "محمد علي عبد الله", "Ana"})},
        {"wide letters beyond the summed ones", Strings({"李小龍 王大明", "Li Xiaolong"})},
    };
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Nimbus Roman"}) {
        for (bool bold : {false, true}) {
            QFont font(QString::fromLatin1(family), 11);
            font.setBold(bold);
            for (const Case& c : cases)
                EXPECT_EQ(WidestText(font, c.texts), EveryTextMeasured(font, c.texts))
                    << c.what << " in " << family << (bold ? " bold" : "");
        }
    }
}

}  // namespace
}  // namespace tavrel::app::widgets
