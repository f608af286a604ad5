#include "app/dialogs/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>

#include "app/resources/theme.h"
#include "core/storage/app_preferences.h"

#include <algorithm>
#include <utility>

namespace tavrel::app::dialogs {
namespace {

// A dialog's room in its window: the window's size, less a margin on each side.
constexpr int kWindowMargin = 24;

// Over the middle of the parent's window, within its screen: a window manager places a dialog so, and
// without one the dialog's own place is where it shows.
void CentreOnWindow(QWidget* dialog) {
    QWidget* parent = dialog->parentWidget();
    if (!parent || !parent->window()->isVisible()) return;
    const QRect window = parent->window()->geometry();
    QRect placed(QPoint(0, 0), dialog->size());
    placed.moveCenter(window.center());
    if (QScreen* screen = parent->window()->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    }
    dialog->setGeometry(placed);  // the box itself, whatever frame a window manager puts round it
}

// A message box placed over the middle of its window once it has its size (it takes it as it shows).
// Its text can be selected with the pointer but never takes the keys: Tab walks the buttons alone, and a
// screen reader reads the text as the box's, not as a stop of its own.
class MessageBox final : public QMessageBox {
public:
    template <typename... Args>
    explicit MessageBox(Args&&... args) : QMessageBox(std::forward<Args>(args)...) {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) text->setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The keys on the default button, so that Return and Space both answer it; and the box the window that has
    // them, also when it shows over a window already hidden (a close's last message): the display may then
    // have left the keys nowhere, or given them to the box without the application knowing, and a key reached
    // no window.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        CentreOnWindow(this);
        QPushButton* answer = defaultButton();
        if (!answer && buttons().size() == 1) answer = qobject_cast<QPushButton*>(buttons().first());
        if (answer) {
            setDefaultButton(answer);
            answer->setFocus(Qt::ActiveWindowFocusReason);
        }
        QWidget* active = QApplication::activeWindow();
        if (!active || !active->isVisible()) {
            activateWindow();
            if (QApplication::activeWindow() != this) QApplication::setActiveWindow(this);
        }
    }
};

void SetWayBack(QPushButton* button);

// Qt's own file dialog asks, over an existing file, whether to replace it: its answers get the two looks of
// the application's questions, the action and the way back.
class ReplaceQuestionLook final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished)
            if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()))
                for (QAbstractButton* button : box->buttons())
                    if (auto* push = qobject_cast<QPushButton*>(button)) {
                        const auto role = box->buttonRole(button);
                        if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole)
                            resources::SetStyle(push, "CompactButton");
                        else
                            SetWayBack(push);
                    }
        return QObject::eventFilter(watched, event);
    }
};

// The file dialog's one chosen path, or an empty text when it was cancelled. Qt's own dialog (where the desktop
// offers none) gives its buttons the pages' two looks, as the application's dialogs have them.
QString ChooseFile(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                   QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(mode);
    // Within the window it opens over, as the application's forms are, and over its middle.
    if (parent) {
        const QSize room = parent->window()->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
        dialog.resize(dialog.sizeHint().expandedTo(dialog.minimumSizeHint()).boundedTo(room));
    }
    if (mode == QFileDialog::AcceptOpen) dialog.setFileMode(QFileDialog::ExistingFile);
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons())
            resources::SetStyle(button, box->buttonRole(button) == QDialogButtonBox::AcceptRole ? "CompactButton"
                                                                                                  : "SubtleButton");
    }
    ReplaceQuestionLook replaceLook;
    dialog.installEventFilter(&replaceLook);
    const int answer = dialog.exec();
    // The desktop's own file dialog is no window of the application's: once it is gone, nobody gives the keys
    // back to the window without a window manager (the application's dialogs hand them back themselves).
    QWidget* active = QApplication::activeWindow();
    if (parent && parent->window()->isVisible() && (!active || active == &dialog || !active->isVisible())) {
        QWidget* window = parent->window();
        window->activateWindow();
        // The display may have given the keys back to the window already (as it does when a screen reader
        // delays the keys), so that it tells no change: the window is then active without knowing it, and
        // neither a focus ring nor a screen reader follows the keys. It takes them as its own.
        if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    }
    if (answer != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

// The subtle look for a message box's way back, in the size of the compact buttons beside it, so that no
// button of the row reads larger than the others.
void SetWayBack(QPushButton* button) {
    resources::SetStyle(button, "SubtleButton");
    resources::SetLocal(button, resources::LocalProperty::FontSize, "FontStep5");
}

void Show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text) {
    MessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    resources::SetStyle(box.button(QMessageBox::Ok), "CompactButton");
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

QString Dialogs::StartFolder() const {
    const Text stored = preferences_ ? preferences_->Get(kFolderKey, std::nullopt) : std::nullopt;
    const QString last = stored ? QString::fromStdString(*stored) : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

Dialogs& Dialogs::Instance() {
    static Dialogs instance;
    return instance;
}

bool Dialogs::TakeAnswer(DialogRequest request, DialogAnswer& out) {
    if (next_.empty()) return false;
    out = next_.front();
    next_.pop_front();
    answered_.push_back(std::move(request));
    return true;
}

void Dialogs::RememberFolderOf(const QString& path) {
    if (!preferences_ || path.isEmpty()) return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) return;
    // A failed write is told once by the preferences themselves.
    (void)preferences_->Set(kFolderKey, folder.toStdString());
}

void Dialogs::SetNextAnswer(DialogAnswer answer) { next_.push_back(std::move(answer)); }

void Dialogs::ClearAnswers() {
    next_.clear();
    answered_.clear();
}

void Dialogs::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::Message, title, text}, a)) return;
    Show(QMessageBox::Warning, parent, title, text);
}

void Dialogs::ShowInformation(QWidget* parent, const QString& title, const QString& text) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::Information, title, text}, a)) return;
    Show(QMessageBox::Information, parent, title, text);
}

bool Dialogs::Confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
                      const QString& cancelText, ConfirmLook look) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::Confirm, title, text, look}, a)) return a.Accept;
    MessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelText, QMessageBox::RejectRole);
    // The pages' two button looks: the action stands out from the way back, in red when it destroys.
    resources::SetStyle(accept, look == ConfirmLook::Destructive ? "CompactButtonDanger" : "CompactButton");
    SetWayBack(cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

SaveChoice Dialogs::AskToSave(QWidget* parent, const QString& title, const QString& text) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::SaveChoice, title, text}, a)) return a.Choice;
    MessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    resources::SetStyle(save, "CompactButton");
    resources::SetStyle(discard, "CompactButtonDanger");
    SetWayBack(cancel);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveChoice::Save;
    if (box.clickedButton() == discard) return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

QString Dialogs::SaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                              const QString& filter) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::SaveFile, title, suggestedPath}, a)) return a.Accept ? a.Path : QString();
    const QString start = QFileInfo(suggestedPath).isAbsolute() ? suggestedPath : QDir(StartFolder()).filePath(suggestedPath);
    const QString chosen = ChooseFile(parent, title, start, filter, QFileDialog::AcceptSave);
    // The desktop's dialog selects the suggested name without its extension: a name typed whole over it ends in
    // the extension twice ("b.json.json"), and is the name typed.
    const QString extension = QFileInfo(suggestedPath).suffix();
    if (chosen.isEmpty() || extension.isEmpty()) return chosen;
    const QString doubled = QStringLiteral(".") + extension + QStringLiteral(".") + extension;
    const QString name = QFileInfo(chosen).fileName();
    if (!name.endsWith(doubled, Qt::CaseInsensitive) || name.size() == doubled.size()) return chosen;
    const QString typed = chosen.left(chosen.size() - extension.size() - 1);
    // The dialog asked about replacing the name it gave, not this one.
    if (QFileInfo::exists(typed) &&
        !Confirm(parent, title,
                 QStringLiteral("A file named \u201C%1\u201D already exists. Replace it?").arg(QFileInfo(typed).fileName()),
                 QStringLiteral("Replace"), QStringLiteral("Cancel"), ConfirmLook::Destructive))
        return {};
    return typed;
}

QString Dialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::OpenFile, title, filter}, a)) return a.Accept ? a.Path : QString();
    return ChooseFile(parent, title, StartFolder(), filter, QFileDialog::AcceptOpen);
}

}  // namespace tavrel::app::dialogs
