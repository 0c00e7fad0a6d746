/*
 * Maps whole files read-only and keeps each mapping with a single owner. Moving empties the
 * source, so munmap runs once per mapping, and map drops the old mapping before it opens the new
 * file.
 */
#include "mmap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace plat {

Mapping::Mapping(Mapping &&o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}

Mapping &Mapping::operator=(Mapping &&o) noexcept {
  if (this != &o) {
    reset();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

Mapping::~Mapping() { reset(); }

void Mapping::reset() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

int Mapping::map(const char *path) {
  reset();
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat s;
  if (fstat(fd, &s) != 0) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  // mmap rejects a zero length, so an empty file succeeds with null data and size 0.
  if (s.st_size == 0) {
    close(fd);
    return 0;
  }
  void *p = mmap(nullptr, static_cast<size_t>(s.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  int e = errno;
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  if (p == MAP_FAILED) {
    errno = e;
    return -1;
  }
  data_ = p;
  size_ = static_cast<size_t>(s.st_size);
  return 0;
}

}  // namespace plat
