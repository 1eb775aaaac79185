/*
 * Turns the operands into the list of inputs to search, each with its path, its label, whether to
 * decode it and an error text. list_inputs keeps the order of the operands and hands directories
 * to walk when recursion is on; walk calls itself for subdirectories and adds to the same list. A
 * directory that cannot be read becomes an entry with an error, so the rest is still listed.
 */
#include "qmshgrep/inputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

bool has_qmsh_suffix(const std::string& path) {
    constexpr const char* kSuffix = ".qmsh";
    const std::size_t length = std::strlen(kSuffix);
    if (path.size() < platform::name_start(path) + length + 1) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - length + i])) != kSuffix[i]) return false;
    return true;
}

bool decodes(const GrepOptions& options, const std::string& path, bool standard_input) {
    // An explicit choice settles it; in Auto mode standard input, which has no name to go by, is
    // decoded.
    if (options.decode != DecodeWhen::Auto) return options.decode == DecodeWhen::Always;
    return standard_input || has_qmsh_suffix(path);
}

bool any_matches(const std::vector<std::string>& globs, const std::string& name) {
    return std::any_of(globs.begin(), globs.end(), [&](const std::string& glob) { return glob_matches(glob, name); });
}

// --include and --exclude, on a file's last component.
bool wanted(const GrepOptions& options, const std::string& path) {
    const std::string name = path.substr(platform::name_start(path));
    // An exclusion wins over an inclusion.
    if (any_matches(options.excludes, name)) return false;
    return options.includes.empty() || any_matches(options.includes, name);
}

// `name` inside the directory `directory` ("" for the working one), as the walk names it.
std::string inside(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

void walk(const GrepOptions& options, const std::string& directory, const std::string& shown, InputList& list) {
    std::error_code error;
    std::vector<std::string> names;
    // An empty directory string lists `.`, while paths and labels get no `./` prefix. The names
    // are gathered first, so the iterator is gone before walk descends and no directory stays open
    // per level.
    for (fs::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) {
        list.inputs.push_back({directory, shown, false, error.message()});
        return;
    }
    // Directory order is unspecified; sorting makes the listing the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = inside(directory, name);
        const std::string label = inside(shown, name);
        std::error_code status_error;
        const fs::file_status link = fs::symlink_status(path, status_error);
        // -r follows no symbolic link found in the walk; -R follows them all.
        if (fs::is_symlink(link) && !options.dereference) continue;
        const fs::file_status status = fs::status(path, status_error);
        if (status_error) {
            // A link that leads nowhere, which -R was asked to follow.
            list.inputs.push_back({path, label, false, std::strerror(ENOENT)});
        } else if (fs::is_directory(status)) {
            // Directories are not filtered: the include and exclude patterns apply to the files
            // inside.
            walk(options, path, label, list);
        } else if (fs::is_regular_file(status) && wanted(options, path)) {
            list.inputs.push_back({path, label, decodes(options, path, false), ""});
        }
    }
}

}  // namespace

// Matches without recursion, remembering only the latest `*` to go back to. With `a*bc` and
// `abxbc`, the star first takes nothing and `c` fails on `x`; the star then grows to `b` and to
// `bx`, after which `bc` matches the end.
bool glob_matches(const std::string& glob, const std::string& name) {
    std::size_t g = 0, n = 0;
    std::size_t star = std::string::npos, resume = 0;
    while (n < name.size()) {
        bool advanced = false;
        if (g < glob.size()) {
            const char c = glob[g];
            if (c == '*') {
                star = g++;
                resume = n;
                continue;
            }
            if (c == '?') {
                advanced = true;
                ++g;
            } else if (c == '[') {
                std::size_t at = g + 1;
                const bool negated = at < glob.size() && (glob[at] == '!' || glob[at] == '^');
                if (negated) ++at;
                bool hit = false;
                bool closed = false;
                for (bool first = true; at < glob.size(); first = false) {
                    // A `]` right after the opening bracket or its negation is a member of the
                    // set, not its end.
                    if (glob[at] == ']' && !first) {
                        closed = true;
                        break;
                    }
                    char low = glob[at];
                    char high = low;
                    // The last test keeps a closing `]` out of a range, so `[a-]` matches `a` or
                    // `-`.
                    if (at + 2 < glob.size() && glob[at + 1] == '-' && glob[at + 2] != ']') {
                        high = glob[at + 2];
                        at += 3;
                    } else {
                        ++at;
                    }
                    if (name[n] >= low && name[n] <= high) hit = true;
                }
                if (closed && hit != negated) {
                    advanced = true;
                    g = at + 1;
                } else if (!closed && name[n] == '[') {
                    // Without a closing bracket the `[` stands for itself, so `[ab` matches the
                    // name `[ab`.
                    advanced = true;
                    ++g;
                }
            } else {
                // A backslash at the very end has nothing to escape and stands for itself.
                const char literal = c == '\\' && g + 1 < glob.size() ? glob[g + 1] : c;
                if (literal == name[n]) {
                    advanced = true;
                    g += c == '\\' && g + 1 < glob.size() ? 2 : 1;
                }
            }
        }
        if (advanced) {
            ++n;
        } else if (star != std::string::npos) {
            g = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    return g == glob.size();
}

InputList list_inputs(const GrepOptions& options) {
    InputList list;
    std::vector<std::string> operands = options.operands;
    if (operands.empty()) operands.push_back(options.recursive ? "" : "-");
    // Counted before filtering, so two operands show names even if one is excluded.
    list.names_shown = operands.size() > 1;
    for (const std::string& operand : operands) {
        if (operand == "-") {
            list.inputs.push_back({"", options.label, decodes(options, "", true), ""});
            continue;
        }
        std::error_code error;
        const bool directory = fs::is_directory(operand.empty() ? "." : operand, error);
        if (directory && options.recursive) {
            // A walked directory shows names even when it is the only operand and holds one file.
            list.names_shown = true;
            walk(options, operand, operand, list);
            continue;
        }
        // Operands typed by hand are filtered too, by their last component; standard input is not.
        if (!wanted(options, operand)) continue;
        list.inputs.push_back({operand, operand, decodes(options, operand, false), ""});
    }
    return list;
}
