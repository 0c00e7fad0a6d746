// zlib adaptors: libxml2 reads gzip input and standard input, and writes
// gzip output, through these callbacks; plain files are read directly.
#include <cstring>
#include <new>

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

namespace {

// A plain file: the bytes read to tell it from gzip come first.
struct PlainInput {
  int fd;
  int headLength;
  char head[2];
};

int plainRead(void *context, char *buffer, int length) {
  auto *in = static_cast<PlainInput *>(context);
  if (length <= 0) return 0;
  if (in->headLength > 0) {
    int n = in->headLength < length ? in->headLength : length;
    memcpy(buffer, in->head, static_cast<size_t>(n));
    memmove(in->head, in->head + n, static_cast<size_t>(in->headLength - n));
    in->headLength -= n;
    return n;
  }
  int64_t n = plat::readFd(in->fd, buffer, static_cast<size_t>(length));
  return n < 0 ? -1 : static_cast<int>(n);
}

int plainClose(void *context) {
  auto *in = static_cast<PlainInput *>(context);
  int r = plat::closeFd(in->fd);
  delete in;
  return r == 0 ? 0 : -1;
}

}  // namespace

bool openDocumentInput(const char *fileName, DocumentInput *input, GzInput *gz) {
  if (strcmp(fileName, "-") != 0) {
    int fd = plat::openFile(fileName, plat::openRead, 0);
    if (fd < 0) return false;
    // a read that fails here fails again at the parser's first read
    char head[2];
    int64_t n = plat::readFd(fd, head, 2);
    if (n == 1 && plat::readFd(fd, head + 1, 1) == 1) n = 2;
    bool gzip = n == 2 && static_cast<unsigned char>(head[0]) == 0x1F && static_cast<unsigned char>(head[1]) == 0x8B;
    if (!gzip) {
      auto *in = new (std::nothrow) PlainInput{fd, n > 0 ? static_cast<int>(n) : 0, {head[0], head[1]}};
      if (in == nullptr) {
        plat::closeFd(fd);
        return false;
      }
      *input = DocumentInput{plainRead, plainClose, in};
      return true;
    }
    plat::closeFd(fd);
  }
  gzFile h = openGzInput(fileName);
  if (h == nullptr) return false;
  if (gz != nullptr) {
    *gz = GzInput{h, false};
    *input = DocumentInput{gzInputRead, gzInputClose, gz};
  } else {
    *input = DocumentInput{gzReadCallback, gzCloseCallback, h};
  }
  return true;
}
