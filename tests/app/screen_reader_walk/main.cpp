#include "support/widget_test_main.h"

int main(int argc, char** argv) { return tavrel::test::RunWidgetTests(argc, argv); }
