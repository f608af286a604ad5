#pragma once
// HTML documents to PDF: the printer interface that every printout uses, one that can do nothing, and the one
// that renders with Qt WebEngine off screen. A document is divided into pages by its `<div class="page">`
// wrappers (a wrapper taller than a page continues on the next one); a document without wrappers prints as
// one page sized to its content.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class QWebEngineProfile;

namespace tavrel::app::dialogs {
class IDialogs;
}

namespace tavrel::app::pdf {

enum class PageOrientation { Portrait, Landscape };

// How a print or preview request ended: the PDF saved or shown, its save dialog cancelled, or no PDF.
enum class PrintOutcome { Completed, Cancelled, Failed };

class IHtmlPrinter {
public:
    using Done = std::function<void(PrintOutcome)>;
    virtual ~IHtmlPrinter() = default;
    virtual bool CanPrint() const = 0;
    virtual bool CanPreview() const = 0;
    // True while a document is being rendered.
    virtual bool Busy() const = 0;
    // Renders the document and offers the PDF for saving from `window`. `done` runs once on the main thread:
    // Completed once the PDF was saved, Cancelled when the user closed the save dialog without a choice. A
    // request while another renders, or without a window, gives Failed.
    virtual void Print(const QString& html, const QString& title, PageOrientation orientation, QWidget* window,
                       Done done) = 0;
    // The same, showing the PDF in a preview dialog over `window`.
    virtual void Preview(const QString& html, const QString& title, PageOrientation orientation, QWidget* window,
                         Done done) = 0;
};

class NoHtmlPrinter final : public IHtmlPrinter {
public:
    bool CanPrint() const override { return false; }
    bool CanPreview() const override { return false; }
    bool Busy() const override { return false; }
    void Print(const QString&, const QString&, PageOrientation, QWidget*, Done done) override {
        done(PrintOutcome::Failed);
    }
    void Preview(const QString&, const QString&, PageOrientation, QWidget*, Done done) override {
        done(PrintOutcome::Failed);
    }
};

struct PdfResult {
    bool Ok = false;
    QString Path;       // the PDF in the printer's private folder
    int Pages = 0;      // pages of the PDF
    int Wrappers = 0;   // page wrappers of the document (0: one page sized to the content)
    QString Error;
};

struct HtmlPrinterOptions {
    QString Folder;                       // empty: "print" in the cache folder
    int TimeoutMs = 30000;                // a render that takes longer fails
    dialogs::IDialogs* Dialogs = nullptr;  // null: the application's dialogs
};

class WebEngineHtmlPrinter final : public QObject, public IHtmlPrinter {
public:
    // Page margins in points; paged reports budget their content for the room inside them.
    static constexpr double kMargin = 42.5;

    explicit WebEngineHtmlPrinter(HtmlPrinterOptions options = {}, QObject* parent = nullptr);
    ~WebEngineHtmlPrinter() override;

    // Before the QApplication exists: WebEngine's sandbox cannot run as root, so it is switched off only then;
    // and the shared OpenGL contexts that WebEngine needs.
    static void PrepareProcess();

    bool CanPrint() const override { return true; }
    bool CanPreview() const override { return true; }
    bool Busy() const override { return busy_; }
    void Print(const QString& html, const QString& title, PageOrientation orientation, QWidget* window,
               Done done) override;
    void Preview(const QString& html, const QString& title, PageOrientation orientation, QWidget* window,
                 Done done) override;

    // Renders into a file of its own in the private folder (mode 0600, the folder 0700); the caller removes it
    // with Discard. Refused (Ok false) while another render runs.
    void Render(const QString& html, const QString& title, PageOrientation orientation,
                std::function<void(PdfResult)> done);
    void Discard(const QString& path);
    QString Folder() const { return folder_; }

private:
    class Job;
    QWebEngineProfile* Profile();
    void Offer(const PdfResult& result, QPointer<QWidget> window, bool preview, Done done);

    HtmlPrinterOptions options_;
    QString folder_;
    QWebEngineProfile* profile_ = nullptr;
    QPointer<QObject> job_;
    bool busy_ = false;
    int jobCount_ = 0;
};

}  // namespace tavrel::app::pdf
