// Processor counts and process priority.
#pragma once

namespace plat {

// Number of logical processors (at least 1).
int logicalCores();
// Number of physical cores (at least 1); logical count when unknown.
int physicalCores();
// Raises the process priority for measurements.  Returns 0 on success.
int setHighPriority();

}  // namespace plat
