#include "driver.h"

int main(int argc, char **argv) { return lintMain(argc, argv); }
