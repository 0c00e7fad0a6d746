/*
 * Tells plain names from those containing a percent sign or starting with "file:" in any case.
 */
#include "wholefile.h"

#include <cctype>
#include <cstring>

bool savedAsNamed(const char *target) {
  if (strchr(target, '%') != nullptr) return false;
  const char *scheme = "file:";
  for (int i = 0; scheme[i] != '\0'; i++)
    if (tolower(static_cast<unsigned char>(target[i])) != scheme[i]) return true;
  return false;
}
