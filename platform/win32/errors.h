// System error codes as the C library's errno values, for the Windows bodies.
#pragma once
#include <windows.h>

namespace plat::win {

// The errno value closest to a system error code.
int errnoOf(DWORD code);
// Sets errno from GetLastError() and returns -1.
int fail();

}  // namespace plat::win
