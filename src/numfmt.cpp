#include "numfmt.h"

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int kTextEnd = kGroupedBufferSize - 1;  // index of the NUL
constexpr int kMaxGroupedDigits = 20;

// Writes the digit string of value at buffer's start, most significant first, NUL behind it.
// Returns the number of digits.
int convert_digits(std::uint64_t value, char* buffer, std::uint32_t base) {
    int count = 0;
    do {
        buffer[count++] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    buffer[count] = '\0';
    for (int low = 0, high = count - 1; low < high; ++low, --high) {
        const char digit = buffer[low];
        buffer[low] = buffer[high];
        buffer[high] = digit;
    }
    return count;
}

}  // namespace

char* grouped_text(std::uint64_t value, char* buffer, std::int32_t base) {
    const int count = convert_digits(value, buffer, static_cast<std::uint32_t>(base));
    buffer[kTextEnd] = '\0';
    // Right to left: the write index never overtakes a digit still to be read (20 digits max).
    int out = kTextEnd;
    for (int taken = 1; taken <= count; ++taken) {
        buffer[--out] = buffer[count - taken];
        if (taken % 3 == 0 && taken < count) buffer[--out] = ',';
    }
    return buffer + out;
}

char* zero_padded_grouped_text(std::uint64_t value, char* buffer, std::int32_t base) {
    const int count = convert_digits(value, buffer, static_cast<std::uint32_t>(base));
    buffer[kTextEnd] = '\0';
    int out = kTextEnd;
    for (int k = 1; k <= kMaxGroupedDigits; ++k) {
        buffer[--out] = k <= count ? buffer[count - k] : '0';
        if (k % 3 == 0 && k < 19) buffer[--out] = ',';
    }
    return buffer;
}
