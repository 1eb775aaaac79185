#include "pattern/posix_translation.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pattern/word_chars.h"

namespace qmshgrep {

namespace {

// The largest count an interval may give, as grep allows.
constexpr long kMaxRepeat = 32767;

constexpr char kUnmatchedBracket[] = "Unmatched [, [^, [:, [., or [=";
constexpr char kUnmatchedOpen[] = "Unmatched ( or \\(";
constexpr char kUnmatchedClose[] = "Unmatched ) or \\)";
constexpr char kUnmatchedBrace[] = "Unmatched \\{";
constexpr char kBadInterval[] = "Invalid content of \\{\\}";
constexpr char kTooBig[] = "Regular expression too big";
constexpr char kTooBigAtStart[] = "regular expression too big";  // grep's other parser says it so
constexpr char kBadBackReference[] = "Invalid back reference";
constexpr char kBadRangeEnd[] = "Invalid range end";
constexpr char kBadClassName[] = "Invalid character class name";
constexpr char kBadCollation[] = "Invalid collation character";
constexpr char kClassSyntax[] = "character class syntax is [[:space:]], not [:space:]";
constexpr char kTrailingBackslash[] = "Trailing backslash";
constexpr char kInvalidExpression[] = "Invalid regular expression";

std::string hex_escape(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
    return buffer;
}

bool ascii_alnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One character of the pattern outside a bracket expression, matching itself.
void append_literal(std::string& out, char32_t c, const TranslationOptions& options) {
    if (options.ignore_case && options.utf8) {
        const std::string spelling = grep_case_spelling(c);
        if (!spelling.empty()) {
            out += spelling;
            return;
        }
    }
    if (ascii_alnum(c)) {
        out += static_cast<char>(c);
    } else if (c > 0x20 && c < 0x7F) {
        out += '\\';  // a backslash before any other printable ASCII character makes it literal
        out += static_cast<char>(c);
    } else {
        out += hex_escape(c);  // a code point in UTF mode, a byte otherwise
    }
}

// The character at pattern[at]: a code point in UTF-8 mode, else a byte. Sets `length`.
char32_t char_at(const std::string& pattern, std::size_t at, bool utf8, std::size_t& length) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pattern.data());
    char32_t c = bytes[at];
    length = 1;
    if (utf8 && c >= 0x80) {
        const std::size_t decoded = decode_utf8(bytes, pattern.size(), at, c);
        length = decoded == 0 ? 1 : decoded;
        if (decoded == 0) c = bytes[at];
    }
    return c;
}

class Translator {
public:
    Translator(const std::string& pattern, const TranslationOptions& options) : p_(pattern), options_(options) {}

    Translation run();

private:
    // What the output's last item is, which decides how a quantifier after it is written.
    enum class Atom { None, Simple, Quantified, Assertion };

    // An alternation's level, a group or the whole pattern: back-references see the groups
    // completed before it and in the current branch, and after it the groups of every branch.
    struct Level {
        std::size_t out_begin;
        std::uint64_t completed_before;
        std::uint64_t completed_in_branches;
        unsigned number;
    };

    bool fail(const char* message) {
        if (error_.empty()) error_ = message;
        return false;
    }
    void begin_atom(Atom kind) {
        atom_begin_ = out_.size();
        atom_ = kind;
        start_like_ = false;
    }
    bool step();
    bool escape(char next, std::size_t next_at);
    void literal_at(std::size_t at, std::size_t& length);
    void literal_char(char32_t c);
    void quantifier(const std::string& text, const char* literal_form);
    bool interval(bool basic);
    bool bracket();
    void open_group();
    bool close_group();
    void alternation();
    bool anchor_end_here() const;

    const std::string& p_;
    TranslationOptions options_;
    std::size_t i_ = 0;
    std::string out_;
    std::string error_;
    std::size_t atom_begin_ = 0;
    Atom atom_ = Atom::None;
    bool context_start_ = true;  // at the pattern's start, after a group's opening or an alternation
    // Nothing but the start, `^` or a word assertion stands before: grep warns of a repetition
    // here in -E.
    bool start_like_ = true;
    std::vector<std::string> warnings_;
    std::vector<Level> levels_;
    std::uint64_t completed_ = 0;
    unsigned groups_ = 0;
    bool back_references_ = false;
};

Translation Translator::run() {
    levels_.push_back(Level{0, 0, 0, 0});
    while (i_ < p_.size()) {
        if (!step()) return Translation{"", error_, 0, false, {}};
    }
    if (levels_.size() > 1) return Translation{"", kUnmatchedOpen, 0, false, {}};
    return Translation{out_, "", groups_, back_references_, warnings_};
}

bool Translator::step() {
    const bool extended = options_.extended;
    const char c = p_[i_];
    if (c == '\\') {
        if (i_ + 1 == p_.size()) return fail(kTrailingBackslash);
        i_ += 2;
        return escape(p_[i_ - 1], i_ - 1);
    }
    if (c == '[') return bracket();
    if (c == '*') {
        ++i_;
        quantifier("*", "\\*");
        return true;
    }
    if (c == '.') {
        ++i_;
        begin_atom(Atom::Simple);
        context_start_ = false;
        out_ += '.';  // never a line feed, and in UTF-8 mode never a byte of an invalid sequence
        return true;
    }
    if (c == '^' && (extended || context_start_)) {
        ++i_;
        // A quantifier after it is literal in -G; -E repeats the anchor, so `^*x` finds any x.
        begin_atom(extended ? Atom::Assertion : Atom::None);
        out_ += '^';
        start_like_ = extended;
        return true;
    }
    if (c == '$' && (extended || anchor_end_here())) {
        ++i_;
        begin_atom(Atom::Assertion);
        context_start_ = false;
        out_ += '$';
        return true;
    }
    if (extended) {
        switch (c) {
            case '(': ++i_; open_group(); return true;
            case ')':
                ++i_;
                if (levels_.size() == 1) {
                    literal_char(')');  // an unmatched `)` is an ordinary character in -E
                    return true;
                }
                return close_group();
            case '|': ++i_; alternation(); return true;
            case '+': ++i_; quantifier("+", nullptr); return true;
            case '?': ++i_; quantifier("?", nullptr); return true;
            case '{': ++i_; return interval(false);
            default: break;
        }
    }
    std::size_t length;
    literal_at(i_, length);
    i_ += length;
    return true;
}

// `$` is an anchor in -G at the pattern's end and before `\)` or `\|`.
bool Translator::anchor_end_here() const {
    const std::size_t next = i_ + 1;
    if (next == p_.size()) return true;
    return p_[next] == '\\' && next + 1 < p_.size() && (p_[next + 1] == ')' || p_[next + 1] == '|');
}

bool Translator::escape(char next, std::size_t next_at) {
    const bool basic = !options_.extended;
    if (basic) {
        switch (next) {
            case '(': open_group(); return true;
            case ')':
                if (levels_.size() == 1) return fail(kUnmatchedClose);
                return close_group();
            case '|': alternation(); return true;
            case '{':
                if (atom_ == Atom::None) {
                    literal_char('{');  // at the start, an interval has nothing to repeat
                    return true;
                }
                return interval(true);
            case '+': quantifier("+", "\\+"); return true;
            case '?': quantifier("?", "\\?"); return true;
            default: break;
        }
    }
    auto emit = [&](Atom kind, const char* text) {
        begin_atom(kind);
        context_start_ = false;
        out_ += text;
        return true;
    };
    // A repetition after these: in the C locale grep repeats them as any other item, except
    // that -G takes a `*` after one at the pattern's start literally; in a UTF-8 locale a
    // repetition after them begins a new expression, so that -G takes it literally and -E
    // ignores it. grep warns of one in -E after all but `\>`. After `\'` it repeats the anchor.
    auto emit_start_like = [&](const char* text, bool warns) {
        const bool at_start = context_start_;
        emit(options_.utf8 || (!options_.extended && at_start) ? Atom::None : Atom::Assertion, text);
        start_like_ = warns;
        return true;
    };
    if (next >= '1' && next <= '9') {
        const unsigned number = static_cast<unsigned>(next - '0');
        if ((completed_ & (std::uint64_t{1} << number)) == 0) return fail(kBadBackReference);
        back_references_ = true;
        return emit(Atom::Simple, ("\\g{" + std::to_string(number + options_.group_offset) + "}").c_str());
    }
    switch (next) {
        case '<': return emit_start_like("\\b(?=\\w)", true);
        case '>': return emit_start_like("\\b(?<=\\w)", false);
        case 'b': return emit_start_like("\\b", true);
        case 'B': return emit_start_like("\\B", true);
        case '`': return emit_start_like("^", true);
        case '\'': return emit(Atom::Assertion, "$");
        case 'w': return emit(Atom::Simple, "\\w");
        case 'W': return emit(Atom::Simple, "[^\\w\\n]");
        case 's': return emit(Atom::Simple, "[^\\S\\n]");
        case 'S': return emit(Atom::Simple, "\\S");
        default: break;
    }
    // Any other escaped character stands for itself.
    std::size_t length;
    literal_at(next_at, length);
    i_ = next_at + length;
    return true;
}

void Translator::literal_at(std::size_t at, std::size_t& length) {
    literal_char(char_at(p_, at, options_.utf8, length));
}

void Translator::literal_char(char32_t c) {
    begin_atom(Atom::Simple);
    context_start_ = false;
    append_literal(out_, c, options_);
}

// A repetition of the last item. PCRE2 reads `a**` as an error and `a*+`, `a+?` as other
// operators, where grep repeats the repetition: a repeated item is grouped first.
void Translator::quantifier(const std::string& text, const char* literal_form) {
    if (options_.extended && start_like_) {
        // grep warns of a repetition with nothing before it but the start or `^`.
        warnings_.push_back("warning: " + (text[0] == '{' ? std::string("{...}") : text) + " at start of expression");
    }
    switch (atom_) {
        case Atom::None:
            // Nothing to repeat: -G takes the character literally, -E ignores it, as grep does.
            if (!options_.extended) {
                begin_atom(Atom::Simple);
                context_start_ = false;
                out_ += literal_form;
            }
            return;
        case Atom::Simple: out_ += text; break;
        case Atom::Quantified:
            if (text.size() == 1 && std::strchr("*+?", out_.back()) != nullptr) {
                // A repetition of `*`, `+` or `?` by one of them is one of them again: folding it
                // spares PCRE2 the nested groups that it backtracks through exponentially.
                const char last = out_.back();
                out_.back() = last == text[0] && last != '*' ? last : '*';
                return;
            }
            [[fallthrough]];
        case Atom::Assertion:
            out_.insert(atom_begin_, "(?:");
            out_ += ')';
            out_ += text;
            break;
    }
    atom_ = Atom::Quantified;
}

// After `{` (-E) or `\{` (-G): an interval {m}, {m,}, {,n} or {m,n}. In -E a `{` that does not
// begin one is an ordinary character.
bool Translator::interval(bool basic) {
    const std::size_t brace_at = i_ - 1;
    enum class Stop { End, Comma, Close };
    Stop stop = Stop::End;
    // A number up to `,` or the closing brace: -1 when there are no digits, -2 when anything else
    // stands there or the pattern ends first.
    auto number = [&]() -> long {
        long value = -1;
        while (true) {
            if (i_ >= p_.size()) {
                stop = Stop::End;
                return -2;
            }
            const char c = p_[i_];
            if (basic ? (c == '\\' && i_ + 1 < p_.size() && p_[i_ + 1] == '}') : c == '}') {
                i_ += basic ? 2 : 1;
                stop = Stop::Close;
                return value;
            }
            if (c == ',') {
                ++i_;
                stop = Stop::Comma;
                return value;
            }
            i_ += (basic && c == '\\' && i_ + 1 < p_.size()) ? 2 : 1;
            if (c < '0' || c > '9' || value == -2) {
                value = -2;
            } else {
                value = value == -1 ? c - '0' : std::min(kMaxRepeat + 1, value * 10 + (c - '0'));
            }
        }
    };
    // In -E an interval with nothing before it to repeat is ignored when valid and its `{` an
    // ordinary character when not.
    auto literal_brace = [&] {
        i_ = brace_at + 1;
        literal_char('{');
        return true;
    };
    const bool nothing_to_repeat = !basic && atom_ == Atom::None;
    long low = number();
    long high = low;
    if (low == -1) {
        if (stop != Stop::Comma) return nothing_to_repeat ? literal_brace() : fail(kBadInterval);
        low = 0;
    }
    if (low != -2 && stop == Stop::Comma) high = number();
    if (low == -2 || high == -2) {
        if (basic) return fail(stop == Stop::End ? kUnmatchedBrace : kBadInterval);
        return literal_brace();
    }
    if ((high != -1 && low > high) || stop != Stop::Close) {
        return nothing_to_repeat ? literal_brace() : fail(kBadInterval);
    }
    if ((high == -1 ? low : high) > kMaxRepeat) return fail(nothing_to_repeat ? kTooBigAtStart : kTooBig);
    std::string text = "{";
    text += std::to_string(low);
    if (high == -1) {
        text += ',';
    } else if (high != low) {
        text += ',';
        text += std::to_string(high);
    }
    text += "}";
    quantifier(text, nullptr);
    return true;
}

void Translator::open_group() {
    ++groups_;
    levels_.push_back(Level{out_.size(), completed_, 0, groups_});
    out_ += '(';
    atom_ = Atom::None;
    context_start_ = true;
    start_like_ = true;
}

bool Translator::close_group() {
    const Level level = levels_.back();
    levels_.pop_back();
    completed_ |= level.completed_in_branches;
    if (level.number < 64) completed_ |= std::uint64_t{1} << level.number;
    out_ += ')';
    atom_begin_ = level.out_begin;
    atom_ = Atom::Simple;
    context_start_ = false;
    start_like_ = false;
    return true;
}

void Translator::alternation() {
    Level& level = levels_.back();
    level.completed_in_branches |= completed_;
    completed_ = level.completed_before;
    out_ += '|';
    atom_ = Atom::None;
    context_start_ = true;
    start_like_ = true;
}

struct ClassItem {
    char32_t low = 0;
    char32_t high = 0;
    std::string name;  // a character class such as "alpha", else the range [low, high]
};

bool valid_class_name(const std::string& name) {
    static const char* const kNames[] = {"alpha", "upper", "lower", "digit", "xdigit", "space",
                                         "print", "punct", "graph", "cntrl", "blank", "alnum"};
    for (const char* known : kNames) {
        if (name == known) return true;
    }
    return false;
}

// A bracket expression from its `[`: members, ranges, [:classes:], [.c.] and [=c=], `]` first
// an ordinary member, the backslash an ordinary member.
bool Translator::bracket() {
    std::size_t j = i_ + 1;
    bool negated = false;
    if (j < p_.size() && p_[j] == '^') {
        negated = true;
        ++j;
    }
    if (j < p_.size() && p_[j] == ':') {
        const std::size_t close = p_.find(']', j + 1);
        if (close != std::string::npos && close >= j + 3 && p_[close - 1] == ':') return fail(kClassSyntax);
    }
    if (j == p_.size()) return fail(kInvalidExpression);  // grep's word for a `[` that ends the pattern
    std::vector<ClassItem> items;
    // One element at p_[j]: a character (or collating symbol), or a class or equivalence class.
    enum class Element { Char, Class, Equivalence };
    auto element = [&](ClassItem& item, Element& kind) {
        if (p_[j] == '[' && j + 1 < p_.size() && std::strchr(":.=", p_[j + 1]) != nullptr && p_[j + 1] != '\0') {
            const char delimiter = p_[j + 1];
            const std::size_t end = p_.find(std::string{delimiter, ']'}, j + 2);
            if (end == std::string::npos) return fail(kUnmatchedBracket);
            const std::string name = p_.substr(j + 2, end - (j + 2));
            j = end + 2;
            if (delimiter == ':') {
                if (!valid_class_name(name)) return fail(kBadClassName);
                item.name = name;
                kind = Element::Class;
                return true;
            }
            std::size_t length = 0;
            if (!name.empty()) item.low = item.high = char_at(name, 0, options_.utf8, length);
            if (name.empty() || length != name.size()) return fail(kBadCollation);
            kind = delimiter == '.' ? Element::Char : Element::Equivalence;
            return true;
        }
        std::size_t length;
        item.low = item.high = char_at(p_, j, options_.utf8, length);
        j += length;
        kind = Element::Char;
        return true;
    };
    bool first = true;
    while (true) {
        if (j >= p_.size()) return fail(kUnmatchedBracket);
        if (p_[j] == ']' && !first) {
            ++j;
            break;
        }
        first = false;
        ClassItem item;
        Element kind;
        if (!element(item, kind)) return false;
        const bool range_follows = j + 1 < p_.size() && p_[j] == '-' && p_[j + 1] != ']';
        if (range_follows) {
            if (kind != Element::Char) return fail(kBadRangeEnd);
            ++j;
            if (j + 1 < p_.size() && p_[j] == '[' && (p_[j + 1] == ':' || p_[j + 1] == '=')) return fail(kBadRangeEnd);
            ClassItem end;
            Element end_kind;
            if (!element(end, end_kind)) return false;
            if (end.high < item.low) return fail(kBadRangeEnd);
            item.high = end.high;
            if (j + 1 < p_.size() && p_[j] == '-' && p_[j + 1] != ']') return fail(kBadRangeEnd);
        }
        items.push_back(item);
    }
    i_ = j;

    // A positive class that holds the line feed is kept off it by a lookahead.
    bool holds_line_feed = false;
    std::string text = negated ? "[^" : "[";
    for (const ClassItem& item : items) {
        if (!item.name.empty()) {
            holds_line_feed = holds_line_feed || item.name == "space" || item.name == "cntrl";
            if (item.name == "digit") {
                text += "0-9";  // PCRE2 counts digits of every script under UCP, grep only these
            } else if (options_.ignore_case && (item.name == "upper" || item.name == "lower")) {
                // Under -i grep lets either class take the letters of both cases, which PCRE2
                // does not do for a Unicode property.
                text += options_.utf8 ? "\\p{L&}" : "[:alpha:]";
            } else {
                text += "[:" + item.name + ":]";
            }
            continue;
        }
        holds_line_feed = holds_line_feed || (item.low <= '\n' && item.high >= '\n');
        text += hex_escape(item.low);
        if (item.high != item.low) {
            text += '-';
            text += hex_escape(item.high);
        }
    }
    if (negated) text += "\\n";
    text += "]";
    if (!negated && holds_line_feed) text = "(?:(?!\\n)" + text + ")";
    begin_atom(Atom::Simple);
    context_start_ = false;
    out_ += text;
    return true;
}

}  // namespace

Translation translate_posix(const std::string& pattern, const TranslationOptions& options) {
    return Translator(pattern, options).run();
}

std::string translate_fixed(const std::string& pattern, const TranslationOptions& options) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size();) {
        std::size_t length;
        append_literal(out, char_at(pattern, at, options.utf8, length), options);
        at += length;
    }
    return out;
}

std::string grep_case_spelling(char32_t letter) {
    switch (letter) {
        case 'i':
        case 'I':
        case 0x131: return "[i\\x{131}]";  // caseless, this also takes I
        case 0x130: return "(?-i:\\x{130})";
        case 'k':
        case 'K': return "(?-i:[kK])";
        case 0x212A: return "(?-i:\\x{212A})";
        case 0xDF: return "(?-i:\\x{DF})";
        case 0x1E9E: return "(?-i:\\x{1E9E})";
        case 0xE5:
        case 0xC5: return "(?-i:[\\x{E5}\\x{C5}])";
        case 0x212B: return "(?-i:\\x{212B})";
        case 0x398:
        case 0x3B8:
        case 0x3D1: return "(?-i:[\\x{398}\\x{3B8}\\x{3D1}])";
        case 0x3F4: return "(?-i:\\x{3F4})";
        case 0x3A9:
        case 0x3C9: return "(?-i:[\\x{3A9}\\x{3C9}])";
        case 0x2126: return "(?-i:\\x{2126})";
        default: return "";
    }
}

}  // namespace qmshgrep
