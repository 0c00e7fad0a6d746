// The catalog shell (--shell).
#pragma once
#include "ambrel.h"

namespace ambrel {

void catalogShell(Settings *s);

// Splits a shell argument text in place into at most kShellMaxArgs words.
constexpr int kShellMaxArgs = 20;
int splitArguments(char *text, char **args);

}  // namespace ambrel
