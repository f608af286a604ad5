#include "app/pdf/html_printer.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfView>
#include <QStandardPaths>
#include <QThread>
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

// qpdf 11 without its old pointer type.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "app/dialogs/dialogs.h"
#include "core/printing/print_choices.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/database/process_stat.h"
#include "core/storage/failure_texts.h"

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
// Why no printout is made in `path`: a folder on the way to it that another user could swap; else nothing.
std::optional<QString> OpenFolderRefusal(const QString& path) {
    const auto open = core::storage::OpenFolderOnTheWay(std::filesystem::path(path.toStdString()) / "job");
    if (!open) return std::nullopt;
    return QString::fromStdString(
        core::storage::OpenFolderText(*open, "the folder for printouts", "no PDF is made there", "try again"));
}

bool MakePrivateFolder(const QString& path, QString* refusal = nullptr) {
    const std::filesystem::path folder = path.toStdString();
    if (auto open = OpenFolderRefusal(path)) {
        if (refusal) *refusal = std::move(*open);
        return false;
    }
    core::storage::MakePrivateFolder(folder);
    return core::storage::OnlyTheUserMayChange(folder, true);
}

}  // namespace

namespace {

// A paged document longer than `limit` bytes, cut into parts of whole page wrappers of about that size (one
// wrapper at least): each part is the head before the first wrapper, its wrappers, and the document's end.
// The wrappers are found by their opening tag, which no text of the document can hold (text is escaped).
std::vector<QByteArray> SplitIntoParts(const QByteArray& html, qsizetype limit) {
    const QByteArray open = QByteArrayLiteral("<div class=\"page\">");
    std::vector<qsizetype> starts;
    for (qsizetype at = html.indexOf(open); at >= 0; at = html.indexOf(open, at + open.size()))
        starts.push_back(at);
    if (starts.size() < 2 || html.size() <= limit) return {html};
    const QByteArray head = html.left(starts.front());
    const QByteArray end = QByteArrayLiteral("</body></html>\n");
    std::vector<QByteArray> parts;
    const std::size_t n = starts.size();
    std::size_t first = 0;
    while (first < n) {
        std::size_t last = first + 1;  // one past the part's last wrapper
        while (last < n && (last + 1 < n ? starts[last + 1] : html.size()) - starts[first] <= limit) ++last;
        const qsizetype from = starts[first];
        const qsizetype to = last < n ? starts[last] : html.size();
        parts.push_back(head + html.mid(from, to - from) + (last < n ? end : QByteArray()));
        first = last;
    }
    return parts;
}

// The CPU time that a process has used, in clock ticks; -1 when it cannot be read.
qint64 CpuTicks(qint64 pid) {
    if (pid <= 0) return -1;
    const std::string stat = core::storage::ReadProcessStat(static_cast<long>(pid));
    const auto user = core::storage::StatField(stat, 14), system = core::storage::StatField(stat, 15);
    return user && system ? static_cast<qint64>(*user + *system) : -1;
}

// The parts' PDFs as one, the first part's document information kept.
QByteArray JoinParts(const std::vector<QByteArray>& parts) {
    QPDF joined;
    joined.emptyPDF();
    QPDFPageDocumentHelper pages(joined);
    std::vector<std::unique_ptr<QPDF>> read;  // each source lives until the joined PDF is written
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto part = std::make_unique<QPDF>();
        part->processMemoryFile(("part " + std::to_string(i + 1)).c_str(), parts[i].constData(),
                                static_cast<std::size_t>(parts[i].size()));
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*part).getAllPages())
            pages.addPage(page, false);
        if (i == 0 && part->getTrailer().hasKey("/Info"))
            joined.getTrailer().replaceKey("/Info",
                                           joined.copyForeignObject(part->getTrailer().getKey("/Info")));
        read.push_back(std::move(part));
    }
    QPDFWriter writer(joined);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(bytes->getBuffer()),
                      static_cast<qsizetype>(bytes->getSize()));
}

QString Seconds(int ms) {
    const int seconds = std::max(1, (ms + 500) / 1000);
    return seconds == 1 ? QStringLiteral("a second") : QStringLiteral("%1 seconds").arg(seconds);
}

}  // namespace

// One render: for each part load, measure, print; then join, write, check. Finishes exactly once. It is given
// up only when it makes no progress for the allowed time: no step ends and the page renderer uses no CPU.
class WebEngineHtmlPrinter::Job final : public QObject {
public:
    Job(WebEngineHtmlPrinter* owner, const QString& html, QString path, PageOrientation orientation,
        std::function<void(PdfResult)> done)
        : QObject(owner),
          owner_(owner),
          path_(std::move(path)),
          orientation_(orientation),
          done_(std::move(done)) {
        parts_ = SplitIntoParts(html.toUtf8(), std::max<qsizetype>(1, owner->options_.PartBytes));
        pdfs_.reserve(parts_.size());
        watch_.setInterval(250);
        connect(&watch_, &QTimer::timeout, this, [this] { Watch(); });
        tick_.setInterval(200);
        connect(&tick_, &QTimer::timeout, this, [this] { Printing(); });
        sinceProgress_.start();
        watch_.start();
        LoadPart();
    }

    void Stop() { Fail(PdfFailure::Stopped, QStringLiteral("The PDF was not made: the work was stopped.")); }

private:
    double ContentWidth() const {
        double w = orientation_ == PageOrientation::Landscape ? kA4Long : kA4Short;
        return w - 2 * kMargin;
    }

    void LoadPart() {
        printing_ = false;
        page_ = new PrintPage(owner_->Profile(), this);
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
        connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] {
            Fail(PdfFailure::RendererEnded,
                 QStringLiteral(
                     "The PDF was not made: the part of the PDF maker that lays out the pages ended "
                     "while it worked, which happens when the computer runs short of memory. Close "
                     "programs you do not need, then try again."));
        });
        connect(page_, &QWebEnginePage::loadProgress, this, [this](int percent) {
            Advanced();
            ProgressedInPart(percent * kRead / 100);
        });
        started_.restart();
        url_ = owner_->DocumentUrl();
        owner_->Server()->Serve(url_, parts_[pdfs_.size()]);
        page_->load(url_);
    }

    void Loaded(bool ok) {
        if (finished_) return;
        Advanced();
        if (!ok)
            return Fail(PdfFailure::Load,
                        QStringLiteral("The PDF was not made: the PDF maker could not read the "
                                       "document. Try again; if it happens again, restart Tavrel."));
        QPointer<Job> self(this);
        page_->runJavaScript(MeasureScript(ContentWidth() * 4.0 / 3.0), QWebEngineScript::ApplicationWorld,
                             [self](const QVariant& v) {
                                 if (self) self->Measured(v.toString());
                             });
    }

    void Measured(const QString& text) {
        if (finished_) return;
        Advanced();
        const QString unmeasured = QStringLiteral(
            "The PDF was not made: the PDF maker could not lay out the "
            "document's pages. Try again; if it happens again, restart Tavrel.");
        QPageLayout::Orientation o =
            orientation_ == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        QPageLayout layout(QPageSize(QPageSize::A4), o, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                           QPageLayout::Point);
        if (text.startsWith(QLatin1Char('p'))) {
            bool ok = false;
            const int wrappers = text.mid(1).toInt(&ok);
            if (!ok) return Fail(PdfFailure::Load, unmeasured);
            partWrappers_ = wrappers;
        } else if (text.startsWith(QLatin1Char('s'))) {
            partWrappers_ = 0;
            QStringList sizes = text.mid(1).split(QLatin1Char('x'));
            bool okW = false, okH = false;
            double w = sizes.size() == 2 ? sizes[0].toDouble(&okW) * 0.75 : 0;
            double h = sizes.size() == 2 ? sizes[1].toDouble(&okH) * 0.75 : 0;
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
            return Fail(PdfFailure::Load, unmeasured);
        }
        ProgressedInPart(kLaidOut);
        // The print is not told how far it is; it takes about five times as long as the load and the layout.
        laidOutAfter_ = std::max<qint64>(200, started_.elapsed());
        started_.restart();
        printing_ = true;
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
        Advanced();
        tick_.stop();
        if (pdf.isEmpty())
            return Fail(
                PdfFailure::NoPdf,
                QStringLiteral("The PDF was not made: the PDF maker gave back no pages for it. Try again; if "
                               "it happens again, restart Tavrel."));
        wrappers_ += partWrappers_;
        pdfs_.push_back(pdf);
        owner_->Server()->Drop(url_);
        // Each part in a page of its own, so that what the engine holds for one is let go before the next.
        page_->disconnect(this);
        page_->deleteLater();
        page_ = nullptr;
        if (pdfs_.size() < parts_.size()) {
            parts_[pdfs_.size() - 1] = QByteArray();
            ProgressedInPart(0);
            return LoadPart();
        }
        parts_.clear();
        watch_.stop();  // what follows is this process's own bounded work
        if (pdfs_.size() == 1) return Write(pdfs_.front());
        // Joined off the main thread, which stays free to paint.
        QPointer<Job> self(this);
        auto pdfs = std::make_shared<std::vector<QByteArray>>(std::move(pdfs_));
        pdfs_.clear();
        auto joined = std::make_shared<QByteArray>();
        auto joinError = std::make_shared<QString>();
        QThread* thread = QThread::create([pdfs, joined, joinError] {
            try {
                *joined = JoinParts(*pdfs);
            } catch (const std::exception& e) {
                *joinError = QString::fromUtf8(e.what());
            }
            pdfs->clear();
        });
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        connect(thread, &QThread::finished, this, [self, joined, joinError] {
            if (!self || self->finished_) return;
            if (joined->isEmpty())
                return self->Fail(
                    PdfFailure::Join,
                    QStringLiteral("The PDF was not made: its parts could not be joined (%1). Try "
                                   "again; if it happens again, restart Tavrel.")
                        .arg(*joinError));
            self->Write(*joined);
        });
        thread->start();
    }

    void Write(const QByteArray& pdf) {
        Progressed(kPrinted);
        try {
            core::storage::ReplaceKeptFile(
                path_.toStdString(), std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
        } catch (...) {
            return Fail(
                PdfFailure::Write,
                QStringLiteral("The PDF was not made: it could not be written to the folder for printouts, "
                               "%1. %2")
                    .arg(QDir::toNativeSeparators(owner_->folder_),
                         QString::fromStdString(core::storage::FailureText(std::current_exception()))));
        }
        const QString unreadable = QStringLiteral(
            "The PDF was not made: the PDF written cannot be read back whole. "
            "Try again; if it happens again, restart Tavrel.");
        QPdfDocument check;
        if (check.load(path_) != QPdfDocument::Error::None) return Fail(PdfFailure::Unreadable, unreadable);
        PdfResult r;
        r.Pages = check.pageCount();
        check.close();
        r.Wrappers = wrappers_;
        // A wrapper taller than a page continues on the next one, so there may be more pages, never fewer.
        if (r.Pages < std::max(1, wrappers_)) return Fail(PdfFailure::Unreadable, unreadable);
        Progressed(100);
        r.Ok = true;
        r.Path = path_;
        Finish(std::move(r));
    }

    // Something happened: a step ended or the engine told how far it is.
    void Advanced() { sinceProgress_.restart(); }

    // Between the steps, the page renderer's use of the CPU is its progress; none for the allowed time ends
    // it.
    void Watch() {
        if (finished_) return;
        const qint64 pid = page_ ? page_->renderProcessPid() : 0;
        const qint64 ticks = CpuTicks(pid);
        if (ticks >= 0 && (pid != watchedPid_ || ticks != watchedTicks_)) {
            watchedPid_ = pid;
            watchedTicks_ = ticks;
            Advanced();
        }
        const int allowed = owner_->options_.StallMs;
        if (sinceProgress_.elapsed() < allowed) return;
        if (printing_)
            return Fail(
                PdfFailure::StalledPrinting,
                QStringLiteral("The PDF was not made: the PDF maker stopped while it printed the pages, "
                               "with no progress for %1. Try again; if it happens again, restart "
                               "Tavrel.")
                    .arg(Seconds(allowed)));
        Fail(PdfFailure::StalledLoading,
             QStringLiteral("The PDF was not made: the document did not load, with no progress for %1. "
                            "Try again; if it happens again, restart Tavrel.")
                 .arg(Seconds(allowed)));
    }

    // How far the render is, in percent: each part's document read, laid out, printed; the PDF written then.
    static constexpr int kRead = 5;
    static constexpr int kLaidOut = 15;
    static constexpr int kPrinted = 95;
    int Overall(int partPercent) const {
        const double parts = static_cast<double>(std::max<std::size_t>(1, parts_.size()));
        return static_cast<int>((static_cast<double>(pdfs_.size()) + partPercent / 100.0) / parts * kPrinted);
    }
    void Printing() {
        const double share = static_cast<double>(started_.elapsed()) / static_cast<double>(5 * laidOutAfter_);
        ProgressedInPart(kLaidOut + static_cast<int>((99 - kLaidOut) * std::min(1.0, share)));
    }
    void ProgressedInPart(int percent) { Progressed(Overall(percent)); }
    void Progressed(int percent) {
        if (finished_ || percent <= progress_) return;
        progress_ = percent;
        if (owner_->progress_) owner_->progress_(percent);
    }

    void Fail(PdfFailure failure, const QString& error) {
        if (finished_) return;
        owner_->Discard(path_);
        PdfResult r;
        r.Failure = failure;
        r.Wrappers = wrappers_;
        r.Error = error;
        Finish(std::move(r));
    }

    void Finish(PdfResult result) {
        finished_ = true;
        watch_.stop();
        tick_.stop();
        if (page_) {
            page_->disconnect(this);
            page_->deleteLater();
            owner_->Server()->Drop(url_);
        }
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
    std::vector<QByteArray> parts_;  // the parts' HTML, each let go once printed
    std::vector<QByteArray> pdfs_;   // the PDFs of the parts printed
    QWebEnginePage* page_ = nullptr;
    QTimer watch_;           // the look for progress
    QTimer tick_;            // the print's estimated progress
    QElapsedTimer started_;  // since the part's load, then since its print began
    QElapsedTimer sinceProgress_;
    qint64 watchedPid_ = 0;
    qint64 watchedTicks_ = -1;
    qint64 laidOutAfter_ = 0;  // milliseconds from the load to the layout's end
    int partWrappers_ = 0;
    int wrappers_ = 0;
    int progress_ = -1;
    bool printing_ = false;
    bool finished_ = false;
};

WebEngineHtmlPrinter::WebEngineHtmlPrinter(HtmlPrinterOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    folder_ = options_.Folder.isEmpty()
                  ? QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                        .filePath(QStringLiteral("print"))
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
    // Behind a folder another user could swap no printout is made: the engine is not started for none.
    if (OpenFolderRefusal(folder_)) return;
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
        refused.Failure = PdfFailure::Busy;
        refused.Error =
            QString::fromUtf8(core::printing::PrintChoices::kBusyText.data(),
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
        failed.Failure = PdfFailure::Folder;
        failed.Error = refusal.isEmpty()
                           ? QStringLiteral(
                                 "The PDF was not made: the folder for printouts, %1, could not be made. "
                                 "Make room on that disk, then try again.")
                                 .arg(QDir::toNativeSeparators(folder_))
                           : refusal;
        done(std::move(failed));
        return;
    }
    QString path = QDir(jobFolder).filePath(
        QString::fromStdString(core::printing::PrintChoices::SafeFileName(title.toStdString())));
    busy_ = true;
    job_ = new Job(this, html, path, orientation, std::move(done));
}

void WebEngineHtmlPrinter::Cancel() {
    if (job_) static_cast<Job*>(job_.data())->Stop();
}

void WebEngineHtmlPrinter::Discard(const QString& path) {
    if (path.isEmpty()) return;
    QFileInfo info(path);
    // Only what lies in the private folder.
    if (!info.absoluteFilePath().startsWith(QDir(folder_).absolutePath() + QLatin1Char('/'))) return;
    if (path == last_.Path) {
        last_ = {};
        lastKey_.clear();
    }
    core::storage::RemoveUsersFolder(info.absolutePath().toStdString());
}

namespace {

QByteArray ContentKey(const QString& html, const QString& title, PageOrientation orientation) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(title.toUtf8());
    hash.addData(orientation == PageOrientation::Landscape ? QByteArrayLiteral("\nL\n")
                                                           : QByteArrayLiteral("\nP\n"));
    hash.addData(html.toUtf8());
    return hash.result();
}

}  // namespace

void WebEngineHtmlPrinter::Make(const QString& html, const QString& title, PageOrientation orientation,
                                std::function<void(PdfResult)> done) {
    const QByteArray key = ContentKey(html, title, orientation);
    if (!lastKey_.isEmpty() && key == lastKey_ && QFileInfo::exists(last_.Path)) return done(last_);
    // One kept PDF at most: the one before goes once another is made.
    if (!last_.Path.isEmpty()) Discard(last_.Path);
    QPointer<WebEngineHtmlPrinter> self(this);
    Render(html, title, orientation, [self, key, done](PdfResult r) {
        if (self && r.Ok) {
            self->last_ = r;
            self->lastKey_ = key;
        }
        done(std::move(r));
    });
}

void WebEngineHtmlPrinter::Print(const QString& html, const QString& title, PageOrientation orientation,
                                 QWidget* window, Done done) {
    if (!window || Busy()) return done(PrintOutcome::Failed, {}, {});
    // A PDF that cannot be made is told before the user chooses where it would go.
    if (auto refusal = OpenFolderRefusal(folder_)) return done(PrintOutcome::Failed, {}, *refusal);
    asking_ = true;
    QPointer<QWidget> target(window);
    // The dialog comes at once, from a clean stack; the PDF is made once its place is known.
    QTimer::singleShot(0, this, [this, target, html, title, orientation, done] {
        dialogs::IDialogs& d = options_.Dialogs ? *options_.Dialogs : dialogs::Dialogs::Instance();
        const QString file =
            target
                ? d.SaveFileName(
                      target, QStringLiteral("Save PDF"),
                      QString::fromStdString(core::printing::PrintChoices::SafeFileName(title.toStdString())),
                      QStringLiteral("PDF (*.pdf)"))
                : QString();
        asking_ = false;
        if (!target) return done(PrintOutcome::Failed, {}, {});
        if (file.isEmpty()) return done(PrintOutcome::Cancelled, {}, {});
        Make(html, title, orientation, [this, file, done](PdfResult r) {
            if (!r.Ok)
                return done(r.Failure == PdfFailure::Stopped ? PrintOutcome::Cancelled : PrintOutcome::Failed,
                            {}, r.Failure == PdfFailure::Stopped ? QString() : r.Error);
            SaveTo(r, file, done);
        });
    });
}

void WebEngineHtmlPrinter::SaveTo(const PdfResult& result, const QString& target, Done done) {
    // An earlier PDF of that name stays until the new one is whole.
    try {
        core::storage::CopyIntoKeptFile(result.Path.toStdString(), target.toStdString());
    } catch (...) {
        return done(PrintOutcome::Failed, {},
                    QString::fromStdString(core::printing::PrintChoices::SaveFailureText(
                        std::current_exception(), target.toStdString())));
    }
    dialogs::IDialogs& d = options_.Dialogs ? *options_.Dialogs : dialogs::Dialogs::Instance();
    d.RememberFolderOf(target);
    done(PrintOutcome::Completed, target, {});
}

void WebEngineHtmlPrinter::Preview(const QString& html, const QString& title, PageOrientation orientation,
                                   QWidget* window, Done done) {
    if (!window || Busy()) return done(PrintOutcome::Failed, {}, {});
    QPointer<QWidget> target(window);
    Make(html, title, orientation, [this, target, done](PdfResult r) {
        if (!r.Ok)
            return done(r.Failure == PdfFailure::Stopped ? PrintOutcome::Cancelled : PrintOutcome::Failed, {},
                        r.Failure == PdfFailure::Stopped ? QString() : r.Error);
        // Shown from a clean stack, not from inside the engine's callback.
        QTimer::singleShot(0, this, [this, r, target, done] { ShowPreview(r, target, done); });
    });
}

void WebEngineHtmlPrinter::ShowPreview(const PdfResult& result, QPointer<QWidget> window, Done done) {
    const QString unreadable = QStringLiteral(
        "The PDF was made but cannot be shown: it could not be read back. "
        "Try again; if it happens again, restart Tavrel.");
    if (!window) return done(PrintOutcome::Failed, {}, {});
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
    // The PDF stays, kept for a print of the same content; the next one made or the printer's end removes it.
    connect(dialog, &QDialog::finished, this, [dialog, document] {
        document->close();
        dialog->deleteLater();
    });
    if (!loaded) {
        dialog->deleteLater();
        Discard(result.Path);
        return done(PrintOutcome::Failed, {}, unreadable);
    }
    dialog->open();
    done(PrintOutcome::Completed, {}, {});
}

}  // namespace tavrel::app::pdf
