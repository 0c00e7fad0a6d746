// Windows code pages: information about a code page and conversion of one-
// and two-byte sequences to UTF-16.  On Windows this is the system's own
// code-page service; elsewhere a stand-in over the C library's converters.
#pragma once

namespace plat {

// What a code page is like.
struct CodePageInfo {
  int maxCharSize = 0;  // longest byte sequence of one character
  // Lead-byte ranges of a double-byte code page: up to 6 pairs of first and
  // last byte; a pair of two zero bytes ends the list.
  unsigned char leadBytes[12] = {};
};

// An open code page.  Single-threaded use only.
class CodePage {
 public:
  CodePage() = default;
  CodePage(const CodePage &) = delete;
  CodePage &operator=(const CodePage &) = delete;
  ~CodePage();

  // Opens code page `number`.  Returns 0, or -1 when the platform does not
  // know it.
  int open(unsigned number);
  unsigned number() const { return number_; }

  // Describes the open code page.  Returns 0, or -1 on failure.
  int info(CodePageInfo *out) const;

  // Converts `length` bytes (1 or 2) to UTF-16, precomposed and failing on
  // invalid characters.  Returns the number of code units stored (at most
  // `capacity`), or 0 when the bytes are no valid character sequence.
  int toUtf16(const char *bytes, int length, char16_t *out, int capacity) const;

 private:
  unsigned number_ = 0;
  void *handle_ = nullptr;
};

}  // namespace plat
