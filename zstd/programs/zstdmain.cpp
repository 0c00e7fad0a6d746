// Entry point of the zstd tool (command line still being built).
#include <cstdio>

int main() {
  fprintf(stderr, "zstd: command line not available yet \n");
  return 1;
}
