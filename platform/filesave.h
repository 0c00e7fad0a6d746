// Saving a file whole: write beside, then replace.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

// An output file that replaces its target only once it is complete, so a
// failed write leaves the old file as it was and no partial new one.  The
// data goes to a temporary file in the target's folder, created exclusively
// and written only through the descriptor that creation returned; commit()
// syncs it and renames it over the target.  A termination request while it
// is open removes the temporary.
//
// One rule for what a replacement could not keep; the target itself is then
// opened (created if need be, truncated) and written in place:
// - a symbolic link: the file it names is the target (replaced beside it),
//   so the link stays a link; a link to nothing is written through;
// - a file with more than one name: written in place, so that every name
//   sees the new contents;
// - anything but a regular file (a device, a pipe): written in place;
// - a file the user may not write: opened in place, so the save fails as it
//   would without a temporary, although the folder would allow a new file;
// - a folder that takes no new file: its files are written in place.
// A replacement gets the permissions (and, where allowed, the owner) of the
// file it replaces; a new file the mode given, less the process's mask.
class WholeFileSave {
 public:
  WholeFileSave() = default;
  ~WholeFileSave();  // an uncommitted temporary is removed
  WholeFileSave(const WholeFileSave &) = delete;
  WholeFileSave &operator=(const WholeFileSave &) = delete;

  // Opens the output for `target`.  Returns the descriptor to write, owned
  // by this record, or -1 with errno set.
  int open(const char *target, uint32_t newMode = 0666);
  int fd() const { return fd_; }
  // Whether a temporary file is written (false: the target in place).
  bool replacing() const { return !temp_.empty(); }
  // A stream on a second descriptor of the output, for a writer that wants
  // one; the caller closes it (and checks that close) before commit().
  // Returns nullptr with errno set.
  FILE *newStream();
  // Syncs and closes the output and puts a temporary in place of the
  // target.  Returns 0, or -1 with errno set (the temporary is then gone).
  int commit();
  // Closes the output and removes an uncommitted temporary (the destructor
  // does it too; this is for paths that end the process).
  void discard();

 private:
  std::string temp_;
  std::string target_;  // the file to replace, its links resolved
  int fd_ = -1;
};

}  // namespace plat
