#include "app/dialogs/dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/page_support.h"
#include "app/resources/resource_tables.h"
#include "app/services/settings_app_preferences.h"
#include "app/widgets/dialog_frame.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"

namespace tavrel::app::dialogs {
namespace {

// A confirmation that deletes, removes or replaces what is stored shows its accept button in the destructive
// red, whatever its text; any other in the action colour of the theme. The way back answers no.
TEST(Confirm, AnAcceptThatDestroysTakesTheDestructiveLook) {
    Dialogs::Instance().ClearAnswers();
    const QColor action = resources::Color("AccentGreen");  // the compact button's colour in both themes
    struct Case {
        const char* accept;
        ConfirmLook look;
        QColor back;
    };
    const Case cases[] = {{"Delete", ConfirmLook::Destructive, resources::Color("DangerRed")},
                          {"Restore backup", ConfirmLook::Destructive, resources::Color("DangerRed")},
                          {"Download", ConfirmLook::Action, action}};
    for (const Case& c : cases) {
        const QString acceptText = QString::fromUtf8(c.accept);
        QColor seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box) << c.accept;
            QPushButton* accept = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == acceptText) accept = qobject_cast<QPushButton*>(b);
            ASSERT_TRUE(accept) << c.accept;
            seen = accept->grab().toImage().pixelColor(4, accept->height() / 2);
            box->reject();
        });
        EXPECT_FALSE(Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                                 acceptText, widgets::kCancelText, c.look))
            << c.accept;
        EXPECT_EQ(seen, c.back) << c.accept << " shows " << seen.name().toStdString();
    }
}

// A question's buttons show their text in one size, the way back as large as the action beside it.
TEST(MessageBoxes, TheirButtonsShareOneTextSize) {
    Dialogs::Instance().ClearAnswers();
    const std::function<void()> asks[] = {
        [] {
            Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                        QStringLiteral("Delete"), widgets::kCancelText, ConfirmLook::Destructive);
        },
        [] { Dialogs::Instance().AskToSave(nullptr, QStringLiteral("Save?"), QStringLiteral("Unsaved.")); },
    };
    for (const auto& ask : asks) {
        std::vector<int> sizes;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QAbstractButton* b : box->buttons()) {
                sizes.push_back(QFontInfo(b->font()).pixelSize());
                shown +=
                    b->text() + QStringLiteral(" ") + QString::number(sizes.back()) + QStringLiteral("px ");
            }
            box->reject();
        });
        ask();
        ASSERT_GE(sizes.size(), 2u);
        for (int size : sizes) EXPECT_EQ(size, sizes.front()) << shown.toStdString();
    }
}

// A message that quotes a name from the user's data shows it as it is, in every kind of message box.
TEST(MessageBoxes, ShowTheirTextAsItIs) {
    Dialogs::Instance().ClearAnswers();
    const QString text = test::kMarkupName + QStringLiteral(" could not be saved.\nTry again.");
    const std::function<void()> shows[] = {
        [&] { Dialogs::Instance().ShowMessage(nullptr, QStringLiteral("Message"), text); },
        [&] { Dialogs::Instance().ShowInformation(nullptr, QStringLiteral("Information"), text); },
        [&] {
            Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), text, QStringLiteral("Delete"),
                                        widgets::kCancelText, ConfirmLook::Destructive);
        },
    };
    for (const auto& show : shows) {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_TRUE(label);
            shown = test::ShownText(*label);
            box->reject();
        });
        show();
        EXPECT_EQ(shown, text);
    }
}

// A message box's text is read with the box and never takes the keys: Tab walks its buttons alone, and a
// click on the text leaves the keys where they were.
TEST(MessageBoxes, TheirTextNeverTakesTheKeys) {
    Dialogs::Instance().ClearAnswers();
    const std::function<void()> asks[] = {
        [] { Dialogs::Instance().ShowMessage(nullptr, QStringLiteral("Message"), QStringLiteral("Not saved.")); },
        [] {
            Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                        QStringLiteral("Delete"), widgets::kCancelText, ConfirmLook::Destructive);
        },
        [] { Dialogs::Instance().AskToSave(nullptr, QStringLiteral("Save?"), QStringLiteral("Unsaved.")); },
    };
    for (const auto& ask : asks) {
        QStringList reached;
        bool textTookKeys = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_TRUE(text);
            ASSERT_TRUE(test::Activate(*box));
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Tab);
                QWidget* focus = QApplication::focusWidget();
                reached << (focus ? QString::fromLatin1(focus->metaObject()->className()) + QStringLiteral(" ") + focus->objectName()
                                  : QStringLiteral("nothing"));
                if (focus == text) break;
            }
            QWidget* before = QApplication::focusWidget();
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
            textTookKeys = QApplication::focusWidget() == text || reached.last().startsWith(u"QLabel");
            EXPECT_EQ(QApplication::focusWidget(), before);
            box->reject();
        });
        ask();
        EXPECT_FALSE(textTookKeys) << reached.join(QStringLiteral(", ")).toStdString();
    }
}

// Every message box has the keys on its default button and answers it on Return and on Space, also when its
// window is hidden (as a close's last message shows). On a display the keys are the display's own (xdotool,
// focus given as a user's click would); offscreen, Qt's key events to where the keys are.
TEST(MessageBoxes, TheKeysStandOnTheDefaultButtonAndReturnOrSpacePressesIt) {
    Dialogs::Instance().ClearAnswers();
    const bool display = QGuiApplication::platformName() == QStringLiteral("xcb");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (display && xdotool.isEmpty()) GTEST_SKIP() << "no xdotool to press the display's keys: the Debian package xdotool";
    QWidget window;
    window.resize(400, 300);
    QString answer;
    const std::function<void()> asks[] = {
        [&] {
            Dialogs::Instance().ShowMessage(&window, QStringLiteral("Not every change was saved"), QStringLiteral("Locked."));
            answer = QStringLiteral("OK");
        },
        [&] {
            Dialogs::Instance().ShowInformation(&window, QStringLiteral("Restored"), QStringLiteral("Done."));
            answer = QStringLiteral("OK");
        },
        [&] {
            answer = Dialogs::Instance().Confirm(&window, QStringLiteral("Remove?"), QStringLiteral("Sure?"),
                                                 QStringLiteral("Remove"), widgets::kCancelText, ConfirmLook::Destructive)
                         ? QStringLiteral("Remove")
                         : QStringLiteral("Cancel");
        },
        [&] {
            const SaveChoice choice = Dialogs::Instance().AskToSave(&window, QStringLiteral("Save?"), QStringLiteral("Unsaved."));
            answer = choice == SaveChoice::Save ? QStringLiteral("Save") : QStringLiteral("not Save");
        },
    };
    const char* defaults[] = {"OK", "OK", "Cancel", "Save"};
    for (bool hidden : {false, true}) {
        window.show();
        ASSERT_TRUE(test::Activate(window));
        if (hidden) window.hide();
        for (const char* key : {"Return", "space"}) {
            for (std::size_t i = 0; i < std::size(asks); ++i) {
                SCOPED_TRACE(std::string(key) + (hidden ? ", window hidden, box " : ", box ") + std::to_string(i));
                answer.clear();
                QString focused;
                bool pressed = false;
                QTimer press;
                QObject::connect(&press, &QTimer::timeout, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (pressed || !box || !box->isVisible() || !box->isActiveWindow()) return;
                    pressed = true;
                    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                    focused = button ? button->text() : QStringLiteral("no button");
                    EXPECT_EQ(box->defaultButton(), button);
                    if (display) {
                        QProcess::execute(xdotool, {QStringLiteral("windowfocus"), QString::number(box->winId())});
                        QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(key)});
                    } else {
                        QTest::keyClick(QApplication::focusWidget(), key == std::string("Return") ? Qt::Key_Return : Qt::Key_Space);
                    }
                });
                press.start(20);
                // A box left open is closed after a while, so that the failure is told rather than waited on.
                QTimer::singleShot(20000, [] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
                });
                asks[i]();
                EXPECT_TRUE(pressed) << "the box never had the keys";
                EXPECT_EQ(focused.toStdString(), defaults[i]) << "the keys on the default button";
                EXPECT_EQ(answer.toStdString(), defaults[i]);
            }
        }
    }
}

std::string Held(const std::filesystem::path& path) {
    if (std::filesystem::is_symlink(path)) return "link to " + std::filesystem::read_symlink(path).string();
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder that a save and an open succeeded in is kept through the preferences and their rules: nothing is
// written to a malformed file, behind a folder on the way that others may change, or through a link at the
// name (nor to the file it leads to); a plain file of the user's keeps it.
TEST(FileDialogs, TheirFolderIsKeptOnlyUnderThePreferencesRules) {
    const auto file = SettingsAppPreferences::FilePath();
    const auto folder = file.parent_path();
    const auto config = folder.parent_path();
    test::TempDir dir;
    const auto saved = dir / "saved", opened = dir / "opened";
    std::filesystem::create_directory(saved);
    std::filesystem::create_directory(opened);
    const auto elsewhere = dir / "elsewhere.conf";
    const std::string kept = "[General]\nWindowState=kept\n";
    auto write = [](const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), 0600);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        bool keeps;
    };
    const std::vector<Case> cases = {
        {"a plain file of the user's", [&] { write(file, kept); }, true},
        {"a malformed file", [&] { write(file, "[General\nWindowState=kept\n"); }, false},
        {"a folder on the way that others may change",
         [&] {
             write(file, kept);
             ::chmod(config.c_str(), 0777);
         },
         false},
        {"a link at the name",
         [&] {
             write(elsewhere, kept);
             std::filesystem::create_symlink(elsewhere, file);
         },
         false},
    };
    auto& dialogs = Dialogs::Instance();
    dialogs.ClearAnswers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        c.make();
        const std::string before = Held(file);
        {
            SettingsAppPreferences preferences;
            dialogs.SetPreferences(&preferences);
            dialogs.RememberFolderOf(QString::fromStdString((saved / "backup.json").string()));
            EXPECT_EQ(dialogs.StartFolder() == QString::fromStdString(saved.string()), c.keeps);
            dialogs.RememberFolderOf(QString::fromStdString((opened / "people.csv").string()));
            EXPECT_EQ(dialogs.StartFolder() == QString::fromStdString(opened.string()), c.keeps);
            dialogs.SetPreferences(nullptr);
        }
        ::chmod(config.c_str(), 0755);
        if (!c.keeps) {
            EXPECT_EQ(Held(file), before);
        }
        if (std::filesystem::exists(elsewhere)) {
            EXPECT_EQ(Held(elsewhere), kept);
        }
        std::filesystem::remove(elsewhere);
    }
    std::filesystem::remove_all(folder);
    dialogs.ClearAnswers();
}

// A message box shows over the middle of its window, and a file dialog within the window it opens over: the
// test display has no window manager to place them, as a user's may have none.
TEST(DialogPlaces, AMessageShowsOverItsWindowsMiddleAndAFileDialogWithinTheWindow) {
    Dialogs::Instance().ClearAnswers();
    QWidget window;
    window.setGeometry(60, 40, 1100, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::function<void()> messages[] = {
        [&] { Dialogs::Instance().ShowMessage(&window, QStringLiteral("Not saved"), QStringLiteral("The disk is full.")); },
        [&] { Dialogs::Instance().ShowInformation(&window, QStringLiteral("Saved"), QStringLiteral("Saved.")); },
        [&] {
            Dialogs::Instance().Confirm(&window, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                        QStringLiteral("Delete"), widgets::kCancelText, ConfirmLook::Destructive);
        },
    };
    for (const auto& message : messages) {
        QRect box;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(shown);
            box = shown->geometry();
            shown->reject();
        });
        message();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_LE((box.center() - window.geometry().center()).manhattanLength(), 2)
            << "the box at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
    QRect chooser;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(shown);
        chooser = shown->geometry();
        shown->reject();
    });
    EXPECT_TRUE(Dialogs::Instance()
                    .SaveFileName(&window, QStringLiteral("Save the backup"), QStringLiteral("backup.json"),
                                  QStringLiteral("Backups (*.json)"))
                    .isEmpty());
    ASSERT_FALSE(chooser.isEmpty());
    EXPECT_TRUE(window.geometry().contains(chooser))
        << "the chooser " << chooser.width() << "x" << chooser.height() << " at " << chooser.x() << "," << chooser.y();
}

// Qt's own question over a file that exists ("Do you want to replace it?") shows its answers as the
// application's questions do: Yes in the action colour, No as the way back.
TEST(FileDialogs, TheReplaceQuestionShowsItsActionApartFromItsWayBack) {
    Dialogs::Instance().ClearAnswers();
    test::TempDir dir;
    const std::filesystem::path kept = dir / "kept.json";
    std::ofstream(kept) << "{}";
    QColor yes, no;
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(chooser);
        // Run by the question's own loop, once it shows.
        QTimer::singleShot(0, [&, chooser] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                const auto colour = [](QAbstractButton* b) { return b->grab().toImage().pixelColor(4, b->height() / 2); };
                yes = colour(box->button(QMessageBox::Yes));
                no = colour(box->button(QMessageBox::No));
                box->button(QMessageBox::No)->click();
            }
            chooser->reject();
        });
        static_cast<QDialog*>(chooser)->accept();  // Save, over the file that exists
    });
    EXPECT_TRUE(Dialogs::Instance()
                    .SaveFileName(nullptr, QStringLiteral("Save the backup"), QString::fromStdString(kept.string()),
                                  QStringLiteral("Backups (*.json)"))
                    .isEmpty());
    ASSERT_TRUE(asked) << "the question over the file that exists";
    EXPECT_EQ(yes, resources::Color("AccentGreen")) << yes.name().toStdString();
    EXPECT_NE(no, resources::Color("AccentGreen")) << "the way back looks apart";
}

// A name typed over the suggested name alone (a desktop's dialog selects it without its extension, so the
// extension stays after what is typed) is given its extension once; a name typed without it gets the one that
// stayed. Over a file that exists under the name so meant, the replace question is asked, its way back saving
// nothing.
TEST(FileDialogs, ANameTypedWithItsExtensionIsNotGivenItTwice) {
    Dialogs::Instance().ClearAnswers();
    test::TempDir dir;
    std::ofstream(dir / "kept.json") << "{}";
    const struct {
        const char* typed;
        bool replace;
        const char* saved;  // empty: nothing chosen
    } cases[] = {{"b55000.json", false, "b55000.json"},
                 {"b55000", false, "b55000.json"},
                 {"B.JSON", false, "B.JSON"},
                 {"kept.json", true, "kept.json"},
                 {"kept.json", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(chooser);
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name || name->text() != QStringLiteral("backup-2027.json")) {
                ADD_FAILURE() << "the suggested name: " << (name ? name->text().toStdString() : "no field");
                chooser->reject();
                return;
            }
            name->setCompleter(nullptr);  // its list of the folder's names, which would take the keys
            name->setFocus();
            name->setSelection(0, static_cast<int>(QStringLiteral("backup-2027").size()));
            // In one edit, as the desktop's dialog takes it: Qt's own would choose a file that a name typed
            // halfway names.
            name->insert(QString::fromLatin1(c.typed));
            // The question over the file that exists comes from its own loop, once the dialog is gone.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                asked = true;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == (c.replace ? QStringLiteral("Replace") : QStringLiteral("Cancel"))) b->click();
                if (box->isVisible()) {
                    ADD_FAILURE() << "another question: " << box->text().toStdString();
                    box->reject();
                }
            });
            static_cast<QDialog*>(chooser)->accept();
        });
        const QString chosen = Dialogs::Instance().SaveFileName(
            nullptr, QStringLiteral("Save the backup"), QString::fromStdString((dir / "backup-2027.json").string()),
            QStringLiteral("Backups (*.json)"));
        const std::string saved = c.saved;
        EXPECT_EQ(chosen.toStdString(), saved.empty() ? std::string() : (dir / saved).string());
        EXPECT_EQ(asked, std::string(c.typed) == "kept.json") << "asked only over the file that exists";
        EXPECT_EQ(Held(dir / "kept.json"), "{}");
    }
}

}  // namespace
}  // namespace tavrel::app::dialogs
