/*
 * Holds a dialog to one answer through answered_: an answer claims it with BeginAnswer before
 * closing, and a close that finds it unclaimed reports AnswerNothing and ends as Rejected.
 */
#include "app/dialogs/dialog_frame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::app::dialogs {

AnswerOnceDialog::AnswerOnceDialog(QWidget* parent) : QDialog(parent), frame_(new QVBoxLayout(this)) {
    setWindowModality(Qt::WindowModal);
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setSpacing(0);
}

// True for the first caller only, so a second click gets false and must not answer again.
bool AnswerOnceDialog::BeginAnswer() {
    if (answered_) return false;
    answered_ = true;
    return true;
}

void AnswerOnceDialog::done(int r) {
    if (!answered_) {
        // Set before the call, so that AnswerNothing cannot lead to a second answer if it closes
        // the dialog itself.
        answered_ = true;
        AnswerNothing();
        r = QDialog::Rejected;
    }
    QDialog::done(r);
}

QHBoxLayout* AnswerOnceDialog::AddButtonRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(10);
    row->addStretch(1);
    frame_->addLayout(row);
    return row;
}

QPushButton* AnswerOnceDialog::AddButton(QHBoxLayout* row, const QString& text, bool primary, int sidePadding) {
    auto* button = new QPushButton(text, this);
    // Otherwise Return pressed in a field could click this button.
    button->setAutoDefault(false);
    if (primary) {
        // Set on the button itself, so that it wins over the application's button rules in either theme.
        button->setStyleSheet(QStringLiteral("QPushButton{color:white;background-color:%1;padding:4px %2px;}")
                                  .arg(AccentGreen().name())
                                  .arg(sidePadding));
    }
    row->addWidget(button);
    return button;
}

}  // namespace tavrel::app::dialogs
