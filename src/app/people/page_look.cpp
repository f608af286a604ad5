/*
 * Gives a page its colours and fonts as one style sheet on the page widget, light or dark by the
 * application palette. ApplyPageLook sets it outright, while FollowTheme, handed an event, builds
 * it again after a palette change. The rules select by object name, so renaming a widget in a page
 * drops its look. No state is kept here: the sheet already on the page tells whether anything
 * changed.
 */
#include "app/people/page_look.h"

#include <QGuiApplication>
#include <QPalette>
#include <QEvent>
#include <QWidget>

namespace tavrel::app::people {

// Lightness runs from 0 to 255: a window colour of #333333 gives 51 and counts as dark, while
// exactly 128 counts as light.
bool IsDarkTheme() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

void FollowTheme(QWidget* page, QEvent* event) {
    if (event->type() != QEvent::ApplicationPaletteChange && event->type() != QEvent::PaletteChange) return;
    const QString sheet = PageStyleSheet(IsDarkTheme());
    // Setting a sheet can itself bring the page a PaletteChange; comparing first stops that from
    // repeating without end.
    if (sheet != page->styleSheet()) page->setStyleSheet(sheet);
}

QString PageStyleSheet(bool dark) {
    struct Pair {
        const char* light;
        const char* dark;
    };
    auto pick = [dark](Pair p) { return QString::fromLatin1(dark ? p.dark : p.light); };
    const QString header = pick({"#F1F3F5", "#23262B"});
    const QString panel = pick({"#F7F8FA", "#1C1F24"});
    const QString surface = pick({"#ECEFF3", "#2E3238"});
    const QString outline = pick({"#C9CED6", "#4A4F57"});
    const QString chevron = pick({"#6B7280", "#A0A6AF"});
    const QString divider = pick({"#DDDDDD", "#333333"});
    const QString primary = pick({"#222222", "#EEEEEE"});
    const QString secondary = pick({"#555555", "#BBBBBB"});
    const QString muted = pick({"#6B6B6B", "#999999"});
    // In the dark theme the search box shares the surface colour of the group box; in the light
    // one it is white.
    const QString searchBox = dark ? surface : QStringLiteral("#FFFFFF");
    // The first arg call fills nine markers in one pass and leaves %10 for the second. Values go
    // to markers by ascending number, so each number from 1 to 10 must stay in use: without the
    // single %5, the chevron colour would land in %6, the divider, and later colours would shift
    // too.
    return QStringLiteral(
               "#headerBand{background:%1;}"
               "#headingBand,#groupPane{background:%2;}"
               "#headingBand QLabel{color:%8;font-weight:bold;font-size:13px;}"
               "#divider{background:%6;}"
               "#searchBox{background:%10;border:1px solid %4;border-radius:6px;}"
               "#searchBox QLineEdit{background:transparent;border:none;font-size:13px;color:%7;}"
               "#importButton{background:%3;color:%7;padding:0 14px;font-size:13px;min-height:30px;}"
               "#addButton,#saveButton{background:#297552;color:white;padding:0 14px;font-size:13px;min-height:30px;}"
               "#groupBox{background:%3;border:1px solid %4;border-radius:6px;}"
               "#chevron{color:%5;font-size:14px;font-weight:bold;}"
               "#groupBox QPushButton{text-align:left;border:none;background:transparent;color:%7;padding:0 2px;}"
               "#groupBox QPushButton::menu-indicator{image:none;width:0px;}"
               "#rowName,#groupName,#memberName{color:%7;font-size:14px;}"
               "#rowAddress{color:%8;font-size:13px;}"
               "#memberRoles{color:%8;font-size:12px;}"
               "#memberCount{color:%9;font-size:12px;}"
               "#StatusLabel{color:%9;font-size:11px;}"
               "#emptyText,#emptyState,#membersNote{color:%9;font-style:italic;font-size:13px;}"
               "#heading,#memberCountLabel{color:%7;font-weight:bold;}"
               "#memberCountLabel{font-size:15px;margin:22px 0px 8px 0px;padding:0px;}"
               "#membersNote{margin:0px 0px 8px 0px;padding:0px;font-size:12px;}"
               "#memberList,#groupList{background:transparent;border:none;}"
               "#caption{color:%8;font-size:13px;}"
               "#removeButton,#deleteButton{background:#C0392B;color:white;border:none;padding:0;}"
               "#removeButton{border-radius:15px;font-size:18px;}"
               "#deleteButton,#roundAddButton{border-radius:16px;font-size:20px;}"
               "#roundAddButton{background:#297552;color:white;border:none;padding:0;}")
        .arg(header, panel, surface, outline, chevron, divider, primary, secondary, muted)
        .arg(searchBox);
}

// Replaces whatever sheet the page had, without the comparison that FollowTheme makes.
void ApplyPageLook(QWidget* page) { page->setStyleSheet(PageStyleSheet(IsDarkTheme())); }

}  // namespace tavrel::app::people
