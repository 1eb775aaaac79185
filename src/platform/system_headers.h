// The operating system's own headers, for the platform layer's sources alone: the Windows API
// (as the library's system layer includes it), or the POSIX calls.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "system/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
