#pragma once
// A close under another connection's write lock, run as the application runs, in a process of its own: the
// shell tests' main runs it in place of the tests when the variable names the folder of its database.
namespace tavrel::test {
inline constexpr const char* kCloseUnderALockFolder = "TAVREL_CLOSE_UNDER_LOCK_FOLDER";
// Set: the message is left to the keys of the display (the test presses them by xdotool), and its window's id
// is printed once it shows.
inline constexpr const char* kCloseUnderALockByKeys = "TAVREL_CLOSE_UNDER_LOCK_BY_KEYS";
}
namespace tavrel::app {
// The process's exit code: 0 once the message that the close left was read and the loop ended.
int RunCloseUnderALock(const char* folder);
}
