// The Windows API for the system layers (the library's and the programs' platform code), without
// the macros of its own that clash with the standard library (min, max) and its rarely used parts.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
