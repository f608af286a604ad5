#include "app/widgets/editor_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <tuple>

namespace tavrel::app::widgets {
namespace {

class TwoFieldEditor final : public EditorDialog {
public:
    explicit TwoFieldEditor(QWidget* parent) : EditorDialog(QStringLiteral("Edit"), parent) {
        Stack()->addWidget(new QLineEdit);
        Stack()->addWidget(new QLineEdit);
        AddButtons(QStringLiteral("Save"));
        SetWidth(420);
    }
};

// A message that comes and goes moves neither the buttons nor the dialog's edge; one longer than the room
// kept makes the dialog taller once, and the room stays when it goes.
TEST(EditorDialogTest, TheButtonsStayWhereTheyAreWhileAMessageComesAndGoes) {
    QWidget window;
    window.resize(1100, 640);
    window.show();
    TwoFieldEditor editor(&window);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QPushButton* save = editor.ConfirmButton();
    auto place = [&] {
        QApplication::processEvents();
        const QPoint at = save->mapTo(&editor, QPoint(0, 0));
        return std::tuple(at.x(), at.y(), editor.width(), editor.height());  // the button's place, the size
    };
    const auto before = place();
    editor.Fail(QStringLiteral("Choose a person."));
    EXPECT_TRUE(editor.ErrorLabel()->isVisible());
    EXPECT_EQ(place(), before) << "a one-line message";
    editor.ErrorLabel()->hide();
    EXPECT_EQ(place(), before) << "the message gone";

    const QString longMessage = QStringLiteral(
        "Could not complete: the database could not be written, since the disk "
        "holding it is full. Make room on it and save again.");
    editor.Fail(longMessage);
    const auto grown = place();
    EXPECT_GT(std::get<3>(grown), std::get<3>(before));
    EXPECT_EQ(save->visibleRegion().boundingRect(), save->rect()) << "the buttons stay in view";
    editor.Fail(QStringLiteral("Choose a person."));
    EXPECT_EQ(place(), grown);
    editor.ErrorLabel()->hide();
    EXPECT_EQ(place(), grown);
}

}  // namespace
}  // namespace tavrel::app::widgets
