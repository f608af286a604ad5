/*
 * Asks for a new person and hands back one answer, either checked input or nothing. The
 * constructor builds the fields inside a scroll area with the buttons below it, and Show opens the
 * form and reports the answer through a callback. Save and Cancel both set result_ before they
 * finish the dialog, because the callback reads it at that moment. A refused name does not count
 * as an answer: it is marked and the form stays open.
 */
#include "app/people/person_edit_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/resources/theme.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/field_mark.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/page_look.h"
#include "app/people/people_page_texts.h"
#include "core/people/group_catalog.h"
#include "core/people/people_texts.h"

namespace tavrel::app::people {

using namespace widgets;

namespace {

QLabel* Caption(const QString& text, QWidget* parent) {
    QLabel* label = PlainLabel(text, parent);
    resources::SetLocal(label, resources::LocalProperty::FontSize, kBodySize);
    return label;
}

QLineEdit* Entry(const QString& placeholder, QWidget* parent) {
    auto* entry = new QLineEdit(parent);
    entry->setPlaceholderText(placeholder);
    resources::SetLocal(entry, resources::LocalProperty::FontSize, kNameSize);
    return entry;
}

}  // namespace

// The groups are read only here; their ids and names are copied, so the caller's vector may go
// once the form is built.
PersonEditPage::PersonEditPage(const std::vector<core::entities::ServiceGroup>& groups, QWidget* parent)
    : AnswerOnceDialog(parent) {
    setWindowTitle(kTitle);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // a frame, not a Tab stop
    auto* body = new QWidget(scroll);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(22, 18, 22, 18);
    stack->setSpacing(14);

    name_ = Entry(QStringLiteral("First and last name"), body);
    address_ = Entry(QStringLiteral("Street, number, town"), body);

    // The same choices, in the same order, as the rows' drop-downs.
    const auto catalog = core::people::GroupCatalog::From(groups);
    QStringList items;
    // The bound is inclusive, so 3 groups give 4 entries, 0 to 3. ids_ and items grow together,
    // which lets the drop-down's index select the id, and ids_ has at least one entry even without
    // groups.
    for (int i = 0; i <= catalog.Count(); ++i) {
        ids_.push_back(catalog.IdAt(i));
        items << QString::fromStdString(catalog.Names()[static_cast<std::size_t>(i)]);
    }
    group_ = new DropDown(body);
    group_->setObjectName(QStringLiteral("groupPicker"));
    group_->SetItems(items, 0);
    group_->setFixedHeight(38);

    error_ = PlainLabel(QString(), body, "errorLabel");
    resources::SetStyle(error_, "ErrorLabel");  // the dialogs' warning colour
    error_->hide();

    name_->setStyleSheet(InvalidMarkSheet(kInvalidProperty, resources::Target::Entry, true));
    // textEdited fires for the user's typing and not for setText. The mark goes as soon as the
    // name holds more than spaces.
    connect(name_, &QLineEdit::textEdited, this, [this] {
        if (!name_->text().trimmed().isEmpty()) MarkName(QString());
    });
    // Adds just the caption, so the field has to be added right after each call to stand beneath
    // it. The caption also serves as the field's accessible name.
    const auto captioned = [&](const QString& text, QWidget* field) {
        QLabel* caption = Caption(text, body);
        NameByCaption(caption, field);
        stack->addWidget(caption);
    };
    captioned(kNameHeading, name_);
    stack->addWidget(name_);
    captioned(kAddressHeading, address_);
    stack->addWidget(address_);
    captioned(QStringLiteral("Field-service group"), group_);
    stack->addWidget(group_);
    stack->addWidget(error_);
    stack->addStretch(1);
    scroll->setWidget(body);
    // Only the fields scroll; the button row is added outside the scroll area and stays in view in
    // a small window.
    Frame()->addWidget(scroll, 1);

    QHBoxLayout* buttons = AddButtonRow();
    cancel_ = AddButton(buttons, widgets::kCancelText, false);
    save_ = AddButton(buttons, kSaveText, true);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // BeginAnswer lets only the first answer through, so a click after the form was answered
        // changes nothing.
        if (!BeginAnswer()) return;
        result_.reset();
        // Naming the class calls QDialog's own done and bypasses any override of it; the answer
        // has already been claimed above.
        QDialog::done(QDialog::Rejected);
    });
    connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
    // Return in an entry saves; on the focused group drop-down it opens the drop-down.
    save_->setDefault(true);
    setTabOrder(name_, address_);
    setTabOrder(address_, group_);
    setTabOrder(group_, cancel_);
    setTabOrder(cancel_, save_);
    setStyleSheet(PageGeometrySheet());
    resize(440, 400);
}

void PersonEditPage::OnSave() {
    if (Answered()) return;
    // Without a current choice the index is -1, which becomes 0. With 4 ids the allowed range is 0
    // to 3.
    const int index = std::clamp(group_->currentIndex(), 0, static_cast<int>(ids_.size()) - 1);
    auto input = core::people::CheckNewPerson(name_->text().toStdString(), address_->text().toStdString(),
                                              ids_[static_cast<std::size_t>(index)]);
    if (!input) {
        // The length is passed along, so the text need not end in a null character.
        error_->setText(QString::fromUtf8(core::people::kMissingNameText.data(),
                                          static_cast<qsizetype>(core::people::kMissingNameText.size())));
        error_->show();
        name_->setFocus();
        MarkName(error_->text());
        return;
    }
    // Claimed only after the check has passed. Claimed earlier, a refused name would use up the
    // one answer and the next Save would do nothing.
    if (!BeginAnswer()) return;
    result_ = std::move(input);
    QDialog::done(QDialog::Accepted);
}

// An empty refusal sets the property to false and so removes the mark.
void PersonEditPage::MarkName(const QString& refusal) {
    SetMarked(name_, kInvalidProperty, !refusal.isEmpty(), refusal);
    TellRefusal(name_, error_, refusal);
}

void PersonEditPage::Show(std::function<void(std::optional<core::people::NewPerson>)> done) {
    // The dialog frees itself on closing, so it has to be created with new and not used after its
    // answer.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::finished, this, [this, done = std::move(done), called = false]() mutable {
        // The flag lives in the handler itself and keeps a repeated finished signal from calling
        // `done` again.
        if (std::exchange(called, true)) return;
        done(result_);
    });
    // open() returns at once, so the answer comes later through the callback and not to the caller
    // of Show.
    open();
    name_->setFocus();
}

}  // namespace tavrel::app::people
