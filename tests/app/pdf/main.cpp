/*
 * Runs the PDF tests through RunWebEngineTests and returns its exit code.
 */
#include "web_engine_main.h"

int main(int argc, char** argv) { return tavrel::test::RunWebEngineTests(argc, argv); }
