// zlib adaptors: libxml2 reads plain and gzip input, and writes gzip output,
// through these callbacks.
#include <cstring>

#include "fs.h"
#include "gzio.h"

gzFile openGzInput(const char *fileName) {
  if (strcmp(fileName, "-") != 0) return gzopen64(fileName, "rb");
  // a duplicate, so that closing the handle leaves standard input usable
  // for the next file or pass
  int fd = plat::duplicateFd(0);
  if (fd < 0) return nullptr;
  gzFile h = gzdopen(fd, "rb");
  if (h == nullptr) plat::closeFd(fd);
  return h;
}

gzFile openGzOutput(const char *fileName) {
  if (fileName != nullptr && strcmp(fileName, "-") != 0) return gzopen64(fileName, "wb9");
  int fd = plat::duplicateFd(1);
  if (fd < 0) return nullptr;
  gzFile h = gzdopen(fd, "wb9");
  if (h == nullptr) plat::closeFd(fd);
  return h;
}

int gzReadCallback(void *context, char *buffer, int length) {
  gzFile h = static_cast<gzFile>(context);
  int n = gzread(h, buffer, static_cast<unsigned>(length));
  // zlib hands out what a cut-off gzip stream held and leaves the loss in
  // its error state: a truncated file is a read error, not a short document
  int err = Z_OK;
  gzerror(h, &err);
  if (n >= 0 && err == Z_BUF_ERROR) return -1;
  return n;
}

int gzWriteCallback(void *context, const char *buffer, int length) {
  int n = gzwrite(static_cast<gzFile>(context), buffer, static_cast<unsigned>(length));
  // zlib reports a write error as zero bytes written
  if (n <= 0 && length > 0) return -1;
  return n;
}

int gzCloseCallback(void *context) {
  return gzclose(static_cast<gzFile>(context)) == Z_OK ? 0 : -1;
}
