#pragma once
// The left column of the circuit overseer page: the stored visits newest first (the week's dates over the
// overseer's name) under a header with the delete and add buttons, and a status line below.
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/events.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tavrel::app::circuit_overseer {

class VisitListPanel final : public QWidget {
public:
    static inline const QString kNoVisitsText = QStringLiteral("No visits planned");
    static inline const QString kVisitCountText = QStringLiteral(" planned");
    static inline const QString kNoOverseerText = QStringLiteral("(no name)");
    static constexpr int kWidth = 300;

    explicit VisitListPanel(QWidget* parent = nullptr);

    // One row per visit in the given order, and their count in the status line; no selection.
    void ShowVisits(const std::vector<core::entities::RidedorudureEvent>& visits);
    // Selects the row of the visit, raising Selected; nothing when it has no row.
    void Select(Guid id);
    // Clears the selection without raising Selected.
    void ClearSelection();
    void SetStatus(const QString& text);
    void SetBusy(bool busy);
    void SetDeleteVisible(bool visible);

    std::function<void(Guid)> Selected;
    std::function<void()> AddRequested;
    std::function<void()> DeleteRequested;

    QPushButton* DeleteButton() const { return deleteButton_; }
    QPushButton* AddButton() const { return addButton_; }
    QListWidget* List() const { return list_; }
    QLabel* StatusLabel() const { return statusLabel_; }

private:
    void OnSelectionChanged();

    std::vector<Guid> rowIds_;
    int currentVisit_ = -1;  // the row the list stands on when reached with none
    QPushButton* deleteButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

}  // namespace tavrel::app::circuit_overseer
