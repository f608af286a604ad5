#include "app/shell/start_up.h"

int main(int argc, char** argv) { return tavrel::app::RunApplication(argc, argv); }
