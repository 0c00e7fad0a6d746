// The output writers: canonical XML, copy and meta-XML, one file per input.
#pragma once
#include <expat.h>

#include <cstddef>
#include <cstdio>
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

// One per input; the parser's user data.
struct WriterContext {
  FILE *out = nullptr;               // the output stream, or none
  char *doctype_name = nullptr;      // -N
  NotationRecord *notations = nullptr;  // -N, newest first
  int read_size = kDefaultReadSize;  // block size of the entity loaders
  std::vector<AttributePair> sorted;  // scratch for sorting attributes
  char pending[16384];               // output not yet handed to the stream
  size_t used = 0;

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
