#include "app/dialogs/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tavrel::app::dialogs {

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
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool Dialogs::Confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
                      const QString& cancelText) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::Confirm, title, text}, a)) return a.Accept;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelText, QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

QString Dialogs::SaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                              const QString& filter) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::SaveFile, title, suggestedPath}, a)) return a.Accept ? a.Path : QString();
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
}

QString Dialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    DialogAnswer a;
    if (TakeAnswer({DialogKind::OpenFile, title, QString()}, a)) return a.Accept ? a.Path : QString();
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

}  // namespace tavrel::app::dialogs
