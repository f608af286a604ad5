#include "app/dialogs/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include "app/resources/theme.h"

namespace tavrel::app::dialogs {
namespace {

const QString kFolderKey = QStringLiteral("FileDialogFolder");

void RememberFolder(const QString& chosen) {
    if (!chosen.isEmpty()) QSettings().setValue(kFolderKey, QFileInfo(chosen).absolutePath());
}

void Show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    resources::SetStyle(box.button(QMessageBox::Ok), "CompactButton");
    box.exec();
}

}  // namespace

QString Dialogs::StartFolder() {
    const QString last = QSettings().value(kFolderKey).toString();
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
                      const QString& cancelText) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::Confirm, title, text}, a)) return a.Accept;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelText, QMessageBox::RejectRole);
    // The pages' two button looks: the action stands out from the way back.
    resources::SetStyle(accept, "CompactButton");
    resources::SetStyle(cancel, "SubtleButton");
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

QString Dialogs::SaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                              const QString& filter) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::SaveFile, title, suggestedPath}, a)) return a.Accept ? a.Path : QString();
    const QString start = QFileInfo(suggestedPath).isAbsolute() ? suggestedPath : QDir(StartFolder()).filePath(suggestedPath);
    const QString chosen = QFileDialog::getSaveFileName(parent, title, start, filter);
    RememberFolder(chosen);
    return chosen;
}

QString Dialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::OpenFile, title, QString()}, a)) return a.Accept ? a.Path : QString();
    const QString chosen = QFileDialog::getOpenFileName(parent, title, StartFolder(), filter);
    RememberFolder(chosen);
    return chosen;
}

}  // namespace tavrel::app::dialogs
