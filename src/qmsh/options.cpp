/*
 * Turns the arguments into one Options value, changed in place from left to right, so of two
 * options that set the same field the later one wins. defaults_for_program supplies the starting
 * value, and parse_options hands each option word to the long or the short parser. Flags without a
 * value go through a table, `-o` and `-T` through apply_valued. A parser that fails has already
 * reported its error through usage_error, so parse_options only has to give nothing.
 */
#include "qmsh/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "qmsh/console.h"
#include "quillmarsh/qmsh.h"

namespace {

constexpr unsigned kMostThreads = 65535;  // the library takes fewer than this anyway

// Returns false so that a parser can report and fail in one return statement.
bool usage_error(const std::string& message) {
    console::report("%s", message.c_str());
    std::fputs("Try 'qmsh --help' for more information.\n", stderr);
    return false;
}

// A thread count: a whole number from 0 up, 0 meaning one per processor.
bool parse_threads(const std::string& text, Options& options) {
    unsigned count = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // Clamping at each digit keeps the sum below 655,360 however many digits follow, so it
        // cannot overflow: 70000 ends as 65535.
        count = std::min(count * 10 + static_cast<unsigned>(c - '0'), kMostThreads);
    }
    // The loop stops silently at the first non-digit, so `4x` is turned down here, before the
    // count is stored.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return usage_error("the thread count must be a whole number from 0 up, not '" + text + "'");
    options.threads = count;
    return true;
}

// An independent piece's size: a whole number of bytes, or of KiB, MiB or GiB with the suffix K, M
// or G, that is a multiple of the unit (16 MiB).
bool parse_piece_size(const std::string& text, Options& options) {
    const std::size_t digits = text.find_first_not_of("0123456789");
    const std::string suffix = digits == std::string::npos ? "" : text.substr(digits);
    // -1 marks an unknown suffix, which includes suffixes longer than one character, such as `MB`.
    int shift = -1;
    if (suffix.empty()) shift = 0;
    if (suffix.size() == 1) {
        const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0])));
        shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : -1;
    }
    std::uint64_t size = 0;
    // Text that starts with a non-digit has digits equal to 0 and fails here; empty text gets past
    // with npos and is refused below because its size stays 0.
    bool fits = digits != 0 && shift >= 0;
    // The largest number that can still be shifted without losing high bits; a negative shift is
    // never carried out.
    const std::uint64_t most = fits ? UINT64_MAX >> shift : 0;
    for (std::size_t i = 0; fits && i < std::min(digits, text.size()); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // The same test as size * 10 + digit <= most, rearranged so that it cannot overflow
        // itself.
        fits = size <= (most - digit) / 10;
        size = size * 10 + digit;
    }
    if (fits) size <<= shift;
    // `64M` gives 64 << 20 = 67,108,864, four units, and passes; `8M` is half a unit and is
    // refused.
    if (!fits || size == 0 || size % QMSH_INDEPENDENT_UNIT != 0)
        return usage_error("the piece size must be a multiple of 16M (16,777,216 bytes), such as 64M or 1G, not '" +
                           text + "'");
    options.independent = size;
    return true;
}

// The options without a value, by short and long name.
struct Flag {
    char short_name;
    const char* long_name;
    void (*apply)(Options&);
};

// A null short name marks an option with only a long form. No argument can match it, since a word
// made from a C string holds no null character.
const Flag kFlags[] = {
    {'d', "decompress", [](Options& o) { o.operation = Operation::Decompress; }},
    {'z', "compress", [](Options& o) { o.operation = Operation::Compress; }},
    {'t', "test", [](Options& o) { o.operation = Operation::Test; }},
    {'l', "list", [](Options& o) { o.operation = Operation::List; }},
    {'c', "stdout", [](Options& o) { o.to_standard_output = true; }},
    {'k', "keep", [](Options& o) { o.remove_inputs = false; }},
    {'\0', "rm", [](Options& o) { o.remove_inputs = true; }},
    {'f', "force", [](Options& o) { o.force = true; }},
    {'q', "quiet", [](Options& o) { o.verbosity = 0; }},
    {'v', "verbose", [](Options& o) { o.verbosity = 2; }},
    {'\0', "near", [](Options& o) { o.near_distance = true; }},
    {'i', "independent", [](Options& o) { o.independent = QMSH_INDEPENDENT_DEFAULT; }},
    {'h', "help", [](Options& o) { o.help = true; }},
    {'V', "version", [](Options& o) { o.version = true; }},
};

const Flag* flag_by_short(char name) {
    for (const Flag& flag : kFlags)
        if (flag.short_name == name) return &flag;
    return nullptr;
}

const Flag* flag_by_long(const std::string& name) {
    for (const Flag& flag : kFlags)
        if (name == flag.long_name) return &flag;
    return nullptr;
}

// An option with a value: -o FILE and -T N, also as -oFILE, -T4, --output=FILE, --threads=4.
bool apply_valued(char name, const std::string& value, Options& options) {
    if (name == 'o') {
        options.output = value;
        return true;
    }
    return parse_threads(value, options);
}

char valued_by_long(const std::string& name) {
    if (name == "output") return 'o';
    if (name == "threads") return 'T';
    return '\0';
}

// One `--name` or `--name=value` argument; the argument after it is the value when the option
// needs one and none came with `=`.
bool parse_long(const std::string& word, int& at, int argc, char** argv, Options& options) {
    const std::size_t equals = word.find('=');
    // Skips the two dashes and stops before the equals sign: `--threads=4` has it at 9, so the
    // name is the 7 characters from 2.
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // The one option whose value is optional: --independent alone takes the default size.
    if (name == "independent" && equals != std::string::npos) return parse_piece_size(word.substr(equals + 1), options);
    if (const Flag* flag = flag_by_long(name)) {
        if (equals != std::string::npos) return usage_error("option '--" + name + "' takes no value");
        flag->apply(options);
        return true;
    }
    const char valued = valued_by_long(name);
    if (valued == '\0') return usage_error("unknown option '" + word + "'");
    if (equals != std::string::npos) return apply_valued(valued, word.substr(equals + 1), options);
    if (at + 1 >= argc) return usage_error("option '--" + name + "' needs a value");
    // Advancing `at` through the reference consumes the value, so the loop in parse_options does
    // not read it again as a file or an option.
    return apply_valued(valued, argv[++at], options);
}

// One cluster of short options such as `-dcf`, `-T4` or `-o out`.
bool parse_short(const std::string& word, int& at, int argc, char** argv, Options& options) {
    for (std::size_t i = 1; i < word.size(); ++i) {
        const char name = word[i];
        if (name == 'o' || name == 'T') {
            // The rest of the cluster is the value, whatever it holds: `-dT4` selects
            // decompression and then 4 threads, while `-oc` names the output `c`.
            if (i + 1 < word.size()) return apply_valued(name, word.substr(i + 1), options);
            if (at + 1 >= argc) return usage_error(std::string("option '-") + name + "' needs a value");
            return apply_valued(name, argv[++at], options);
        }
        const Flag* flag = flag_by_short(name);
        if (flag == nullptr) return usage_error(std::string("unknown option '-") + name + "'");
        flag->apply(options);
    }
    return true;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4) {
        std::string ending = name.substr(name.size() - 4);
        for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ending == ".exe") name.resize(name.size() - 4);
    }
    return name;
}

}  // namespace

unsigned decoding_threads(const Options& options) { return options.threads.value_or(1); }

Options defaults_for_program(const std::string& program_path) {
    Options options;
    const std::string name = base_name(program_path);
    if (name == "unqmsh" || name == "qmshcat") options.operation = Operation::Decompress;
    if (name == "qmshcat") options.to_standard_output = true;
    return options;
}

std::optional<Options> parse_options(Options options, int argc, char** argv) {
    bool options_ended = false;
    for (int at = 1; at < argc; ++at) {
        const std::string word = argv[at];
        // A lone `-` is too short to be an option and so lands among the files; files and options
        // may be mixed until `--`.
        if (options_ended || word.size() < 2 || word[0] != '-') {
            options.files.push_back(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (word[1] == '-') {
            if (!parse_long(word, at, argc, argv, options)) return std::nullopt;
        } else if (!parse_short(word, at, argc, argv, options)) {
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (options.to_standard_output && options.output) {
        usage_error("-c and -o exclude each other");
        return std::nullopt;
    }
    return options;
}
