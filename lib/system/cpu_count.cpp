/*
 * Counts the processors in the process's affinity mask, and takes the machine's count where the
 * mask cannot be read or is empty.
 */
#include "system/cpu_count.h"

#include <thread>

#ifdef _WIN32
#include <bit>

#include "system/windows_api.h"
#elif defined(__linux__)
#include <sched.h>
#endif

namespace qmsh::system {

unsigned usable_processors() {
#ifdef _WIN32
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process_mask)));
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails where the kernel's mask is larger than cpu_set_t; the machine's count then
    // serves.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned machine = std::thread::hardware_concurrency();
    return machine != 0 ? machine : 1;
}

}  // namespace qmsh::system
