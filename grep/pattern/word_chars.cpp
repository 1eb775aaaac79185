/*
 * Decodes UTF-8 strictly and, on top of that, tells whether the character on either side of an
 * offset belongs to a word. ASCII is decided by a fixed test, and other characters by the C
 * library's tables once decoded. Malformed or cut-off sequences count as no word character, and
 * outside UTF-8 neither do bytes from 0x80 up.
 */
#include "pattern/word_chars.h"

#include <cwctype>

#if !defined(_WIN32)
#include <locale.h>
#include <wctype.h>
#endif

namespace qmshgrep {

static bool ascii_word(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '_';
}

// `at` must be below `size`. Returns the length in bytes, or 0 for a malformed sequence, leaving
// `code_point` unset. E2 82 AC gives 0x2, then 0x82, then 0x20AC, with length 3.
std::size_t decode_utf8(const std::uint8_t* text, std::size_t size, std::size_t at, char32_t& code_point) {
    const std::uint8_t lead = text[at];
    std::size_t length;
    char32_t value;
    char32_t least;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        // A stray continuation byte, or a lead byte that could begin only an overlong or
        // out-of-range sequence.
        return 0;
    }
    if (size - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[at + i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (text[at + i] & 0x3F);
    }
    // `least` refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800. Surrogates are
    // refused as well.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code_point = value;
    return length;
}

bool wide_alnum(char32_t code_point) {
#if defined(_WIN32)
    // wchar_t holds 16 bits here, and the C library's tables are the system code page's.
    return code_point <= 0xFFFF && std::iswalnum(static_cast<wint_t>(code_point));
#else
    // The locale grep's tables come from, whatever locale the calling program has set.
    static const locale_t utf8_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // Where the system has no C.UTF-8, the program's current locale decides.
    if (utf8_locale == static_cast<locale_t>(0)) return std::iswalnum(static_cast<wint_t>(code_point));
    return iswalnum_l(static_cast<wint_t>(code_point), utf8_locale);
#endif
}

bool splits_character(const std::uint8_t* text, std::size_t size, std::size_t at) {
    if (at == 0 || at >= size || (text[at] & 0xC0) != 0x80) return false;
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        if ((text[at - back] & 0xC0) == 0x80) continue;
        char32_t code_point;
        // For C3 A9 and `at` 1, the length 2 exceeds the one byte stepped back, so the offset is
        // inside the character. A malformed sequence gives 0 and is not split.
        return decode_utf8(text, size, at - back, code_point) > back;
    }
    return false;
}

bool word_char_before(const std::uint8_t* text, std::size_t at, bool utf8) {
    if (at == 0) return false;
    const std::uint8_t last = text[at - 1];
    if (last < 0x80 || !utf8) return ascii_word(last);
    if ((last & 0xC0) != 0x80) return false;
    // A continuation byte: its sequence starts at most three bytes back and must end at `at`.
    for (std::size_t back = 2; back <= 4 && back <= at; ++back) {
        const std::uint8_t byte = text[at - back];
        if ((byte & 0xC0) == 0x80) continue;
        char32_t code_point;
        // The length must equal the distance: in C3 A9 A9 the lead is three bytes back but its
        // character takes two, so the last byte is a stray one.
        return decode_utf8(text, at, at - back, code_point) == back && wide_alnum(code_point);
    }
    return false;
}

bool word_char_at(const std::uint8_t* text, std::size_t size, std::size_t at, bool utf8) {
    if (at >= size) return false;
    if (text[at] < 0x80 || !utf8) return ascii_word(text[at]);
    char32_t code_point;
    // The length is tested first because `code_point` is set only on success.
    return decode_utf8(text, size, at, code_point) != 0 && wide_alnum(code_point);
}

}  // namespace qmshgrep
