#include "app/pdf/html_printer.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfView>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <algorithm>
#include <limits>

#include "app/dialogs/dialogs.h"
#include "core/printing/print_choices.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::app::pdf {
namespace {

constexpr double kA4Short = 595.28;
constexpr double kA4Long = 841.89;
constexpr double kMaxPagePoints = 14000;  // beyond this a content-sized page is printed on A4 pages instead

// The scheme the document is served from, out of memory: a data URL, as setHtml makes, holds 2 MB at most.
constexpr char kScheme[] = "tavrel-print";

// Everything but the document itself is refused: no network, no files, no other scheme.
class DocumentOnly final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        bool document = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                        info.requestUrl().scheme() == QLatin1String(kScheme);
        if (!document) info.block(true);
    }
};

}  // namespace

// Serves the document of the render under way at its own address, and nothing else.
class WebEngineHtmlPrinter::DocumentServer final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void Serve(const QUrl& url, QByteArray html) { documents_[url] = std::move(html); }
    void Drop(const QUrl& url) { documents_.remove(url); }
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto document = documents_.constFind(job->requestUrl());
        if (document == documents_.constEnd() || job->requestMethod() != "GET")
            return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        auto* body = new QBuffer;
        body->setData(*document);
        body->open(QIODevice::ReadOnly);
        connect(job, &QObject::destroyed, body, &QObject::deleteLater);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

private:
    QHash<QUrl, QByteArray> documents_;
};

namespace {

// Takes the one document it is given and refuses every later navigation, and every new window.
class PrintPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool) override {
        if (navigated_) return false;
        navigated_ = true;
        return true;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    bool navigated_ = false;
};

// The page count of a paged document, or the content's size in CSS pixels laid out at the given width. The
// height is the root element's: a margin that collapses through the body (an empty first heading's) lies
// outside the body's own height but still takes room on the page.
QString MeasureScript(double widthPx) {
    return QStringLiteral(
               "(function(){try{var n=document.querySelectorAll('div.page').length;if(n>0)return 'p'+n;"
               "var b=document.body;if(!b)return 's0x0';b.style.width='%1px';"
               "var h=Math.max(b.scrollHeight,document.documentElement.getBoundingClientRect().height);"
               "return 's'+Math.ceil(b.scrollWidth)+'x'+Math.ceil(h);}catch(e){return 'e';}})()")
        .arg(widthPx, 0, 'f', 2);
}

// The folder made as the data folder is (0700, nothing made behind a folder that another user could swap),
// and whether it is there and the user's alone. Its refusal in `refusal` when a folder on the way is open.
bool MakePrivateFolder(const QString& path, QString* refusal = nullptr) {
    const std::filesystem::path folder = path.toStdString();
    if (const auto open = core::storage::OpenFolderOnTheWay(folder / "job")) {
        if (refusal)
            *refusal = QString::fromStdString(core::storage::OpenFolderText(
                *open, "the folder for printouts", "no PDF is made there", "try again"));
        return false;
    }
    core::storage::MakePrivateFolder(folder);
    return core::storage::OnlyTheUserMayChange(folder, true);
}

}  // namespace

// One render: load, measure, print, check, write. Finishes exactly once, also on a timeout.
class WebEngineHtmlPrinter::Job final : public QObject {
public:
    Job(WebEngineHtmlPrinter* owner, QString html, QString path, PageOrientation orientation,
        std::function<void(PdfResult)> done)
        : QObject(owner), owner_(owner), path_(std::move(path)), orientation_(orientation), done_(std::move(done)) {
        page_ = new PrintPage(owner->Profile(), this);
        QWebEngineSettings* s = page_->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
        connect(page_, &QWebEnginePage::loadFinished, this, &Job::Loaded);
        connect(page_, &QWebEnginePage::renderProcessTerminated, this,
                [this] { Fail(QStringLiteral("The page renderer stopped.")); });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { Fail(QStringLiteral("The document did not load in time.")); });
        connect(page_, &QWebEnginePage::loadProgress, this, [this](int percent) { Progressed(percent * kRead / 100); });
        // A long document takes longer: the time allowed grows with it.
        const QByteArray bytes = html.toUtf8();
        timer_.start(static_cast<int>(std::min<qint64>(
            std::numeric_limits<int>::max(), qint64{owner->options_.TimeoutMs} * (1 + bytes.size() / (512 * 1024)))));
        started_.start();
        tick_.setInterval(200);
        connect(&tick_, &QTimer::timeout, this, [this] { Printing(); });
        url_ = owner->DocumentUrl();
        owner->Server()->Serve(url_, bytes);
        page_->load(url_);
    }

private:
    double ContentWidth() const {
        double w = orientation_ == PageOrientation::Landscape ? kA4Long : kA4Short;
        return w - 2 * kMargin;
    }

    void Loaded(bool ok) {
        if (finished_) return;
        if (!ok) return Fail(QStringLiteral("The document could not be loaded."));
        QPointer<Job> self(this);
        page_->runJavaScript(MeasureScript(ContentWidth() * 4.0 / 3.0), QWebEngineScript::ApplicationWorld,
                             [self](const QVariant& v) {
                                 if (self) self->Measured(v.toString());
                             });
    }

    void Measured(const QString& text) {
        if (finished_) return;
        QPageLayout::Orientation o =
            orientation_ == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        QPageLayout layout(QPageSize(QPageSize::A4), o, QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
        if (text.startsWith(QLatin1Char('p'))) {
            bool ok = false;
            wrappers_ = text.mid(1).toInt(&ok);
            if (!ok) return Fail(QStringLiteral("The document's pages could not be counted."));
        } else if (text.startsWith(QLatin1Char('s'))) {
            QStringList parts = text.mid(1).split(QLatin1Char('x'));
            bool okW = false, okH = false;
            double w = parts.size() == 2 ? parts[0].toDouble(&okW) * 0.75 : 0;
            double h = parts.size() == 2 ? parts[1].toDouble(&okH) * 0.75 : 0;
            if (okW && okH && w > 1 && h > 1) {
                w = std::max(w, ContentWidth()) + 2 * kMargin;
                h += 2 * kMargin + 2;
                if (w <= kMaxPagePoints && h <= kMaxPagePoints) {
                    bool wide = w > h;
                    QSizeF size = wide ? QSizeF(h, w) : QSizeF(w, h);
                    layout = QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
                }
            }
        } else {
            return Fail(QStringLiteral("The document could not be measured."));
        }
        Progressed(kLaidOut);
        // The print is not told how far it is; it takes about five times as long as the load and the layout.
        laidOutAfter_ = std::max<qint64>(200, started_.elapsed());
        started_.restart();
        tick_.start();
        QPointer<Job> self(this);
        page_->printToPdf(
            [self](const QByteArray& pdf) {
                if (self) self->Printed(pdf);
            },
            layout);
    }

    void Printed(const QByteArray& pdf) {
        if (finished_) return;
        if (pdf.isEmpty()) return Fail(QStringLiteral("The PDF could not be made."));
        tick_.stop();
        Progressed(kPrinted);
        try {
            core::storage::ReplaceKeptFile(path_.toStdString(), std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
        } catch (...) {
            return Fail(QStringLiteral("The PDF could not be written."));
        }
        QPdfDocument check;
        if (check.load(path_) != QPdfDocument::Error::None) return Fail(QStringLiteral("The PDF made cannot be read."));
        PdfResult r;
        r.Pages = check.pageCount();
        check.close();
        r.Wrappers = wrappers_;
        // A wrapper taller than a page continues on the next one, so there may be more pages, never fewer.
        if (r.Pages < std::max(1, wrappers_)) return Fail(QStringLiteral("Pages of the document are missing in the PDF."));
        Progressed(100);
        r.Ok = true;
        r.Path = path_;
        Finish(std::move(r));
    }

    // How far the render is, in percent: the document read, laid out, printed; the PDF written then.
    static constexpr int kRead = 5;
    static constexpr int kLaidOut = 15;
    static constexpr int kPrinted = 95;
    void Printing() {
        const double share = static_cast<double>(started_.elapsed()) / static_cast<double>(5 * laidOutAfter_);
        Progressed(kLaidOut + static_cast<int>((kPrinted - 1 - kLaidOut) * std::min(1.0, share)));
    }
    void Progressed(int percent) {
        if (finished_ || percent <= progress_) return;
        progress_ = percent;
        if (owner_->progress_) owner_->progress_(percent);
    }

    void Fail(const QString& error) {
        if (finished_) return;
        owner_->Discard(path_);
        PdfResult r;
        r.Wrappers = wrappers_;
        r.Error = error;
        Finish(std::move(r));
    }

    void Finish(PdfResult result) {
        finished_ = true;
        timer_.stop();
        tick_.stop();
        page_->disconnect(this);
        page_->deleteLater();
        owner_->Server()->Drop(url_);
        owner_->busy_ = false;
        auto done = std::move(done_);
        deleteLater();
        if (done) done(std::move(result));
    }

    WebEngineHtmlPrinter* owner_;
    QString path_;
    QUrl url_;
    PageOrientation orientation_;
    std::function<void(PdfResult)> done_;
    QWebEnginePage* page_ = nullptr;
    QTimer timer_;
    QTimer tick_;             // the print's estimated progress
    QElapsedTimer started_;   // since the load, then since the print began
    qint64 laidOutAfter_ = 0;  // milliseconds from the load to the layout's end
    int wrappers_ = 0;
    int progress_ = -1;
    bool finished_ = false;
};

WebEngineHtmlPrinter::WebEngineHtmlPrinter(HtmlPrinterOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    folder_ = options_.Folder.isEmpty()
                  ? QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("print"))
                  : options_.Folder;
    // PDFs of an earlier run hold personal data: they go at start. The folder is made for the first PDF, and
    // nothing is touched behind a folder that another user could swap.
    core::storage::RemoveUsersFolder(folder_.toStdString());
}

WebEngineHtmlPrinter::~WebEngineHtmlPrinter() {
    // Pages go before their profile.
    for (QWebEnginePage* page : findChildren<QWebEnginePage*>()) delete page;
    delete job_.data();
    delete profile_;
    core::storage::RemoveUsersFolder(folder_.toStdString());
}

void WebEngineHtmlPrinter::PrepareProcess() {
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    processPrepared_ = true;
}

WebEngineHtmlPrinter::DocumentServer* WebEngineHtmlPrinter::Server() {
    Profile();
    return server_;
}

QUrl WebEngineHtmlPrinter::DocumentUrl() {
    return QUrl(QStringLiteral("%1:document/%2").arg(QLatin1String(kScheme)).arg(++documentCount_));
}

// The engine's first render starts its processes and reads its fonts, which can take seconds on a fresh
// cache: a small document in the printouts' letters is printed, and dropped, before the first one is asked.
void WebEngineHtmlPrinter::Prepare() {
    if (prepared_ || preparing_ || !processPrepared_) return;
    preparing_ = true;
    auto* page = new PrintPage(Profile(), this);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    const QUrl url = DocumentUrl();
    Server()->Serve(url, QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                           "<p>Aa \xc3\x89\xc3\xa9 \xc5\x81\xc4\x85 \xd0\x96\xd0\xb6 <b>0123</b></p></body></html>"));
    QPointer<WebEngineHtmlPrinter> self(this);
    auto ready = [self, page, url] {
        if (!self) return;
        self->Server()->Drop(url);
        self->preparing_ = false;
        self->prepared_ = true;
        page->deleteLater();
    };
    connect(page, &QWebEnginePage::loadFinished, page, [page, ready](bool ok) {
        if (!ok) return ready();
        page->printToPdf([ready](const QByteArray&) { ready(); },
                         QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, page, [ready] { ready(); });
    page->load(url);
}

QWebEngineProfile* WebEngineHtmlPrinter::Profile() {
    if (!profile_) {
        profile_ = new QWebEngineProfile(this);  // no storage name: off the record
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile_->setSpellCheckEnabled(false);
        profile_->setUrlRequestInterceptor(new DocumentOnly(profile_));
        server_ = new DocumentServer(profile_);
        profile_->installUrlSchemeHandler(kScheme, server_);
    }
    return profile_;
}

void WebEngineHtmlPrinter::Render(const QString& html, const QString& title, PageOrientation orientation,
                                  std::function<void(PdfResult)> done) {
    if (busy_) {
        PdfResult refused;
        refused.Error = QString::fromUtf8(core::printing::PrintChoices::kBusyText.data(),
                                          static_cast<qsizetype>(core::printing::PrintChoices::kBusyText.size()));
        done(std::move(refused));
        return;
    }
    QString jobFolder = QDir(folder_).filePath(QString::number(++jobCount_));
    QString refusal;
    const bool ready = MakePrivateFolder(folder_, &refusal);
    if (ready) core::storage::RemoveUsersFolder(jobFolder.toStdString());
    if (!ready || !MakePrivateFolder(jobFolder, &refusal)) {
        PdfResult failed;
        failed.Error =
            refusal.isEmpty() ? QStringLiteral("The folder for the PDF could not be made.") : refusal;
        done(std::move(failed));
        return;
    }
    QString path = QDir(jobFolder).filePath(QString::fromStdString(core::printing::PrintChoices::SafeFileName(title.toStdString())));
    busy_ = true;
    job_ = new Job(this, html, path, orientation, std::move(done));
}

void WebEngineHtmlPrinter::Discard(const QString& path) {
    if (path.isEmpty()) return;
    QFileInfo info(path);
    // Only what lies in the private folder.
    if (!info.absoluteFilePath().startsWith(QDir(folder_).absolutePath() + QLatin1Char('/'))) return;
    core::storage::RemoveUsersFolder(info.absolutePath().toStdString());
}

void WebEngineHtmlPrinter::Print(const QString& html, const QString& title, PageOrientation orientation,
                                 QWidget* window, Done done) {
    if (!window || busy_) return done(PrintOutcome::Failed, {});
    QPointer<QWidget> target(window);
    Render(html, title, orientation, [this, target, done](PdfResult r) { Offer(r, target, false, done); });
}

void WebEngineHtmlPrinter::Preview(const QString& html, const QString& title, PageOrientation orientation,
                                   QWidget* window, Done done) {
    if (!window || busy_) return done(PrintOutcome::Failed, {});
    QPointer<QWidget> target(window);
    Render(html, title, orientation, [this, target, done](PdfResult r) { Offer(r, target, true, done); });
}

void WebEngineHtmlPrinter::Offer(const PdfResult& result, QPointer<QWidget> window, bool preview, Done done) {
    if (!result.Ok) return done(PrintOutcome::Failed, {});
    // Shown from a clean stack, not from inside the engine's callback.
    QTimer::singleShot(0, this, [this, result, window, preview, done] {
        if (!window) {
            Discard(result.Path);
            return done(PrintOutcome::Failed, {});
        }
        if (!preview) {
            dialogs::IDialogs& d = options_.Dialogs ? *options_.Dialogs : dialogs::Dialogs::Instance();
            QString target = d.SaveFileName(window, QStringLiteral("Save PDF"), QFileInfo(result.Path).fileName(),
                                            QStringLiteral("PDF (*.pdf)"));
            PrintOutcome outcome = PrintOutcome::Cancelled;
            if (!target.isEmpty()) {
                // An earlier PDF of that name stays until the new one is whole.
                try {
                    core::storage::CopyIntoKeptFile(result.Path.toStdString(), target.toStdString());
                    outcome = PrintOutcome::Completed;
                    d.RememberFolderOf(target);
                } catch (...) {
                    outcome = PrintOutcome::Failed;
                }
            }
            Discard(result.Path);
            return done(outcome, outcome == PrintOutcome::Completed ? target : QString());
        }
        auto* dialog = new QDialog(window);
        dialog->setObjectName(QStringLiteral("pdfPreview"));
        dialog->setWindowTitle(QFileInfo(result.Path).completeBaseName());
        dialog->setWindowModality(Qt::WindowModal);
        auto* document = new QPdfDocument(dialog);
        auto* view = new QPdfView(dialog);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view->setDocument(document);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        QSize room = window->window()->size();
        dialog->resize(std::min(900, room.width() * 9 / 10), std::max(400, room.height() * 9 / 10));
        bool loaded = document->load(result.Path) == QPdfDocument::Error::None;
        QString path = result.Path;
        connect(dialog, &QDialog::finished, this, [this, dialog, document, path] {
            document->close();
            Discard(path);
            dialog->deleteLater();
        });
        if (!loaded) {
            dialog->deleteLater();
            Discard(path);
            return done(PrintOutcome::Failed, {});
        }
        dialog->open();
        done(PrintOutcome::Completed, {});
    });
}

}  // namespace tavrel::app::pdf
