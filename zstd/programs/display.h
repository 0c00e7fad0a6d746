// Diagnostics of the tool, filtered by display levels: 1 errors, 2 warnings
// and summaries, 3 notes, 4 verbose details, 5 and 6 debugging.  A message
// shows when the level in force is at least its own.
//
// The front end keeps its level in CliState (start value DISPLAY_startLevel)
// and hands it on: the file layer keeps its own copy (fioDisplay, gated by
// DISPLAYLEVEL), and the utilities, the benchmark and the trainer read the
// one copy kept here (DISPLAY_NOTE, DISPLAY_OUT, DISPLAY_ERR).
#pragma once
#include <cstdio>

constexpr int DISPLAY_startLevel = 2;

// The level handed on to the utilities, the benchmark and the trainer
// (0 until it is handed on).
void DISPLAY_setLevel(int level);
int DISPLAY_level();

#define DISPLAY(...) fprintf(stderr, __VA_ARGS__)
// To standard error when `level` reaches l.
#define DISPLAY_AT(level, l, ...)                      \
  do {                                                 \
    if ((level) >= (l)) fprintf(stderr, __VA_ARGS__);  \
  } while (0)
// To `stream` when `level` reaches l, flushed at once so that progress
// shows while the benchmark measures.
#define DISPLAY_FLUSHED_AT(level, l, stream, ...) \
  do {                                            \
    if ((level) >= (l)) {                         \
      fprintf(stream, __VA_ARGS__);               \
      fflush(nullptr);                            \
    }                                             \
  } while (0)

// At the handed-on level: notes to standard error, and the benchmark's
// results (standard output) and messages (standard error), flushed.
#define DISPLAY_NOTE(l, ...) DISPLAY_AT(DISPLAY_level(), l, __VA_ARGS__)
#define DISPLAY_OUT(l, ...) DISPLAY_FLUSHED_AT(DISPLAY_level(), l, stdout, __VA_ARGS__)
#define DISPLAY_ERR(l, ...) DISPLAY_FLUSHED_AT(DISPLAY_level(), l, stderr, __VA_ARGS__)
