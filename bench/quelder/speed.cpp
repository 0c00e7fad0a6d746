// The yardstick of tree mode, one run per process as the tool runs: the
// library's parse of a file through read(2) callbacks (the tool's own
// xmlCtxtReadIO shape) with quelder's default options, and the free of the
// tree; optionally the save of it, or the parse of gzip input through zlib.
//   quelder-speed parse FILE          parse and free
//   quelder-speed save FILE OUT       parse, save to OUT, free
//   quelder-speed gunzip FILE.gz      parse gzip input through zlib, free
//   quelder-speed many DIR COUNT      parse and free DIR/f0.xml ... one by one
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <zlib.h>

namespace {

constexpr int kOptions = XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;

int readFd(void *context, char *buffer, int length) {
  return static_cast<int>(read(static_cast<int>(reinterpret_cast<intptr_t>(context)), buffer,
                               static_cast<size_t>(length)));
}
int closeFd(void *context) { return close(static_cast<int>(reinterpret_cast<intptr_t>(context))); }

int readGz(void *context, char *buffer, int length) {
  return gzread(static_cast<gzFile>(context), buffer, static_cast<unsigned>(length));
}
int closeGz(void *context) { return gzclose(static_cast<gzFile>(context)) == Z_OK ? 0 : -1; }

[[noreturn]] void fail(const char *what) {
  fprintf(stderr, "quelder-speed: %s failed\n", what);
  exit(2);
}

xmlDoc *parse(xmlParserCtxt *ctxt, const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) fail(path);
  xmlDoc *doc = xmlCtxtReadIO(ctxt, readFd, closeFd, reinterpret_cast<void *>(static_cast<intptr_t>(fd)), path,
                              nullptr, kOptions);
  if (!doc) fail(path);
  return doc;
}

}  // namespace

int main(int argc, char **argv) {
  xmlParserCtxt *ctxt = xmlNewParserCtxt();
  if (!ctxt) fail("xmlNewParserCtxt");
  if (argc == 3 && strcmp(argv[1], "parse") == 0) {
    xmlFreeDoc(parse(ctxt, argv[2]));
  } else if (argc == 4 && strcmp(argv[1], "save") == 0) {
    xmlDoc *doc = parse(ctxt, argv[2]);
    xmlSaveCtxt *save = xmlSaveToFilename(argv[3], nullptr, 0);
    if (!save || xmlSaveDoc(save, doc) < 0 || xmlSaveClose(save) < 0) fail("save");
    xmlFreeDoc(doc);
  } else if (argc == 3 && strcmp(argv[1], "gunzip") == 0) {
    gzFile h = gzopen64(argv[2], "rb");
    if (!h) fail(argv[2]);
    xmlDoc *doc = xmlCtxtReadIO(ctxt, readGz, closeGz, h, argv[2], nullptr, kOptions);
    if (!doc) fail(argv[2]);
    xmlFreeDoc(doc);
  } else if (argc == 4 && strcmp(argv[1], "many") == 0) {
    int count = atoi(argv[3]);
    for (int i = 0; i < count; i++) {
      std::string name = std::string(argv[2]) + "/f" + std::to_string(i) + ".xml";
      xmlFreeDoc(parse(ctxt, name.c_str()));
    }
  } else {
    fprintf(stderr, "usage: quelder-speed parse FILE | save FILE OUT | gunzip FILE.gz | many DIR COUNT\n");
    return 2;
  }
  xmlFreeParserCtxt(ctxt);
  return 0;
}
