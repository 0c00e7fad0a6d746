// File-system services over the Win32 API.  Names are passed to the narrow
// ("A") calls: the programs run with UTF-8 as their active code page (see
// manifest.rc), so every name is UTF-8 on the way in and out.
#include "fs.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "win32/errors.h"

namespace plat {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// between 1601-01-01 and 1970-01-01, in 100 ns ticks
constexpr int64_t kEpochTicks = 116444736000000000LL;

FileTime fromFiletime(const FILETIME &ft) {
  int64_t t = (static_cast<int64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) - kEpochTicks;
  int64_t sec = t / 10000000, rest = t % 10000000;
  if (rest < 0) {
    rest += 10000000;
    sec--;
  }
  return {sec, rest * 100};
}

FILETIME toFiletime(const FileTime &t) {
  uint64_t ticks = static_cast<uint64_t>(t.sec * 10000000 + t.nsec / 100 + kEpochTicks);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

// The permission bits the C library reports: read for all, write unless
// read-only, and search for directories.
uint32_t modeOf(DWORD attributes) {
  uint32_t m = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) m |= 0111;
  return m;
}

// True when the directory entry of `path` is a name surrogate (a symbolic
// link or a junction): the reparse-point attribute and a tag with bit
// 0x20000000, as the directory search reports them.
bool isNameSurrogate(const char *path) {
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(path, &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && (fd.dwReserved0 & 0x20000000);
}

// The status of a disk file through the newer per-class queries, for handles
// that do not answer the older one (Wine's handles for streams inherited
// from the host system).
int statHandleEx(HANDLE h, FileStat *st) {
  FILE_STANDARD_INFO si;
  if (!GetFileInformationByHandleEx(h, FileStandardInfo, &si, sizeof si)) return win::fail();
  st->kind = si.Directory ? FileKind::directory : FileKind::regular;
  st->size = si.Directory ? 0 : static_cast<uint64_t>(si.EndOfFile.QuadPart);
  st->links = si.NumberOfLinks;
  st->mode = si.Directory ? 0777 : 0666;
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(h, FileIdInfo, &id, sizeof id)) {
    st->dev = id.VolumeSerialNumber;
    memcpy(&st->ino, id.FileId.Identifier, sizeof st->ino);
  }
  FILETIME created, accessed, written;
  if (GetFileTime(h, &created, &accessed, &written)) {
    st->atime = fromFiletime(accessed);
    st->mtime = fromFiletime(written);
  }
  return 0;
}

int statHandle(HANDLE h, FileStat *st) {
  *st = FileStat{};
  SetLastError(NO_ERROR);  // an unknown type is an error only when one is set
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR:
      st->kind = FileKind::character;
      st->mode = 0666;
      return 0;
    case FILE_TYPE_PIPE:
      st->kind = FileKind::fifo;
      st->mode = 0666;
      return 0;
    case FILE_TYPE_DISK:
      break;
    default:
      if (GetLastError() != NO_ERROR) return win::fail();
      st->kind = FileKind::other;
      return 0;
  }
  BY_HANDLE_FILE_INFORMATION fi;
  if (!GetFileInformationByHandle(h, &fi)) return statHandleEx(h, st);
  st->kind = (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::directory : FileKind::regular;
  st->size = static_cast<uint64_t>(fi.nFileSizeHigh) << 32 | fi.nFileSizeLow;
  if (st->kind == FileKind::directory) st->size = 0;
  st->mode = modeOf(fi.dwFileAttributes);
  st->dev = fi.dwVolumeSerialNumber;
  st->ino = static_cast<uint64_t>(fi.nFileIndexHigh) << 32 | fi.nFileIndexLow;
  st->links = fi.nNumberOfLinks;
  st->atime = fromFiletime(fi.ftLastAccessTime);
  st->mtime = fromFiletime(fi.ftLastWriteTime);
  return 0;
}

int statByName(const char *path, FileStat *st, DWORD extra) {
  *st = FileStat{};
  HANDLE h = CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | extra, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::fail();
  int r = statHandle(h, st);
  CloseHandle(h);
  return r;
}

// The access rights of an open handle, through ntdll's file information
// (class 8, FileAccessInformation), looked up at run time.  0 when unknown.
ACCESS_MASK accessOf(HANDLE h) {
  using QueryFn = LONG(NTAPI *)(HANDLE, IO_STATUS_BLOCK *, void *, ULONG, int);
  static QueryFn query = [] {
    HMODULE nt = GetModuleHandleA("ntdll");
    return nt ? reinterpret_cast<QueryFn>(reinterpret_cast<void *>(GetProcAddress(nt, "NtQueryInformationFile")))
              : nullptr;
  }();
  if (!query) return 0;
  IO_STATUS_BLOCK io;
  ACCESS_MASK mask = 0;
  return query(h, &io, &mask, sizeof mask, 8) >= 0 ? mask : 0;
}

// Chunks of one read or write call: the C library counts in int.
unsigned clampIo(size_t n) { return n > (1u << 30) ? (1u << 30) : static_cast<unsigned>(n); }

}  // namespace

int statPath(const char *path, FileStat *st) { return statByName(path, st, 0); }

int statLink(const char *path, FileStat *st) {
  int r = statByName(path, st, FILE_FLAG_OPEN_REPARSE_POINT);
  if (r == 0 && isNameSurrogate(path)) st->kind = FileKind::link;
  return r;
}

int statFd(int fd, FileStat *st) {
  *st = FileStat{};
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  return statHandle(h, st);
}

int statStream(FILE *f, FileStat *st) { return statFd(_fileno(f), st); }

// Devices and pipes have no file index: they are never the same file.  A
// disk file whose volume is unknown (serial 0: Wine gives no volume to
// streams inherited from the host system) is compared by its index alone;
// at worst two files are taken for one, and the write is refused.
bool sameFile(const FileStat &a, const FileStat &b) {
  if (a.kind == FileKind::none || b.kind == FileKind::none) return false;
  if (a.ino == 0 || b.ino == 0) return false;
  if (a.dev == 0 || b.dev == 0) return a.ino == b.ino;
  return a.dev == b.dev && a.ino == b.ino;
}

// Windows keeps one permission: the read-only attribute, set when the
// owner may not write.
int setMode(const char *path, uint32_t mode) {
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES) return win::fail();
  DWORD want = (mode & 0200) ? (a & ~FILE_ATTRIBUTE_READONLY) : (a | FILE_ATTRIBUTE_READONLY);
  if (want == a) return 0;
  return SetFileAttributesA(path, want) ? 0 : win::fail();
}

int setTimes(const char *path, const FileTime &atime, const FileTime &mtime) {
  HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::fail();
  FILETIME a = toFiletime(atime), m = toFiletime(mtime);
  int r = SetFileTime(h, nullptr, &a, &m) ? 0 : win::fail();
  CloseHandle(h);
  return r;
}

// The read-only attribute is set by name: the attribute calls on a handle
// gain nothing here, the name being the one just written.
int setModeOpen(int, const char *path, uint32_t mode) { return setMode(path, mode); }

// Through the open handle (opened for writing, so it may set attributes);
// by the name only if the handle refuses.
int setTimesOpen(int fd, const char *path, const FileTime &atime, const FileTime &mtime) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h != INVALID_HANDLE_VALUE) {
    FILETIME a = toFiletime(atime), m = toFiletime(mtime);
    if (SetFileTime(h, nullptr, &a, &m)) return 0;
  }
  return setTimes(path, atime, mtime);
}

// Files have no owner and group to copy here.
int copyOwner(const char *, const FileStat &) { return 0; }

// Opens through CreateFile so that the file may be removed while open (as
// on POSIX: it goes once closed), then hands the handle to the C library.
int openFile(const char *path, unsigned flags, uint32_t mode) {
  DWORD access = 0;
  int crt = _O_BINARY | _O_NOINHERIT;
  if (flags & openRead) access |= GENERIC_READ;
  if (flags & openAppend) {
    // appending only: every write goes to the end, whatever the position
    access |= FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
    crt |= _O_APPEND;
  } else if (flags & openWrite) {
    access |= GENERIC_WRITE;
  }
  if ((flags & openRead) && (flags & (openWrite | openAppend))) crt |= _O_RDWR;
  else if (flags & (openWrite | openAppend)) crt |= _O_WRONLY;
  else crt |= _O_RDONLY;
  DWORD disposition = OPEN_EXISTING;
  if (flags & openCreate) {
    if (flags & openExclusive) disposition = CREATE_NEW;
    else if (flags & openTruncate) disposition = CREATE_ALWAYS;
    else disposition = OPEN_ALWAYS;
  } else if (flags & openTruncate) {
    disposition = TRUNCATE_EXISTING;
  }
  DWORD attributes = (flags & openCreate) && !(mode & 0200) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = CreateFileA(path, access, kShareAll, nullptr, disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // as POSIX says it: a directory cannot be opened as a file
    DWORD a = GetFileAttributesA(path);
    errno = (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) ? EISDIR : win::errnoOf(e);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), crt);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  return fd;
}

FILE *streamFromFd(int fd, const char *mode) { return _fdopen(fd, mode); }

int removeFile(const char *path) {
  if (DeleteFileA(path)) return 0;
  DWORD e = GetLastError();
  DWORD a = GetFileAttributesA(path);
  errno = (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) ? EISDIR : win::errnoOf(e);
  return -1;
}

int replaceFile(const char *from, const char *to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : win::fail();
}

int resolvePath(const char *path, std::string *resolved) {
  HANDLE h = CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::fail();
  char buf[MAX_PATH * 4];
  DWORD n = GetFinalPathNameByHandleA(h, buf, sizeof buf, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  int r = (n == 0 || n >= sizeof buf) ? win::fail() : 0;
  CloseHandle(h);
  if (r != 0) return r;
  const char *p = buf;
  if (strncmp(p, "\\\\?\\UNC\\", 8) == 0) {
    *resolved = std::string("\\\\") + (p + 8);
    return 0;
  }
  if (strncmp(p, "\\\\?\\", 4) == 0) p += 4;
  *resolved = p;
  return 0;
}

int makeDirectory(const char *path, uint32_t) { return CreateDirectoryA(path, nullptr) ? 0 : win::fail(); }

// Lists by a search for the directory name, a backslash and an asterisk.
int listDirectory(const char *path, std::vector<std::string> *names, std::vector<FileKind> *kinds) {
  names->clear();
  if (kinds) kinds->clear();
  std::string pattern = path;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    return win::fail();
  }
  do {
    if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
    names->emplace_back(fd.cFileName);
    if (!kinds) continue;
    // a reparse point may be a link or something else: the listing does not say
    DWORD a = fd.dwFileAttributes;
    if (a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) kinds->push_back(FileKind::none);
    else if (a & FILE_ATTRIBUTE_DIRECTORY) kinds->push_back(FileKind::directory);
    else kinds->push_back(FileKind::regular);
  } while (FindNextFileA(h, &fd));
  DWORD e = GetLastError();
  FindClose(h);
  if (e != ERROR_NO_MORE_FILES) {
    errno = win::errnoOf(e);
    return -1;
  }
  return 0;
}

int seek64(FILE *f, int64_t offset, int whence) { return _fseeki64(f, offset, whence); }

int64_t tell64(FILE *f) { return _ftelli64(f); }

int64_t sizeOfFd(int fd) { return _filelengthi64(fd); }

int duplicateFd(int fd) { return _dup(fd); }

int closeFd(int fd) { return _close(fd); }

int64_t writeFd(int fd, const void *data, size_t size) { return _write(fd, data, clampIo(size)); }

int64_t readFd(int fd, void *buf, size_t n) { return _read(fd, buf, clampIo(n)); }

int truncateFd(int fd, uint64_t size) {
  if (size > static_cast<uint64_t>(INT64_MAX)) {
    errno = EINVAL;
    return -1;
  }
  errno_t e = _chsize_s(fd, static_cast<int64_t>(size));
  if (e == 0) return 0;
  errno = e;
  return -1;
}

bool canSeek(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

// NUL is a character device that is not a console (a console answers
// GetConsoleMode).
bool isNullDevice(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && !GetConsoleMode(h, &mode);
}

// Windows has no append flag: a handle appends when it may add data but not
// write over it.
bool isAppendMode(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return false;
  ACCESS_MASK a = accessOf(h);
  return (a & FILE_APPEND_DATA) && !(a & FILE_WRITE_DATA);
}

// Clears only the read-only attribute, and puts it back when the removal
// fails, so that a file that stays keeps its attributes.
int removeFileEvenReadOnly(const char *path) {
  DWORD a = GetFileAttributesA(path);
  bool cleared = false;
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY))
    cleared = SetFileAttributesA(path, a & ~FILE_ATTRIBUTE_READONLY) != 0;
  if (removeFile(path) == 0) return 0;
  int e = errno;
  if (cleared) SetFileAttributesA(path, a);
  errno = e;
  return -1;
}

}  // namespace plat
