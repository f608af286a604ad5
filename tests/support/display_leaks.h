#pragma once
// What a Qt test process on a real X display keeps until it ends and never frees: the D-Bus connection that the
// xcb platform opens. None of it is this code's. A binary's main file names it in its leak suppressions.
#define TAVREL_DISPLAY_LEAK_SUPPRESSIONS "leak:libdbus-1.so\n"
