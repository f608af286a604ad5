#pragma once
// A field that chooses one person by typing part of a name: the people whose names hold the text, as the
// people search matches them, drop down in a scrolled list kept within the screen (a click on the field, Down
// or Up lists them; everybody while the field is empty or a person is chosen, from that person). Return or a
// click on a row chooses it, Return alone the one person left, or of several the one whose whole name was typed;
// editing the chosen name away chooses nobody.
#include <QStringList>
#include <QWidget>
#include <optional>

#include "app/resources/theme.h"

class QAbstractItemView;
class QCompleter;
class QLineEdit;

namespace tavrel::app::dialogs {

class PersonBox final : public QWidget {
    Q_OBJECT
public:
    explicit PersonBox(QWidget* parent = nullptr);
    ~PersonBox() override;

    void SetNames(const QStringList& names);  // chooses nobody
    void SetPlaceholder(const QString& text);
    // Out of range (-1 included) chooses nobody.
    void SetSelectedIndex(int index);
    int SelectedIndex() const { return selected_; }

    QLineEdit* Entry() const { return entry_; }
    QAbstractItemView* Popup() const;
    // The rows the list holds for the text as it stands.
    int ShownCount() const;
    // Drops the list of the names that match the text.
    void ShowList();

Q_SIGNALS:
    void SelectedIndexChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class NameFilter;
    class NameList;

    void OnEdited(const QString& text);
    void Drop();
    // Chooses the one person whose name holds the text, or else whose whole name it is, when nobody is chosen.
    bool ChooseTheOneLeft();
    void Choose(int index);

    QLineEdit* entry_;
    NameFilter* filter_;
    QCompleter* completer_;
    NameList* list_;
    QStringList names_;
    int selected_ = -1;
    std::optional<resources::Theme> styled_;  // the theme the list's look was last set for
};

}  // namespace tavrel::app::dialogs
