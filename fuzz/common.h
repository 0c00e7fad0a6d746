// Pieces shared by the fuzz targets: inputs handed to code that reads a file
// or standard input, the words of a command line, and quiet standard streams.
// The targets are test code for Linux only (memfd, /proc/self/fd).
#pragma once
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// A file in memory with a path; rewritten with each input.
class MemFile {
 public:
  explicit MemFile(const char *label) : fd_(memfd_create(label, 0)) {
    if (fd_ < 0) abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemFile(const MemFile &) = delete;
  MemFile &operator=(const MemFile &) = delete;
  ~MemFile() { close(fd_); }

  void set(const uint8_t *data, size_t size) {
    if (ftruncate(fd_, 0) != 0) abort();
    size_t done = 0;
    while (done < size) {
      ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) abort();
      done += static_cast<size_t>(n);
    }
    if (lseek(fd_, 0, SEEK_SET) != 0) abort();
  }
  const char *path() const { return path_.c_str(); }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string path_;
};

// Standard input read from a memory file holding the current input.
class StdinFeed {
 public:
  StdinFeed() : file_("stdin") {
    if (dup2(file_.fd(), 0) < 0) abort();
  }
  void set(const uint8_t *data, size_t size) {
    // Drops what the stream buffered of the previous input first: a seek
    // alone may land inside that buffer and reuse its stale bytes.
    fflush(stdin);
    file_.set(data, size);
    fseek(stdin, 0, SEEK_SET);
    clearerr(stdin);
  }

 private:
  MemFile file_;
};

// Standard output goes to the null device: the tools' texts are not checked
// here, only that producing them is sound.
inline void quietStdout() {
  int fd = open("/dev/null", O_WRONLY);
  if (fd < 0 || dup2(fd, 1) < 0) abort();
  close(fd);
}

// The null device as a stream for code that takes one.
inline FILE *nullStream() {
  static FILE *f = fopen("/dev/null", "w");
  if (!f) abort();
  return f;
}

// The input cut at its zero bytes into words, with argv[0] first and the
// null entry after the last, as main receives them.
class Words {
 public:
  Words(const uint8_t *data, size_t size, const char *argv0) {
    store_.push_back(argv0);
    std::string word;
    for (size_t i = 0; i < size; i++) {
      if (data[i] == 0) {
        store_.push_back(word);
        word.clear();
      } else {
        word.push_back(static_cast<char>(data[i]));
      }
    }
    if (!word.empty()) store_.push_back(word);
    for (std::string &w : store_) ptrs_.push_back(w.data());
    ptrs_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(ptrs_.size()) - 1; }
  char **argv() { return ptrs_.data(); }

 private:
  std::vector<std::string> store_;
  std::vector<char *> ptrs_;
};

// The input as a C string (cut at its first zero byte).
inline std::string text(const uint8_t *data, size_t size) {
  std::string s(reinterpret_cast<const char *>(data), size);
  return s.substr(0, s.find('\0'));
}

// True when the input holds the text anywhere.
inline bool holds(const uint8_t *data, size_t size, const char *needle) {
  return std::string(reinterpret_cast<const char *>(data), size).find(needle) != std::string::npos;
}

}  // namespace fuzz
