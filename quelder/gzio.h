// Compressed input and output through zlib.
#pragma once
#include <zlib.h>

// Opens a file through zlib for reading ("-" is a duplicate of standard
// input, so closing the handle leaves descriptor 0 open).  None on failure.
gzFile openGzInput(const char *fileName);
// Opens a gzip output at level 9 on a duplicate of the descriptor (of
// standard output for -1), so closing the handle leaves it open.  None on
// failure.
gzFile openGzOutput(int output);

// zlib adaptors for libxml2's I/O: the context is a gzFile.  The close
// callback serves both directions and returns 0 or -1.
int gzReadCallback(void *context, char *buffer, int length);
int gzWriteCallback(void *context, const char *buffer, int length);
int gzCloseCallback(void *context);

// An input whose reads note a truncated gzip stream, for a caller that
// keeps what the parser made of the bytes before the cut.
struct GzInput {
  gzFile file;
  bool truncated;
};
// The adaptors for a GzInput context; the close callback closes the file.
int gzInputRead(void *context, char *buffer, int length);
int gzInputClose(void *context);
