// A scratch folder and whole-file helpers shared by the save's unit tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fs.h"
#include "testsys.h"

namespace savetest {

// Gives each test a temporary folder that is removed with its contents when the Scratch goes out
// of scope, and writes, reads and lists whole files in it.
struct Scratch {
  std::string dir;
  Scratch() { dir = testsys::makeTempDir("platsave-"); }
  ~Scratch() { testsys::removeTree(dir); }
  std::string path(const char *name) const { return dir + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    plat::listDirectory(dir.c_str(), &n);
    return n;
  }
};

inline void put(const std::string &p, const std::string &text) {
  FILE *f = fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

inline std::string get(const std::string &p) {
  FILE *f = fopen(p.c_str(), "rb");
  // A marker instead of an empty string, so a comparison can tell a lost file from an empty one.
  if (!f) return "(missing)";
  std::string text;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

}  // namespace savetest
