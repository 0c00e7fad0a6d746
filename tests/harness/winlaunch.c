/* Starts a program with the argv[0] a test case asks for, as Windows allows
   (the application and the command line are given apart), with the standard
   handles inherited, and ends with its exit code.  Only the Windows tests
   use it, under Wine.
   usage: winlaunch PROGRAM ARGV0 [ARG...] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

/* Appends one argument, quoted as the C runtime's command-line parser
   expects: backslashes are literal except before a double quote. */
static void append_quoted(wchar_t *out, size_t *len, const wchar_t *arg) {
  int needs = arg[0] == 0 || wcspbrk(arg, L" \t\n\v\"") != NULL;
  if (!needs) {
    wcscpy(out + *len, arg);
    *len += wcslen(arg);
    return;
  }
  out[(*len)++] = L'"';
  for (const wchar_t *p = arg;; p++) {
    size_t slashes = 0;
    while (*p == L'\\') {
      p++;
      slashes++;
    }
    if (*p == 0) {
      for (size_t i = 0; i < 2 * slashes; i++) out[(*len)++] = L'\\';
      break;
    }
    if (*p == L'"') {
      for (size_t i = 0; i < 2 * slashes + 1; i++) out[(*len)++] = L'\\';
    } else {
      for (size_t i = 0; i < slashes; i++) out[(*len)++] = L'\\';
    }
    out[(*len)++] = *p;
  }
  out[(*len)++] = L'"';
}

int main(void) {
  int argc = 0;
  wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) {
    fputs("usage: winlaunch PROGRAM ARGV0 [ARG...]\n", stderr);
    return 125;
  }
  size_t cap = 16;
  for (int i = 2; i < argc; i++) cap += 2 * wcslen(argv[i]) + 3;
  wchar_t *line = calloc(cap, sizeof *line);
  if (!line) return 125;
  size_t len = 0;
  for (int i = 2; i < argc; i++) {
    if (i > 2) line[len++] = L' ';
    append_quoted(line, &len, argv[i]);
  }
  line[len] = 0;
  STARTUPINFOW si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(argv[1], line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
    fprintf(stderr, "winlaunch: cannot start %ls (error %lu)\n", argv[1], GetLastError());
    return 125;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 125;
  GetExitCodeProcess(pi.hProcess, &code);
  return (int)code;
}
