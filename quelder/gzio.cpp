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

gzFile openGzOutput(int output) {
  int fd = plat::duplicateFd(output < 0 ? 1 : output);
  if (fd < 0) return nullptr;
  gzFile h = gzdopen(fd, "wb9");
  if (h == nullptr) plat::closeFd(fd);
  return h;
}

namespace {

// One read; *truncated is set at the end of a cut-off stream.
int readGz(gzFile h, char *buffer, int length, bool *truncated) {
  int n = gzread(h, buffer, static_cast<unsigned>(length));
  // zlib hands out what a cut-off gzip stream held and leaves the loss in
  // its error state, which stays set: the bytes go to the parser, and the
  // end of them is the read error a truncated file is, not a short document
  if (n != 0) return n;
  int err = Z_OK;
  gzerror(h, &err);
  if (err != Z_BUF_ERROR) return 0;
  *truncated = true;
  return -1;
}

}  // namespace

int gzReadCallback(void *context, char *buffer, int length) {
  bool truncated = false;
  return readGz(static_cast<gzFile>(context), buffer, length, &truncated);
}

int gzInputRead(void *context, char *buffer, int length) {
  auto *in = static_cast<GzInput *>(context);
  return readGz(in->file, buffer, length, &in->truncated);
}

int gzInputClose(void *context) { return gzCloseCallback(static_cast<GzInput *>(context)->file); }

int gzWriteCallback(void *context, const char *buffer, int length) {
  int n = gzwrite(static_cast<gzFile>(context), buffer, static_cast<unsigned>(length));
  // zlib reports a write error as zero bytes written
  if (n <= 0 && length > 0) return -1;
  return n;
}

int gzCloseCallback(void *context) {
  return gzclose(static_cast<gzFile>(context)) == Z_OK ? 0 : -1;
}
