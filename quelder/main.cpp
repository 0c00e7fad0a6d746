#include "console.h"
#include "lint.h"

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  return lintMain(argc, argv);
}
