#include "app/dialogs/person_box.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/style_sheet.h"
#include "app/resources/theme.h"
#include "app/widgets/announcement.h"
#include "core/common/types.h"
#include "core/people/name_search.h"

namespace tavrel::app::dialogs {

namespace {
constexpr int kVisibleRows = 10;
constexpr int kSourceRowRole = Qt::UserRole;
}  // namespace

// The names that hold the typed text, by the people search's own test, in their order; each row tells its
// place among all names. The rows are made anew on each keystroke: one reset, with no filter over every name,
// and a text that grows is looked for only among the names of the text before it.
class PersonBox::NameFilter final : public QAbstractListModel {
public:
    explicit NameFilter(QObject* parent) : QAbstractListModel(parent) {}

    void SetNames(const QStringList& names) {
        std::vector<std::string> texts;
        texts.reserve(static_cast<std::size_t>(names.size()));
        for (const QString& n : names) texts.push_back(n.toStdString());
        beginResetModel();
        names_ = names;
        search_ = core::people::NameSearch(texts);
        query_.reset();
        rows_.clear();
        endResetModel();
    }
    void SetQuery(const QString& text) {
        std::string query = Trim(text.toStdString());
        if (query == query_) return;
        const std::vector<std::size_t>& rows = search_.Matching(query);
        query_ = std::move(query);
        if (rows == rows_) return;
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    // The one name that the text chooses, or -1.
    int ChosenBy(const QString& text) {
        const auto chosen = search_.ChosenBy(text.toStdString());
        return chosen ? static_cast<int>(*chosen) : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const std::size_t name = rows_[static_cast<std::size_t>(index.row())];
        if (role == kSourceRowRole) return static_cast<int>(name);
        if (role == Qt::DisplayRole || role == Qt::EditRole) return names_[static_cast<qsizetype>(name)];
        return {};
    }

private:
    QStringList names_;
    core::people::NameSearch search_;
    std::optional<std::string> query_;  // none until the first query
    std::vector<std::size_t> rows_;
};

// The completer's list, which tells assistive technology of a row only when the arrows move onto it: the
// completer makes the first match current whenever it shows the list, at every typed letter, and a screen
// reader would speak that match over the letter.
class PersonBox::NameList final : public QListView {
public:
    NameList() {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // While it lives, the current row's changes are not told.
    struct Quiet {
        explicit Quiet(NameList* list) : list_(list) { list_->quiet_ = true; }
        ~Quiet() { list_->quiet_ = false; }
        NameList* list_;
    };

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (!quiet_) {
            QListView::currentChanged(current, previous);
            return;
        }
        // What the view's own change does but the telling: the two rows are drawn again.
        if (previous.isValid()) update(previous);
        if (current.isValid()) update(current);
    }

private:
    bool quiet_ = false;
};

PersonBox::PersonBox(QWidget* parent)
    : QWidget(parent),
      entry_(new QLineEdit(this)),
      filter_(new NameFilter(this)),
      completer_(new QCompleter(this)),
      list_(new NameList) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(entry_);
    setFocusProxy(entry_);
    completer_->setModel(filter_);
    completer_->setPopup(list_);
    // The filter decides what is listed; the completer only shows it and answers the chosen row.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(kVisibleRows);
    completer_->setWidget(entry_);
    completer_->popup()->setObjectName(QStringLiteral("personList"));
    completer_->popup()->setTextElideMode(Qt::ElideRight);
    // Every row is one line of the same font: the list measures one row, not each of thousands.
    if (auto* list = qobject_cast<QListView*>(completer_->popup())) list->setUniformItemSizes(true);
    entry_->installEventFilter(this);
    connect(entry_, &QLineEdit::textEdited, this, &PersonBox::OnEdited);
    // The list, while it is up, hands the field a Return that no row took.
    connect(entry_, &QLineEdit::returnPressed, this, [this] {
        if (completer_->popup()->isVisible()) ChooseTheOneLeft();
    });
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { Choose(index.data(kSourceRowRole).toInt()); });
}

PersonBox::~PersonBox() = default;

void PersonBox::SetNames(const QStringList& names) {
    names_ = names;
    selected_ = -1;
    entry_->clear();
    filter_->SetNames(names_);
    filter_->SetQuery({});
}

void PersonBox::SetPlaceholder(const QString& text) { entry_->setPlaceholderText(text); }

void PersonBox::SetSelectedIndex(int index) {
    if (index < 0 || index >= names_.size()) index = -1;
    if (index >= 0) {
        entry_->setText(names_[index]);
        filter_->SetQuery(names_[index]);
    }
    if (index == selected_) return;
    selected_ = index;
    Q_EMIT SelectedIndexChanged(selected_);
}

QAbstractItemView* PersonBox::Popup() const { return completer_->popup(); }

int PersonBox::ShownCount() const { return filter_->rowCount(); }

void PersonBox::ShowList() {
    filter_->SetQuery(selected_ >= 0 ? QString() : entry_->text());
    if (filter_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    Drop();
    // The chosen person stands current in the list of everybody, so the arrows move from them.
    QAbstractItemView* popup = completer_->popup();
    if (selected_ >= 0) {
        const QModelIndex current = popup->model()->index(selected_, 0);
        popup->setCurrentIndex(current);
        popup->scrollTo(current, QAbstractItemView::PositionAtCenter);
    } else {
        popup->scrollToTop();
    }
}

void PersonBox::OnEdited(const QString& text) {
    if (selected_ >= 0 && text != names_[selected_]) {
        selected_ = -1;
        Q_EMIT SelectedIndexChanged(selected_);
    }
    filter_->SetQuery(text);
    if (text.trimmed().isEmpty() || filter_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    Drop();
}

// The list takes the look of the theme in force each time it drops.
void PersonBox::Drop() {
    QAbstractItemView* popup = completer_->popup();
    const resources::Theme theme = resources::CurrentTheme();
    if (!styled_ || *styled_ != theme) {
        popup->setStyleSheet(QString::fromStdString(resources::ChoiceListStyleSheet(theme)));
        styled_ = theme;
    }
    NameList::Quiet quiet(list_);
    completer_->complete();
    // No row is current until an arrow makes one so: Down then takes the first.
    popup->setCurrentIndex(QModelIndex());
}

bool PersonBox::ChooseTheOneLeft() {
    if (selected_ >= 0 || entry_->text().trimmed().isEmpty()) return false;
    const int chosen = filter_->ChosenBy(entry_->text());
    if (chosen < 0) return false;
    Choose(chosen);
    return true;
}

void PersonBox::Choose(int index) {
    completer_->popup()->hide();
    SetSelectedIndex(index);
    entry_->setCursorPosition(0);
    entry_->setFocus();
    // The text put into the field is not read out: the choice is spoken.
    if (selected_ >= 0) widgets::Announce(entry_, QStringLiteral("%1 chosen").arg(names_[selected_]));
}

bool PersonBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != entry_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress && !completer_->popup()->isVisible()) {
        ShowList();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool popupShown = completer_->popup()->isVisible();
        const bool opens = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_F4;
        if (opens && !popupShown && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            ShowList();
            return true;
        }
        // Return on a text that leaves one person chooses that person, rather than pressing the form's
        // default.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !popupShown &&
            ChooseTheOneLeft())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavrel::app::dialogs
