// Compressed input and output through zlib.
#pragma once
#include <zlib.h>

// Opens a file through zlib for reading ("-" is a duplicate of standard
// input, so closing the handle leaves descriptor 0 open).  None on failure.
gzFile openGzInput(const char *fileName);
// Opens a gzip output at level 9: the named file, or a duplicate of standard
// output for none or "-".  None on failure.
gzFile openGzOutput(const char *fileName);

// zlib adaptors for libxml2's I/O: the context is a gzFile.  The close
// callback serves both directions and returns 0 or -1.
int gzReadCallback(void *context, char *buffer, int length);
int gzWriteCallback(void *context, const char *buffer, int length);
int gzCloseCallback(void *context);
