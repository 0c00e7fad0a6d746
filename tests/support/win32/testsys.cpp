/*
 * Backs the test services with Win32 calls and the C runtime, turning failures into the 0 or -1
 * with errno that the tests expect. Folder names are built from the running test and a counter
 * kept in static variables, so makeTempDir depends on the order of calls within a test. File times
 * are shifted between the 1601 epoch of Windows and the 1970 epoch of the interface. Where there
 * is no counterpart, as for FIFOs and fork, the constant is false and the function just fails.
 */
#include "testsys.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace testsys {

const bool kSystemCodePages = true;
const bool kLibxmlWideNames = true;

// No memory streams here: a temporary file that goes when it is closed.
Capture::Capture() { f_ = tmpfile(); }

Capture::~Capture() {
  if (f_) fclose(f_);
}

// Reads the file back from its start, then closes it, which also deletes it. A second call
// therefore returns an empty string.
std::string Capture::text() {
  std::string out;
  if (!f_) return out;
  fflush(f_);
  rewind(f_);
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f_)) > 0) out.append(block, n);
  fclose(f_);
  f_ = nullptr;
  return out;
}

// An empty value removes the variable from the environment.
void unsetEnvironment(const char *name) { _putenv_s(name, ""); }

// Forward slashes throughout, so that tests may join names with "/" and
// take them apart there.
std::string makeTempDir(const char *prefix) {
  char base[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof base, base);
  // GetTempPathA returns 0 on failure, and the size it would need when the buffer is too small, so
  // a large n means base holds no path.
  if (n == 0 || n > MAX_PATH) return std::string();
  std::string root(base, n);
  for (char &c : root)
    if (c == '\\') c = '/';
  if (root.back() != '/') root += '/';
  // the n-th folder of the running test (each test program runs its tests
  // one after the other, every build under its own Wine prefix)
  static std::string lastTest;
  static int count = 0;
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no TestInfo, and the folder is named after "none".
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("none");
  // Parameterized tests have slashes in their names, which would read as folder levels: "A/B.C/0"
  // becomes "A_B.C_0".
  for (char &c : name)
    if (c == '/') c = '_';
  // Numbering restarts with each new test name, so the child of a death test, which runs that test
  // alone, counts its folders as the parent did. With prefix "t-", the test S.T gets "t-S.T-0",
  // then "t-S.T-1".
  if (name != lastTest) count = 0;
  lastTest = name;
  std::string dir = root + prefix + name + "-" + std::to_string(count++);
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
    // the parent starts from nothing, whatever a failed run left
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (_mkdir(dir.c_str()) != 0) return std::string();
  } else if (_mkdir(dir.c_str()) != 0 && errno != EEXIST) {
    return std::string();
  }
  return dir;
}

bool removeTree(const std::string &dir) {
  std::error_code ec;
  // read-only entries first lose the attribute that keeps them
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir, ec)) {
    DWORD a = GetFileAttributesA(e.path().string().c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesA(e.path().string().c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  }
  // This call sets ec afresh, so the result tells only whether the removal worked, not whether the
  // walk above did. A folder that does not exist counts as removed.
  std::filesystem::remove_all(dir, ec);
  return !ec;
}

int hardLink(const char *existing, const char *name) {
  if (CreateHardLinkA(name, existing, nullptr)) return 0;
  errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
  return -1;
}

// Binary mode keeps the runtime from translating line ends, so bytes come out as they went in.
int makePipe(int fds[2]) { return _pipe(fds, 65536, _O_BINARY); }

// Only the owner's write bit counts: 0644 gives 0666 and 0500 gives 0444.
uint32_t keptMode(uint32_t mode) { return (mode & 0200) ? 0666 : 0444; }

const bool kHasSymlinks = false;
const bool kHasFifos = false;

int symbolicLink(const char *, const char *) {
  errno = ENOSYS;
  return -1;
}

int makeFifo(const char *, uint32_t) {
  errno = ENOSYS;
  return -1;
}

namespace {

constexpr int64_t kEpochTicks = 116444736000000000;  // 1601 to 1970 in 100 ns

int failWith(int e) {
  errno = e;
  return -1;
}

}  // namespace

int openRenamable(const char *path, uint32_t mode) {
  DWORD attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // FILE_SHARE_DELETE is the flag that lets the file be renamed while this handle is open.
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failWith(EACCES);
  // On success the descriptor owns the handle, and closing the descriptor closes both. On failure
  // the handle is still ours and must be closed here.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

int setModifiedTime(const char *path, int64_t sec, long nsec) {
  // Without FILE_FLAG_BACKUP_SEMANTICS the call could not open a directory.
  HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failWith(ENOENT);
  // Time is counted in units of 100 ns, so finer parts of nsec are dropped: sec 1 and nsec 250
  // give 10000002 ticks past the 1970 mark.
  uint64_t ticks = static_cast<uint64_t>(sec * 10000000 + nsec / 100 + kEpochTicks);
  FILETIME m{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  BOOL ok = SetFileTime(h, nullptr, nullptr, &m);
  CloseHandle(h);
  return ok ? 0 : failWith(EACCES);
}

int modifiedTime(const char *path, int64_t *sec, long *nsec) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return failWith(ENOENT);
  int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                       data.ftLastWriteTime.dwLowDateTime) - kEpochTicks;
  *sec = ticks / 10000000;
  *nsec = static_cast<long>(ticks % 10000000) * 100;
  return 0;
}

int modeOf(const char *path) {
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES) return -1;
  int m = (a & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Folders also report the execute bits, so a writable one gives 0777 and a read-only one 0555.
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? m | 0111 : m;
}

int resizeFile(const char *path, uint64_t size) {
  int fd = _open(path, _O_RDWR | _O_BINARY);
  if (fd < 0) return -1;
  // _chsize_s returns the error code itself. It is kept in e and put into errno after _close,
  // which could change errno.
  int e = _chsize_s(fd, static_cast<int64_t>(size));
  _close(fd);
  return e == 0 ? 0 : failWith(e);
}

bool isSymlink(const char *) { return false; }

const char *const kFullDevice = nullptr;

// Finds out by trying: it creates a read-only file, closes it and opens it again for writing.
// Called inside a test, it uses up one number of that test's folder sequence. When the probe
// cannot be set up, the answer is false.
bool writesEveryFile() {
  std::string dir = makeTempDir("probe-");
  if (dir.empty()) return false;
  std::string name = dir + "/ro";
  bool writes = false;
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    writes = h != INVALID_HANDLE_VALUE;
    if (writes) CloseHandle(h);
  }
  removeTree(dir);
  return writes;
}

bool readsEveryFolder() { return true; }

bool keepsAccessTimes() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports wine_get_version and that of Windows does not, so finding the name means
  // Wine.
  return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

// A descriptor is open when it still has a system handle behind it.
int openDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; fd++) n += _get_osfhandle(fd) != -1;
  return n;
}

const bool kFileHoles = false;

int64_t allocatedBytes(const char *path) {
  DWORD high = 0;
  DWORD low = GetCompressedFileSizeA(path, &high);
  // INVALID_FILE_SIZE can also be the true low half of a large size, so only the error code
  // settles it.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

const char *const kDigit = "\\d";

const bool kHasFork = false;

int exitStatusInChild(int (*)(void *), void *) { return -1; }

}  // namespace testsys
