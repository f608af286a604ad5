#pragma once
// The modal chooser of one person for one role: a tap on a row, or Return or Space on the highlighted one (the
// current person's when there is one, else the first), answers that person; Clear answers nobody;
// Kingdom Hall (when offered) answers the Kingdom Hall; Cancel or closing answers nothing. Each row is an item
// painted by the list's delegate (the name, the warnings, the current person's mark), named by what it shows.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>
#include <QString>

#include "app/widgets/dialog_frame.h"
#include "core/common/guid.h"
#include "core/entities/people.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedLayout;

namespace tavrel::app::dialogs {

// Joins a person's warnings into one line (the groups page joins a member's roles with the same text).
inline constexpr std::string_view kWarningSeparator = " \u00B7 ";

struct PersonPickResult {
    std::optional<Guid> PersonId;
    bool IsKingdomHall = false;
    friend bool operator==(const PersonPickResult&, const PersonPickResult&) = default;
};

struct PersonPickRow {
    Guid Id;
    std::string Label;
    std::string Conflict;  // the warnings joined, or empty
    bool IsCurrent = false;
    bool HasConflict() const { return !Conflict.empty(); }
};

class PersonPickerPage final : public widgets::AnswerOnceDialog {
public:
    static inline const QString kClearText = QStringLiteral("Nobody");
    static inline const QString kEmptyText = QStringLiteral("There is nobody to choose.");
    static inline const QString kMarkerGlyph = QStringLiteral("\u2713");
    // What a screen reader says of the current person's mark.
    static inline const QString kCurrentSpoken = QStringLiteral("chosen now");
    // The items' data beside their text (the label).
    static constexpr int kConflictRole = Qt::UserRole;  // the warnings joined, or empty
    static constexpr int kCurrentRole = Qt::UserRole + 1;  // true on the current person's row

    // Where a row shows its texts and mark, in the list's viewport, and what it shows of the texts (cut at
    // their end with an ellipsis where they do not fit).
    struct RowShown {
        QRect NameRect;
        QString Name;
        QRect ConflictRect;
        QString Conflict;
        QRect MarkerRect;  // empty when the row is not the current person's
    };

    // `allowed` absent: everybody in `people` may be chosen.
    PersonPickerPage(const QString& title, const QString& heading, const QString& subheading,
                     const std::vector<core::entities::Person>& people, const std::optional<std::set<Guid>>& allowed,
                     const std::map<Guid, std::vector<std::string>>& conflicts, std::optional<Guid> current,
                     bool hostMode, bool offerKingdomHall, QWidget* parent = nullptr);

    // Shows the dialog and waits for its answer.
    std::optional<PersonPickResult> ShowModal();
    // Shows the dialog window-modal and calls `done` once with the answer; the dialog deletes itself.
    void Show(std::function<void(std::optional<PersonPickResult>)> done);

    const std::vector<PersonPickRow>& Rows() const { return rows_; }
    std::optional<PersonPickResult> Result() const { return result_; }
    QListWidget* List() const { return list_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ClearButton() const { return clear_; }
    QPushButton* KingdomHallButton() const { return kingdomHall_; }  // null when not offered
    bool ShowsEmptyText() const;
    // Replaces kEmptyText, for a picker that can say why nobody may be chosen.
    void SetEmptyText(const QString& text);
    QLabel* EmptyLabel() const { return empty_; }
    RowShown ShownRow(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ChooseRow(int index);
    void Complete(std::optional<PersonPickResult> result);
    void AnswerNothing() override { result_.reset(); }

    std::vector<PersonPickRow> rows_;
    std::optional<PersonPickResult> result_;
    QListWidget* list_ = nullptr;
    QStackedLayout* listOrEmpty_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* kingdomHall_ = nullptr;
};

}  // namespace tavrel::app::dialogs
