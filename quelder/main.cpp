/*
 * Runs the platform's stream guard before lintMain, whose result becomes the exit status.
 */
#include "console.h"
#include "driver.h"

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  return lintMain(argc, argv);
}
