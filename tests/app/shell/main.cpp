#include "app/keyring_test_main.h"

int main(int argc, char** argv) { return RunKeyringTests(argc, argv); }
