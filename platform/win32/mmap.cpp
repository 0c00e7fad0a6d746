/*
 * Maps a whole file read-only into memory; the object owns the view, and reset(), reached from the
 * destructor, move assignment and map(), releases it.
 */
#include "mmap.h"

#include <windows.h>

#include <cerrno>
#include <utility>

#include "win32/errors.h"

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
  if (data_) UnmapViewOfFile(data_);
  data_ = nullptr;
  size_ = 0;
}

int Mapping::map(const char *path) {
  reset();
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return win::fail();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f, &size)) {
    int r = win::fail();
    CloseHandle(f);
    return r;
  }
  // CreateFileMapping refuses an empty file, so size 0 succeeds with data_ null and no view.
  if (size.QuadPart == 0) {
    CloseHandle(f);
    return 0;
  }
  HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!m) {
    int r = win::fail();
    CloseHandle(f);
    return r;
  }
  void *p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
  int r = p ? 0 : win::fail();
  // The view keeps the mapping alive by itself, so both handles can go now; win::fail() ran first
  // because CloseHandle may change the last error.
  CloseHandle(m);
  CloseHandle(f);
  if (r != 0) return r;
  data_ = p;
  size_ = static_cast<size_t>(size.QuadPart);
  return 0;
}

}  // namespace plat
