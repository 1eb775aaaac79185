/*
 * Turns argv into a GrepOptions in one pass from left to right. parse_grep_options sorts each word
 * into operand, long option or short cluster; parse_long and parse_short find the option's row in
 * kOptions, fetch its value and hand the row's letter to apply, which turns it into a setting.
 * Where two options write the same single field, the later one wins. What depends on the whole
 * command line, such as whether the first operand is the patterns, is settled after the loop.
 * Failures are reported where they are found and come back as false, then as an empty optional.
 */
#include "qmshgrep/options.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/platform.h"
#include "qmshgrep/messages.h"

namespace {

// MaybeValue takes a value only after `=` in the same word: in `--color always` the second word is
// an operand.
enum class Takes { Nothing, Value, MaybeValue };

// Each option once: its short letter ('\0' for none), its long name and what it takes. The
// long-only ones have a letter of their own below ' ', as their identity.
struct OptionForm {
    char letter;
    const char* name;
    Takes takes;
};

// The values must be distinct, not zero and below ' '. by_letter refuses that range, so a control
// byte in a short cluster cannot reach a long-only option.
enum LongOnly : char {
    kNoIgnoreCase = 1,
    kLabel,
    kGroupSeparator,
    kNoGroupSeparator,
    kColor,
    kColour,
    kLineBuffered,
    kJson,
    kDecode,
    kInclude,
    kExclude,
    kHelp,
};

// A new option needs a row here and a case in apply. Rows that share a letter, as `quiet` and
// `silent` do, are one option under two names, and by_name does not count them as ambiguous. `y`
// has no long name, so it is reached only as a short letter.
const OptionForm kOptions[] = {
    {'e', "regexp", Takes::Value},
    {'f', "file", Takes::Value},
    {'G', "basic-regexp", Takes::Nothing},
    {'E', "extended-regexp", Takes::Nothing},
    {'P', "perl-regexp", Takes::Nothing},
    {'F', "fixed-strings", Takes::Nothing},
    {'i', "ignore-case", Takes::Nothing},
    {'y', nullptr, Takes::Nothing},
    {kNoIgnoreCase, "no-ignore-case", Takes::Nothing},
    {'w', "word-regexp", Takes::Nothing},
    {'x', "line-regexp", Takes::Nothing},
    {'v', "invert-match", Takes::Nothing},
    {'n', "line-number", Takes::Nothing},
    {'b', "byte-offset", Takes::Nothing},
    {'H', "with-filename", Takes::Nothing},
    {'h', "no-filename", Takes::Nothing},
    {kLabel, "label", Takes::Value},
    {'o', "only-matching", Takes::Nothing},
    {'c', "count", Takes::Nothing},
    {'l', "files-with-matches", Takes::Nothing},
    {'L', "files-without-match", Takes::Nothing},
    {'q', "quiet", Takes::Nothing},
    {'q', "silent", Takes::Nothing},
    {'s', "no-messages", Takes::Nothing},
    {'m', "max-count", Takes::Value},
    {'A', "after-context", Takes::Value},
    {'B', "before-context", Takes::Value},
    {'C', "context", Takes::Value},
    {kGroupSeparator, "group-separator", Takes::Value},
    {kNoGroupSeparator, "no-group-separator", Takes::Nothing},
    {kColor, "color", Takes::MaybeValue},
    {kColour, "colour", Takes::MaybeValue},
    {'Z', "null", Takes::Nothing},
    {kLineBuffered, "line-buffered", Takes::Nothing},
    {'a', "text", Takes::Nothing},
    {kJson, "json", Takes::Nothing},
    {kDecode, "decode", Takes::Value},
    {'r', "recursive", Takes::Nothing},
    {'R', "dereference-recursive", Takes::Nothing},
    {kInclude, "include", Takes::Value},
    {kExclude, "exclude", Takes::Value},
    {'j', "threads", Takes::Value},
    {kHelp, "help", Takes::Nothing},
    {'V', "version", Takes::Nothing},
};

const OptionForm* by_letter(char letter) {
    if (static_cast<unsigned char>(letter) < ' ') return nullptr;
    for (const OptionForm& form : kOptions)
        if (form.letter == letter) return &form;
    return nullptr;
}

// An exact long name, or else the one option that the name abbreviates. Null with `ambiguous`
// set when it abbreviates several.
const OptionForm* by_name(const std::string& name, bool& ambiguous) {
    ambiguous = false;
    const OptionForm* found = nullptr;
    for (const OptionForm& form : kOptions) {
        if (form.name == nullptr) continue;
        // An exact name wins at once, even over longer ones: `--file` is -f although
        // files-with-matches begins the same way.
        if (name == form.name) return &form;
        if (std::strncmp(form.name, name.c_str(), name.size()) != 0) continue;
        // `--files-with` begins two names with different letters, so it is ambiguous; so is
        // `--colo`, since color and colour have a letter each. The loop goes on because an exact
        // name may still follow.
        if (found != nullptr && found->letter != form.letter) ambiguous = true;
        found = &form;
    }
    return ambiguous ? nullptr : found;
}

// A whole number for -m, -A, -B, -C, -j: digits only, saturating far above any real use.
std::optional<std::uint64_t> whole_number(const std::string& text) {
    // Signs and spaces are refused along with an empty text, so `+3` is not a number here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::uint64_t value = 0;
    // The cap, 2^60 - 1, leaves room for the next step: ten times it plus 9 still fits in 64 bits,
    // so the sum never wraps. Once reached, the cap holds for all further digits.
    for (char c : text) value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), UINT64_MAX / 16);
    return value;
}

// Splits at newlines and keeps empty pieces: "a\n\nb" gives a, an empty pattern and b, and an
// empty text gives one empty pattern. It appends, so repeated -e and -f add up.
void add_patterns(GrepOptions& options, const std::string& text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        options.patterns.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

bool add_pattern_file(GrepOptions& options, const std::string& name) {
    std::string text;
    if (name == "-") {
        std::FILE* in = platform::binary_standard_input();
        char buffer[65536];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            report(name + ": " + std::strerror(errno));
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Set for an empty file too, or the first operand would be taken for the patterns.
    options.patterns_given = true;
    // Each line is a pattern; an empty file has none, and matches nothing.
    if (text.empty()) return true;
    // The final newline ends the last line and must not add an empty pattern: "a\nb\n" gives two
    // patterns. A file holding a single newline still gives one empty pattern.
    if (text.back() == '\n') text.pop_back();
    add_patterns(options, text);
    return true;
}

// Carries out one option, given by its letter in kOptions; `value` is empty for an option that
// takes none. When a value is refused or a pattern file cannot be opened, the reason is reported
// here, so callers only pass the false on.
bool apply(GrepOptions& options, char letter, const std::string& value) {
    // A null target stands for -C, whose field is a plain number. -A and -B go to optionals, so
    // that an explicit 0 can be told from an option not given.
    auto context_length = [&](std::optional<std::size_t>* target) {
        options.context_given = true;
        const std::optional<std::uint64_t> number = whole_number(value);
        if (!number) {
            report(value + ": invalid context length argument");
            return false;
        }
        if (target == nullptr)
            options.context = static_cast<std::size_t>(*number);
        else
            *target = static_cast<std::size_t>(*number);
        return true;
    };
    switch (letter) {
    case 'e':
        add_patterns(options, value);
        options.patterns_given = true;
        return true;
    case 'f': return add_pattern_file(options, value);
    case 'G': options.pattern.syntax = qmshgrep::Syntax::Basic; return true;
    case 'E': options.pattern.syntax = qmshgrep::Syntax::Extended; return true;
    case 'P': options.pattern.syntax = qmshgrep::Syntax::Perl; return true;
    case 'F': options.pattern.syntax = qmshgrep::Syntax::Fixed; return true;
    case 'i':
    case 'y': options.pattern.ignore_case = true; return true;
    case kNoIgnoreCase: options.pattern.ignore_case = false; return true;
    case 'w': options.pattern.word = true; return true;
    case 'x': options.pattern.whole_line = true; return true;
    case 'v': options.invert = true; return true;
    case 'n': options.line_numbers = true; return true;
    case 'b': options.byte_offsets = true; return true;
    case 'H': options.with_filename = true; return true;
    case 'h': options.with_filename = false; return true;
    case kLabel: options.label = value; return true;
    case 'o': options.only_matching = true; return true;
    // The output modes share one field, so `-c -l` lists names and `-l -c` counts.
    case 'c': options.mode = OutputMode::Count; return true;
    case 'l': options.mode = OutputMode::FilesWithMatches; return true;
    case 'L': options.mode = OutputMode::FilesWithoutMatch; return true;
    case 'q': options.mode = OutputMode::Quiet; return true;
    case kJson: options.mode = OutputMode::Json; return true;
    case 's': options.no_messages = true; return true;
    case 'm': {
        const std::optional<std::uint64_t> number = whole_number(value);
        if (!number) {
            report("invalid max count");
            return false;
        }
        options.max_count = *number;
        return true;
    }
    case 'A': return context_length(&options.after);
    case 'B': return context_length(&options.before);
    case 'C': return context_length(nullptr);
    case kGroupSeparator: options.group_separator = value; return true;
    // No separator at all, whereas an empty group_separator still prints an empty line.
    case kNoGroupSeparator: options.group_separator.reset(); return true;
    case kColor:
    case kColour:
        // A bare `--color` arrives with an empty value and means Auto, the same as `--color=`.
        if (value.empty() || value == "always" || value == "yes" || value == "force")
            options.color = value.empty() ? ColorWhen::Auto : ColorWhen::Always;
        else if (value == "never" || value == "no" || value == "none")
            options.color = ColorWhen::Never;
        else if (value == "auto" || value == "tty" || value == "if-tty")
            options.color = ColorWhen::Auto;
        else {
            report_usage_error("invalid argument '" + value + "' for '--color'");
            return false;
        }
        return true;
    case 'Z': options.null_after_name = true; return true;
    case kLineBuffered: options.line_buffered = true; return true;
    case 'a': options.text = true; return true;
    case kDecode:
        if (value == "auto")
            options.decode = DecodeWhen::Auto;
        else if (value == "always")
            options.decode = DecodeWhen::Always;
        else if (value == "never")
            options.decode = DecodeWhen::Never;
        else {
            report_usage_error("invalid argument '" + value + "' for '--decode' (auto, always or never)");
            return false;
        }
        return true;
    case 'r': options.recursive = true; return true;
    case 'R':
        options.recursive = true;
        options.dereference = true;
        return true;
    case kInclude: options.includes.push_back(value); return true;
    case kExclude: options.excludes.push_back(value); return true;
    case 'j': {
        const std::optional<std::uint64_t> number = whole_number(value);
        if (!number) {
            report_usage_error("the thread count must be a whole number from 0 up, not '" + value + "'");
            return false;
        }
        // Held to 65535 so that the cast to unsigned keeps the value; 0 is passed on as given.
        options.threads = static_cast<unsigned>(std::min<std::uint64_t>(*number, 65535));
        return true;
    }
    case kHelp: options.help = true; return true;
    case 'V': options.version = true; return true;
    }
    // Not reached from the parsers, since every row of kOptions has its case above.
    return false;
}

bool parse_long(GrepOptions& options, const std::string& word, int& at, int argc, char** argv) {
    const std::size_t equals = word.find('=');
    // For `--context=3`, equals is 9 and the name is the 7 characters from index 2.
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    bool ambiguous = false;
    const OptionForm* form = by_name(name, ambiguous);
    if (form == nullptr) {
        report_usage_error(ambiguous ? "option '" + word + "' is ambiguous" : "unrecognized option '" + word + "'");
        return false;
    }
    // The messages below give the full name even when the user abbreviated it.
    const std::string full = std::string("--") + form->name;
    if (form->takes == Takes::Nothing && equals != std::string::npos) {
        report_usage_error("option '" + full + "' doesn't allow an argument");
        return false;
    }
    std::string value;
    if (equals != std::string::npos) {
        value = word.substr(equals + 1);
    } else if (form->takes == Takes::Value) {
        if (at + 1 >= argc) {
            report_usage_error("option '" + full + "' requires an argument");
            return false;
        }
        // Takes the next word whatever it looks like, even one that begins with '-', and moves
        // `at` so that the caller's loop skips it.
        value = argv[++at];
    }
    return apply(options, form->letter, value);
}

// One cluster such as `-inA3`, `-e PATTERN` or `-5` (grep's -NUM, the same as -C NUM).
bool parse_short(GrepOptions& options, const std::string& word, int& at, int argc, char** argv) {
    for (std::size_t i = 1; i < word.size(); ++i) {
        // A run of digits is one number: `-12n` gives 12 lines of context, then -n. The 3 of `-A3`
        // never gets here, since A uses up the rest of the word.
        if (std::isdigit(static_cast<unsigned char>(word[i]))) {
            std::size_t end = i;
            while (end < word.size() && std::isdigit(static_cast<unsigned char>(word[end]))) ++end;
            if (!apply(options, 'C', word.substr(i, end - i))) return false;
            // One short of the end, as the loop's ++i then steps onto the next letter.
            i = end - 1;
            continue;
        }
        const OptionForm* form = by_letter(word[i]);
        if (form == nullptr) {
            report_usage_error(std::string("invalid option -- '") + word[i] + "'");
            return false;
        }
        if (form->takes == Takes::Nothing) {
            if (!apply(options, form->letter, "")) return false;
            continue;
        }
        std::string value;
        // The rest of the word is the value, letters included: `-ein` searches for `in`. The next
        // word serves only when nothing is left. Either way the cluster ends with this option.
        if (i + 1 < word.size()) {
            value = word.substr(i + 1);
        } else if (at + 1 < argc) {
            value = argv[++at];
        } else {
            report_usage_error(std::string("option requires an argument -- '") + word[i] + "'");
            return false;
        }
        return apply(options, form->letter, value);
    }
    return true;
}

}  // namespace

std::optional<GrepOptions> parse_grep_options(int argc, char** argv) {
    GrepOptions options;
    bool options_ended = false;
    for (int at = 1; at < argc; ++at) {
        const std::string word = argv[at];
        bool parsed = true;
        // A lone `-` and an empty word are operands, as is each word after `--`.
        if (options_ended || word.size() < 2 || word[0] != '-')
            options.operands.push_back(word);
        else if (word == "--")
            options_ended = true;
        else if (word[1] == '-')
            parsed = parse_long(options, word, at, argc, argv);
        else
            parsed = parse_short(options, word, at, argc, argv);
        if (!parsed) return std::nullopt;
        // Returns before the pattern check below, so that help and version need no pattern. Words
        // further on are not looked at.
        if (options.help || options.version) return options;
    }
    if (!options.patterns_given) {
        if (options.operands.empty()) {
            report_usage_error("");
            return std::nullopt;
        }
        // The operand may hold several patterns, one to a line. It is then removed, so that the
        // operands left are only the places to search.
        add_patterns(options, options.operands.front());
        options.operands.erase(options.operands.begin());
    }
    // -A and -B each take -C's value unless given themselves.
    if (!options.before) options.before = options.context;
    if (!options.after) options.after = options.context;
    return options;
}
