// qmshgrep: grep over QMSH texts, decoded and searched in one pass, several files at once.
#include <cctype>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "qmshgrep/help.h"
#include "qmshgrep/options.h"
#include "qmshgrep/run.h"

namespace {

// The locale of the environment decides whether the text is read as UTF-8.
bool utf8_locale() {
    const char* name = std::setlocale(LC_ALL, "");
    if (name == nullptr) return false;
    std::string lowered = name;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    const bool utf8 = utf8_locale();
    std::optional<GrepOptions> options = parse_grep_options(argc, argv);
    if (!options) return kExitTrouble;
    if (options->help) {
        print_help(stdout);
        return 0;
    }
    if (options->version) {
        print_version(stdout);
        return 0;
    }
    return run_grep(*options, utf8);
}
