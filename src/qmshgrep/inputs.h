// The texts a run searches, in the order their output comes: the operands as given, each
// directory under -r walked depth first with the entries of each directory in the byte order of
// their names, so that the order never depends on the file system or the thread count.
#pragma once

#include <string>
#include <vector>

#include "qmshgrep/options.h"

struct SearchInput {
    std::string path;  // to open; empty for standard input
    std::string name;  // as the output names it
    bool decode = false;
    std::string error;  // set when it cannot be searched (reported in its place in the order)
};

struct InputList {
    std::vector<SearchInput> inputs;
    bool names_shown = false;  // grep's default for -H: several operands, or a directory walked
};

InputList list_inputs(const GrepOptions& options);

// True when `name` matches the shell pattern `glob` (`*`, `?`, `[...]`, `\` escaping).
bool glob_matches(const std::string& glob, const std::string& name);
