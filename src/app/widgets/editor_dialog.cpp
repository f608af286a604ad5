#include "app/widgets/editor_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "app/widgets/announcement.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/dialog_frame.h"
#include "app/widgets/message_room.h"
#include "app/widgets/page_style.h"

namespace tavrel::app::widgets {

EditorDialog::EditorDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A frame, not a stop: the form opens with the keys on its first field, where they show.
    scroll->setFocusPolicy(Qt::NoFocus);
    content_ = new QWidget(scroll);
    stack_ = new QVBoxLayout(content_);
    stack_->setContentsMargins(22, 18, 22, 18);
    stack_->setSpacing(14);
    scroll->setWidget(content_);
    outer->addWidget(scroll);
    ApplyPageStyle(this);
}

QWidget* EditorDialog::CaptionRow(const QString& caption, int captionWidth, QWidget* view) {
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    auto* label = PlainLabel(caption, 13, row);
    label->setFixedWidth(captionWidth);
    NameByCaption(label, view);
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);
    view->setParent(row);
    grid->addWidget(view, 0, 1);
    grid->setColumnStretch(1, 1);
    return row;
}

void EditorDialog::AddButtons(const QString& confirmText) {
    error_ = PlainLabel(QString(), 12, this);
    error_->setObjectName(QStringLiteral("errorLabel"));
    SetRole(error_, role::kErrorText);
    error_->setWordWrap(true);
    // Hidden, the label keeps its room, so that a message coming or going moves neither the buttons nor the
    // dialog's edge under the pointer.
    KeepRoomWhenHidden(error_);
    error_->hide();
    stack_->addWidget(error_);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 10, 0, 0);
    bar->setSpacing(10);
    busyBar_ = BusyBar(this);
    bar->addWidget(busyBar_);
    bar->addStretch(1);
    cancel_ = RoleButton(widgets::kCancelText, role::kSecondaryButton, this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    confirm_ = RoleButton(confirmText, role::kPrimaryButton, this);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setDefault(true);
    bar->addWidget(cancel_);
    bar->addWidget(confirm_);
    stack_->addLayout(bar);
    stack_->addStretch(1);
    connect(cancel_, &QPushButton::clicked, this, &EditorDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] { Submit(); });
}

void EditorDialog::showEvent(QShowEvent* event) {
    if (!fitted_) {
        fitted_ = true;
        FitHeight();
        if (!focusWidget()) FocusFirstField();
    }
    QDialog::showEvent(event);
}

// QDialog gives the keys to the default button when the first stop is a button, and a drop-down is one: the
// form opens with them on its first field instead, as it is read.
void EditorDialog::FocusFirstField() {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (content_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            // The window is not active yet, so Qt gives the focus again on activation without the mark that
            // makes a style draw it: the field would have the keys and show no sign of them until a Tab.
            setAttribute(Qt::WA_KeyboardFocusChange);
            return;
        }
    }
}

// The style sheet of the application decides the controls' sizes, so the content is measured once polished.
void EditorDialog::FitHeight(bool growOnly) {
    constexpr int kWindowMargin = 24;
    ensurePolished();
    ReserveErrorRoom();
    stack_->activate();
    const int w = width();
    const int wanted = stack_->hasHeightForWidth() ? stack_->totalHeightForWidth(w) : stack_->totalSizeHint().height();
    int room = 0;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) room = owner->height() - 2 * kWindowMargin;
    else if (QScreen* s = screen()) room = s->availableGeometry().height() - 2 * kWindowMargin;
    int height = room > 0 ? std::min(wanted, room) : wanted;
    if (growOnly) height = std::max(height, this->height());
    resize(w, height);
}

// The kept lines from the start; a longer message makes the room taller for as long as the dialog is open.
void EditorDialog::ReserveErrorRoom() {
    if (!error_) return;
    const QMargins m = stack_->contentsMargins();
    KeepMessageRoom(error_, errorLines_, width() - m.left() - m.right());
}

void EditorDialog::Submit() {
    if (completed_ || busy_) return;
    if (!Validate()) return;
    if (submit_) submit_();
    else Finish();
}

void EditorDialog::Fail(const QString& message) {
    SetBusy(false);
    error_->show();
    ShowAndAnnounce(error_, message);
    // Only a message longer than the room kept for it makes the dialog taller; the buttons stay in view.
    if (isVisible()) FitHeight(true);
}

void EditorDialog::Refuse(const QString& message) {
    refusal_ = message;
    Fail(message);
}

void EditorDialog::FollowInput(const std::optional<QString>& refusal) {
    if (error_->isHidden() || error_->text() != refusal_) return;
    if (refusal) {
        refusal_ = *refusal;
        error_->setText(refusal_);
    } else {
        refusal_.clear();
        error_->hide();
    }
}

void EditorDialog::SetBusy(bool busy) {
    busy_ = busy;
    content_->setEnabled(!busy);
    if (busyBar_) busyBar_->setVisible(busy);
    if (confirm_) confirm_->setEnabled(!busy);
    if (cancel_) cancel_->setEnabled(!busy);
}

void EditorDialog::Finish() {
    if (completed_) return;
    busy_ = false;
    confirmed_ = true;
    done(QDialog::Accepted);
}

void EditorDialog::reject() {
    if (busy_) return;  // the running save decides
    QDialog::reject();
}

void EditorDialog::done(int r) {
    if (completed_) return;
    if (busy_ && r != QDialog::Accepted) return;
    completed_ = true;
    QDialog::done(r);
}

}  // namespace tavrel::app::widgets
