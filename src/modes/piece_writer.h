// The writer thread is the engine's (engine/piece_writer.h); this name stays only until the search
// engine's sources include it from there.
#pragma once

#include "engine/piece_writer.h"
