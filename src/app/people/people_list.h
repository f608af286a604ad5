#pragma once
// The people list: a table of fixed-height rows without grid or selection over the people model, painted by
// its delegate, under its headings (PeopleHeader). The name column is as wide as the widest name, within the
// room the address keeps (a third of the two); the address takes the rest, the group and the remove button
// have fixed widths and a tick column the room of its box and its heading. The columns keep their places
// whether or not the scroll bar shows: its room is kept at the right.
#include <QTableView>

class QLabel;

namespace tavrel::app::people {

class PeopleDelegate;
class PeopleHeader;
class PeopleModel;

class PeopleList final : public QTableView {
public:
    PeopleList(PeopleModel* model, QWidget* parent = nullptr);

    PeopleModel* People() const { return model_; }
    PeopleDelegate* Delegate() const { return delegate_; }
    PeopleHeader* Headings() const { return headings_; }
    // Measures the names of a new list (the widths change only with it).
    void MeasureNames();
    // The widths of the name and address texts, as last set.
    int NameWidth() const { return nameWidth_; }
    int AddressWidth() const { return addressWidth_; }
    QLabel* EmptyText() const { return empty_; }
    // After the search changed the rows: the current cell in view, or the list from its top when it went.
    void ShowCurrent();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void FitColumns();
    // Repaints the cell with the room its focus ring reaches into beside it, which the view's own repaint of
    // the cell leaves out: the ring would stay behind there, or show cut.
    void UpdateRing(const QModelIndex& index);

    PeopleModel* model_;
    PeopleDelegate* delegate_;
    PeopleHeader* headings_;
    QLabel* empty_;
    int widestName_ = 0;
    int nameWidth_ = -1;
    int addressWidth_ = -1;
    int roomBefore_ = -1;  // the width the columns were fitted to
};

}  // namespace tavrel::app::people
