#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace plat {

// A standard descriptor without a usable handle (a program started with it
// closed) gets the null device, opened the other way round for input and
// output so that reads and writes on it still fail.
void guardStandardStreams() {
  for (int fd = 0; fd <= 2; fd++) {
    intptr_t h = _get_osfhandle(fd);
    if (h != -1 && h != -2) continue;
    int got = _open("NUL", (fd == 1 ? _O_RDONLY : _O_WRONLY) | _O_BINARY | _O_NOINHERIT);
    if (got < 0) continue;
    if (got != fd) {
      _dup2(got, fd);
      _close(got);
    }
  }
}

// A console is a character device whose console mode can be read; the null
// device and pipes are character devices too, but have no console mode.
bool isConsole(FILE *stream) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_CHAR) return false;
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

int setBinaryMode(FILE *stream) { return _setmode(_fileno(stream), _O_BINARY) == -1 ? -1 : 0; }

void writeErrorUnbuffered(const char *text, size_t length) {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  while (length > 0) {
    DWORD n = 0;
    DWORD chunk = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
    if (!WriteFile(h, text, chunk, &n, nullptr) || n == 0) return;
    text += n;
    length -= n;
  }
}

}  // namespace plat
