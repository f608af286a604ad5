// The screen reader's questions over every page make Qt's accessibility objects, some of which Qt GUI keeps for
// the process.
#define TAVREL_MORE_LEAK_SUPPRESSIONS "leak:libQt6Gui\n"
#include "support/widget_test_main.h"

int main(int argc, char** argv) { return tavrel::test::RunWidgetTests(argc, argv); }
