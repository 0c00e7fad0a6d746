// Deterministic test data: binary data of a chosen compressibility and
// lorem-ipsum text.  The same seed and size always give the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// The shared pseudo-random step: advances the state and returns it.
uint32_t gen_rand(uint32_t *state);

// Fills the buffer with literals and copies of earlier data; a match
// probability of 1.0 or more gives sparse (mostly zero) content.  A literal
// probability of 0 or less is derived from the match probability.
void gen_synthetic(void *buffer, size_t size, double matchProba, double literalProba, unsigned seed);

// Fills the buffer with lorem-ipsum sentences; returns size.  Not reentrant.
size_t gen_lorem(void *buffer, size_t size, unsigned seed);
