#pragma once
// Pictures of widgets for review, written to the build's screenshot folder.
#include <QDir>
#include <QString>
#include <QWidget>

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

}  // namespace tavrel::test
