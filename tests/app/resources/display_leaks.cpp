// The leak suppressions of this binary, whose main is GoogleTest's own.
#include "support/display_leaks.h"

extern "C" const char* __lsan_default_suppressions() { return TAVREL_DISPLAY_LEAK_SUPPRESSIONS; }
