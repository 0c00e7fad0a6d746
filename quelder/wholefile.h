// Output files written whole: through a temporary file beside the target,
// renamed over it only once complete, so a failed write (a full disk) leaves
// the old file as it was and no partial new one.
#pragma once
#include <string>

class WholeFile {
 public:
  // The target itself is written when a temporary cannot keep what the user
  // has: "-" (standard output), a link, a device, a file with several names,
  // or a directory that takes no new file.
  explicit WholeFile(const char *target);
  ~WholeFile();
  WholeFile(const WholeFile &) = delete;
  WholeFile &operator=(const WholeFile &) = delete;

  // The path to write to.
  const char *path() const { return temp_.empty() ? target_ : temp_.c_str(); }

  // Puts the complete file in place of the target.  Returns 0, or -1.
  int commit();

 private:
  const char *target_;
  std::string temp_;
};
