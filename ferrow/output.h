// The output writers: canonical XML, copy and meta-XML, one file per input.
#pragma once
#include <expat.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ferrow.h"

struct NotationRecord {
  char *name;
  char *system_id;  // or none
  char *public_id;  // or none
  NotationRecord *next;
};

struct AttributePair {
  const XML_Char *name;
  const XML_Char *value;
};

// The output block: large, so that the kernel sees few big writes.
constexpr size_t kOutputBlock = 1 << 18;

// One per input; the parser's user data.
struct WriterContext {
  FILE *out = nullptr;               // the output stream, or none
  char *doctype_name = nullptr;      // -N
  NotationRecord *notations = nullptr;  // -N, newest first
  int read_size = kDefaultReadSize;  // block size of the entity loaders
  std::vector<AttributePair> sorted;  // scratch for sorting attributes
  std::unique_ptr<char[]> block;     // output not yet handed to the stream
  size_t used = 0;
  int write_error = 0;               // errno of the first failed write
  // Meta output: the uri field of the parser whose base it was made from,
  // escaped once.  An entity's parser clears it when it is done, so that a
  // later parser at the same address never reuses it.
  const void *uri_parser = nullptr;
  const XML_Char *uri_base = nullptr;
  std::string uri_field;

  WriterContext() = default;
  WriterContext(const WriterContext &) = delete;
  WriterContext &operator=(const WriterContext &) = delete;
  ~WriterContext();
};

// Builds the output path for an input word (none for standard input).
// Returns a heap string, or none when memory runs out.
char *output_path(const char *dir, const char *word);
// Installs the handlers of the output type (the parser's user data must be
// ctx); meta output then writes its first line.
void install_output_handlers(XML_Parser parser, const Settings *s, WriterContext *ctx);
// Writes the last line of meta output and hands everything to the stream.
void finish_output(WriterContext *ctx, OutputType type);
// The handlers of -t: no-ops for the busiest events, so that timing runs
// still pay for a call.
void install_ignore_handlers(XML_Parser parser);
// Frees the stored notations and doctype name.
void forget_notations(WriterContext *ctx);
