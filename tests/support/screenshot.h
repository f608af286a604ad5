#pragma once
// Pictures of widgets for review, written to the build's screenshot folder.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tavrel::test {

// The build's screenshot folder, made when missing.
inline QString ScreenshotDir() {
    const QString dir = QStringLiteral(TAVREL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

// The path of the named picture; the folder is made when missing.
inline QString ScreenshotPath(std::string_view name) {
    return ScreenshotDir() + QLatin1Char('/') + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
           QStringLiteral(".png");
}

inline bool Screenshot(QWidget& widget, std::string_view name) { return widget.grab().save(ScreenshotPath(name)); }

// How many pixels of the rectangle lie within a few steps of the colour.
inline int PixelsNear(const QImage& image, const QRect& rect, const QColor& colour, int steps = 48) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) <= steps && std::abs(p.green() - colour.green()) <= steps &&
                std::abs(p.blue() - colour.blue()) <= steps)
                ++count;
        }
    return count;
}

// The first column of the rectangle, from the left, that holds a pixel near the colour (text's ink); -1 when
// none does.
inline int InkStart(const QImage& image, const QRect& rect, const QColor& colour, int steps = 48) {
    for (int x = rect.left(); x <= rect.right(); ++x)
        if (PixelsNear(image, QRect(x, rect.top(), 1, rect.height()), colour, steps) > 0) return x;
    return -1;
}

// The contrast ratio of two colours by their relative luminance (1 to 21).
inline double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tavrel::test
