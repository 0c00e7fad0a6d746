// Read-only memory mapping of a whole file.
#pragma once
#include <cstddef>

namespace plat {

// Owns a read-only mapping; empty when mapping failed or the file is empty.
class Mapping {
 public:
  Mapping() = default;
  Mapping(const Mapping &) = delete;
  Mapping &operator=(const Mapping &) = delete;
  Mapping(Mapping &&o) noexcept;
  Mapping &operator=(Mapping &&o) noexcept;
  ~Mapping();
  const void *data() const { return data_; }
  size_t size() const { return size_; }
  // Maps the file at path.  Returns 0, or -1 with errno set.
  int map(const char *path);
  void reset();

 private:
  void *data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace plat
