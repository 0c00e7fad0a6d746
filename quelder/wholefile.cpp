/*
 * The constructor decides between writing the target itself and writing a temporary it creates
 * beside it, and an empty temp_ stands for the first choice. The caller writes to path() and then
 * calls commit(), which renames the temporary over the target and clears temp_. The destructor
 * removes a temporary still recorded there, so without a successful commit the old target stays.
 */
#include "wholefile.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "fs.h"

bool WholeFile::savedAsNamed(const char *target) {
  if (strchr(target, '%') != nullptr) return false;
  const char *scheme = "file:";
  for (int i = 0; scheme[i] != '\0'; i++)
    if (tolower(static_cast<unsigned char>(target[i])) != scheme[i]) return true;
  return false;
}

WholeFile::WholeFile(const char *target, bool inPlace) : target_(target) {
  if (inPlace) return;
  plat::FileStat st;
  bool existed = plat::statLink(target, &st) == 0;
  if (strcmp(target, "-") == 0 || (existed && (st.kind != plat::FileKind::regular || st.links > 1)))
    return;
  if (existed) {
    // a file the user may not write is not replaced either: it is written in
    // place, where the save fails as it would without a temporary
    int fd = plat::openFile(target, plat::openWrite, 0);
    if (fd < 0) return;
    plat::closeFd(fd);
  }
  for (int n = 0; n < 100 && temp_.empty(); n++) {
    std::string name = std::string(target) + "." + std::to_string(n) + ".tmp";
    // Exclusive creation keeps an existing "out.0.tmp" untouched: EEXIST moves on to "out.1.tmp",
    // and other errors fall back to the target.
    int fd = plat::openFile(name.c_str(), plat::openWrite | plat::openCreate | plat::openExclusive,
                            existed ? st.mode : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    plat::closeFd(fd);
    temp_ = name;
    if (existed) {
      plat::setMode(name.c_str(), st.mode);
      plat::copyOwner(name.c_str(), st);
    }
  }
}

WholeFile::~WholeFile() {
  if (!temp_.empty()) plat::removeFile(temp_.c_str());
}

int WholeFile::commit() {
  if (temp_.empty()) return 0;
  if (plat::replaceFile(temp_.c_str(), target_) != 0) return -1;
  temp_.clear();
  return 0;
}
