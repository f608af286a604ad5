#include "app/widgets/dialog_frame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/resources/theme.h"

namespace tavrel::app::widgets {

AnswerOnceDialog::AnswerOnceDialog(QWidget* parent) : QDialog(parent), frame_(new QVBoxLayout(this)) {
    setWindowModality(Qt::WindowModal);
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setSpacing(0);
}

bool AnswerOnceDialog::BeginAnswer() {
    if (answered_) return false;
    answered_ = true;
    return true;
}

void AnswerOnceDialog::done(int r) {
    if (!answered_) {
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

QPushButton* AnswerOnceDialog::AddButton(QHBoxLayout* row, const QString& text, bool primary) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(true);  // Return presses the button that has the keys
    // The pages' two button looks, so that both stand the same height in either theme.
    resources::SetStyle(button, primary ? "CompactButton" : "SubtleButton");
    row->addWidget(button);
    return button;
}

}  // namespace tavrel::app::widgets
