#pragma once
// What a Qt test process on a real X display keeps until it ends and never frees: the D-Bus connection that the
// xcb platform opens, the accessibility bridge's D-Bus objects on the accessibility bus, and what GLib and GTK
// allocate once the desktop's GTK theme is loaded. None of it is this code's. A binary's main file names it in
// its leak suppressions.
#define TAVREL_DISPLAY_LEAK_SUPPRESSIONS \
    "leak:libdbus-1.so\nleak:libQt6DBus\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
