// Output files written whole: through a temporary file beside the target,
// renamed over it only once complete, so a failed write (a full disk) leaves
// the old file as it was and no partial new one.
#pragma once
#include <string>

class WholeFile {
 public:
  // The target itself is written when a temporary cannot keep what the user
  // has: "-" (standard output), a link, a device, a file with several names,
  // a file the user may not write, or a directory that takes no new file;
  // and, with inPlace, whatever it is.
  explicit WholeFile(const char *target, bool inPlace = false);
  ~WholeFile();
  WholeFile(const WholeFile &) = delete;
  WholeFile &operator=(const WholeFile &) = delete;

  // The path to write to.
  const char *path() const { return temp_.empty() ? target_ : temp_.c_str(); }

  // Puts the complete file in place of the target.  Returns 0, or -1.
  int commit();

  // Whether libxml2's file saver writes the file of that name.  It reads
  // "%XX" as an escape and a "file:" name as a URI, so the file it writes
  // may be another, and a temporary beside the target would not be its own.
  static bool savedAsNamed(const char *target);

 private:
  const char *target_;
  std::string temp_;
};
