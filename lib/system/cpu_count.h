// How many processors this process may run on.
#pragma once

namespace qmsh::system {

// The processors in the process's CPU affinity, so that a container's or taskset's limit counts;
// the machine's processor count where the affinity cannot be read; at least 1.
unsigned usable_processors();

}  // namespace qmsh::system
