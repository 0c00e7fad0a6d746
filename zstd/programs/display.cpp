/*
 * Keeps one plain int behind a setter and a getter, without locking.
 */
#include "display.h"

namespace {

int handedLevel = 0;

}  // namespace

void DISPLAY_setLevel(int level) { handedLevel = level; }
int DISPLAY_level() { return handedLevel; }
