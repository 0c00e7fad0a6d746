// Dictionary training front end: loads sample files and runs one of the
// library's trainers.
#pragma once
#include <cstddef>

#ifndef ZDICT_STATIC_LINKING_ONLY
#define ZDICT_STATIC_LINKING_ONLY
#endif
#include <zdict.h>

// Trains a dictionary of at most maxDictSize bytes from the samples and
// writes it to dictFileName.  Exactly one of the three settings is given.
// chunkSize 0 takes one sample per file; memLimit 0 means none.  Returns 0
// when the dictionary was written, 1 when training failed; other failures
// end the process with their status.
int DiB_trainFiles(const char *dictFileName, size_t maxDictSize, const char **fileNames, int nbFiles,
                   size_t chunkSize, ZDICT_legacy_params_t *legacyParams, ZDICT_cover_params_t *coverParams,
                   ZDICT_fastCover_params_t *fastCoverParams, int optimize, unsigned memLimit);
