// The threads qmshgrep runs on without -j: one per processor the process may use.
#pragma once

unsigned usable_processors();
