#pragma once
// The people list: a table of fixed-height rows without headers, grid or selection over the people model,
// painted by its delegate. The name column is as wide as the widest name, within the room the address keeps;
// the address takes the rest and the other columns are fixed.
#include <QTableView>

#include <functional>

class QLabel;

namespace tavrel::app::people {

class PeopleDelegate;
class PeopleModel;

class PeopleList final : public QTableView {
public:
    PeopleList(PeopleModel* model, QWidget* parent = nullptr);

    PeopleModel* People() const { return model_; }
    PeopleDelegate* Delegate() const { return delegate_; }
    // Measures the names of a new list (the widths change only with it) and the heading's `headingWidth`.
    void MeasureNames(int headingWidth);
    // The widths of the name and address texts, as last set.
    int NameWidth() const { return nameWidth_; }
    int AddressWidth() const { return addressWidth_; }
    // Told the name column's text width and the room the scroll bar takes at the right whenever they change,
    // so that the headings stand over their columns.
    void SetColumnsChanged(std::function<void(int nameWidth, int scrollBarRoom)> changed) {
        columnsChanged_ = std::move(changed);
    }
    // The least width the address keeps beside a long name: its heading's.
    void SetAddressRoom(int width) { addressRoom_ = width; }
    QLabel* EmptyText() const { return empty_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void FitColumns();

    PeopleModel* model_;
    PeopleDelegate* delegate_;
    QLabel* empty_;
    int widestName_ = 0;
    int addressRoom_ = 0;
    int nameWidth_ = -1;
    int addressWidth_ = -1;
    int scrollBarRoom_ = -1;
    std::function<void(int, int)> columnsChanged_;
};

}  // namespace tavrel::app::people
