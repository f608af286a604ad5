#pragma once
// Rendering a document and waiting for it, and reading the PDF back with poppler's tools.
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <optional>

#include "app/pdf/html_printer.h"
#include "support/screenshot.h"

namespace tavrel::test {

inline app::pdf::PdfResult RenderAndWait(app::pdf::WebEngineHtmlPrinter& printer, const QString& html,
                                               app::pdf::PageOrientation orientation,
                                               const QString& title = QStringLiteral("Test")) {
    std::optional<app::pdf::PdfResult> result;
    QEventLoop loop;
    printer.Render(html, title, orientation, [&](app::pdf::PdfResult r) {
        result = std::move(r);
        loop.quit();
    });
    // The printer gives a job up only once it makes no progress, however busy the machine: a job that never
    // ends is CTest's to end.
    if (!result) loop.exec();
    return result.value_or(app::pdf::PdfResult{});
}

// Waits for the tool however long a busy machine makes it take: one that never ends is CTest's to end.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfText(const QString& path) { return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}); }

// "Pages:" and "Page size:" of pdfinfo, page by page.
inline QString PdfInfo(const QString& path) { return RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("999"), path}); }

// The PDF's pages as PNGs <dir>/<name>-<n>.png.
inline void PdfToPng(const QString& path, const QString& dir, const QString& name) {
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), path, dir + QLatin1Char('/') + name});
}

// The size of the PDF's first page in points, empty when pdfinfo does not tell it.
inline QSizeF FirstPageSize(const QString& path) {
    QRegularExpression size(QStringLiteral("Page +1 size: +([0-9.]+) x ([0-9.]+)"));
    auto m = size.match(PdfInfo(path));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

}  // namespace tavrel::test
