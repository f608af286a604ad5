#pragma once
// HTML documents to PDF: the printer interface that every printout uses, one that can do nothing, and the one
// that renders with Qt WebEngine off screen. A document is divided into pages by its `<div class="page">`
// wrappers (a wrapper taller than a page continues on the next one); a document without wrappers prints as
// one page sized to its content. A long paged document is rendered in parts of whole pages, each in a page of
// its own so that the engine's memory stays bounded, and the parts' PDFs are joined with qpdf. A render is
// given up only when it makes no progress (no step ends and the engine's page renderer uses no CPU) for a
// while.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;
class QWebEngineProfile;

namespace tavrel::app::dialogs {
class IDialogs;
}

namespace tavrel::app::pdf {

enum class PageOrientation { Portrait, Landscape };

// How a print or preview request ended: the PDF saved or shown, its save dialog cancelled or the render
// stopped by the user, or no PDF.
enum class PrintOutcome { Completed, Cancelled, Failed };

class IHtmlPrinter {
public:
    // How the request ended, the file the PDF was saved to (empty but for a save) and, for Failed, what the
    // user is told: what happened, why, what to do.
    using Done = std::function<void(PrintOutcome, const QString& saved, const QString& failure)>;
    virtual ~IHtmlPrinter() = default;
    virtual bool CanPrint() const = 0;
    virtual bool CanPreview() const = 0;
    // True while a document is being rendered.
    virtual bool Busy() const = 0;
    // Asks where to save from `window`, then renders the document (unless the last one made had the same
    // content) and saves the PDF there. `done` runs once on the main thread: Completed once the PDF was
    // saved, Cancelled when the user closed the save dialog without a choice or stopped the render. A request
    // while another runs, or without a window, gives Failed.
    virtual void Print(const QString& html, const QString& title, PageOrientation orientation,
                       QWidget* window, Done done) = 0;
    // The same, showing the PDF in a preview dialog over `window`.
    virtual void Preview(const QString& html, const QString& title, PageOrientation orientation,
                         QWidget* window, Done done) = 0;
    // Told how far a render is, in percent, as it goes; a printer that cannot tell never calls it.
    virtual void OnProgress(std::function<void(int percent)>) {}
    // Stops the render under way: its request ends Cancelled, with no PDF.
    virtual void Cancel() {}
    // Readies what the first render needs, in the background, where that takes long.
    virtual void Prepare() {}
    // True while that is under way: a render asked meanwhile takes longer.
    virtual bool Preparing() const { return false; }
};

class NoHtmlPrinter final : public IHtmlPrinter {
public:
    bool CanPrint() const override { return false; }
    bool CanPreview() const override { return false; }
    bool Busy() const override { return false; }
    void Print(const QString&, const QString&, PageOrientation, QWidget*, Done done) override {
        done(PrintOutcome::Failed, {}, {});
    }
    void Preview(const QString&, const QString&, PageOrientation, QWidget*, Done done) override {
        done(PrintOutcome::Failed, {}, {});
    }
};

// Why a render made no PDF.
enum class PdfFailure {
    None,
    Busy,             // another render runs
    Folder,           // the private folder could not be made, or is not the user's alone
    Load,             // the document could not be loaded or measured
    StalledLoading,   // no progress for the allowed time while the document loaded
    StalledPrinting,  // the same while its pages were printed
    RendererEnded,    // the engine's page renderer ended (a crash, or out of memory)
    NoPdf,            // the engine gave back no PDF for a part
    Join,             // the parts could not be joined
    Write,            // the PDF could not be written to the private folder
    Unreadable,       // the PDF written cannot be read back, or lacks pages
    Stopped,          // Cancel
};

struct PdfResult {
    bool Ok = false;
    PdfFailure Failure = PdfFailure::None;
    QString Path;      // the PDF in the printer's private folder
    int Pages = 0;     // pages of the PDF
    int Wrappers = 0;  // page wrappers of the document (0: one page sized to the content)
    QString Error;     // what the user is told of a failure
};

struct HtmlPrinterOptions {
    QString Folder;                        // empty: "print" in the cache folder
    int StallMs = 30000;                   // a render that makes no progress this long is given up
    qsizetype PartBytes = 256 * 1024;      // a longer paged document is rendered in parts of whole pages
    dialogs::IDialogs* Dialogs = nullptr;  // null: the application's dialogs
};

class WebEngineHtmlPrinter final : public QObject, public IHtmlPrinter {
public:
    // Page margins in points; paged reports budget their content for the room inside them.
    static constexpr double kMargin = 42.5;

    explicit WebEngineHtmlPrinter(HtmlPrinterOptions options = {}, QObject* parent = nullptr);
    ~WebEngineHtmlPrinter() override;

    // Before the QApplication exists: WebEngine's sandbox cannot run as root, so it is switched off only
    // then; and the shared OpenGL contexts that WebEngine needs.
    static void PrepareProcess();

    bool CanPrint() const override { return true; }
    bool CanPreview() const override { return true; }
    bool Busy() const override { return busy_ || asking_; }
    void Print(const QString& html, const QString& title, PageOrientation orientation, QWidget* window,
               Done done) override;
    void Preview(const QString& html, const QString& title, PageOrientation orientation, QWidget* window,
                 Done done) override;

    // Renders into a file of its own in the private folder (mode 0600, the folder 0700); the caller removes
    // it with Discard. Refused (Ok false) while another render runs.
    void Render(const QString& html, const QString& title, PageOrientation orientation,
                std::function<void(PdfResult)> done);
    void Discard(const QString& path);
    // Stops the render under way: it ends with PdfFailure::Stopped.
    void Cancel() override;
    QString Folder() const { return folder_; }

    // Told how far each render is, in percent, as it goes.
    void OnProgress(std::function<void(int percent)> progress) override { progress_ = std::move(progress); }
    void Prepare() override;
    bool Preparing() const override { return preparing_; }

private:
    class Job;
    class DocumentServer;
    QWebEngineProfile* Profile();
    DocumentServer* Server();
    QUrl DocumentUrl();
    // Renders, or gives the last PDF made when its content was the same.
    void Make(const QString& html, const QString& title, PageOrientation orientation,
              std::function<void(PdfResult)> done);
    void SaveTo(const PdfResult& result, const QString& target, Done done);
    void ShowPreview(const PdfResult& result, QPointer<QWidget> window, Done done);

    HtmlPrinterOptions options_;
    QString folder_;
    QWebEngineProfile* profile_ = nullptr;
    DocumentServer* server_ = nullptr;
    std::function<void(int)> progress_;
    QPointer<QObject> job_;
    bool busy_ = false;
    bool asking_ = false;  // a save dialog of a print is open
    // The last PDF made, kept for a print or preview of the same content; removed when another is made.
    QByteArray lastKey_;
    PdfResult last_;
    int jobCount_ = 0;
    int documentCount_ = 0;
    bool preparing_ = false;
    bool prepared_ = false;
    // Whether PrepareProcess ran: without it the engine cannot serve a document, and is not started.
    static inline bool processPrepared_ = false;
};

}  // namespace tavrel::app::pdf
