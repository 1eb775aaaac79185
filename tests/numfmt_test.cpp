/*
 * Checks the text of 64-bit numbers written with a comma after every three digits, both at natural
 * length and padded with zeros to full width. Both forms end at index 26 of the caller's buffer,
 * since 20 digits and 6 commas are the longest base 10 result. One table drives the base 10
 * checks, and a few single values cover bases 16 and 36.
 */
#include "numfmt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct GroupedCase {
    std::uint64_t value;
    const char* grouped;
    // Where the text starts in the buffer: 26 less its length, so "1,000" starts at 21 and the
    // largest value at 0.
    int grouped_index;
    const char* zero_padded;
    // The last 13 characters of the padded text, so higher digits drop out: 12345678901 gives
    // "2,345,678,901".
    const char* narrow;
};

const GroupedCase kGroupedCases[] = {
    {0, "0", 25, "00,000,000,000,000,000,000", "0,000,000,000"},
    {7, "7", 25, "00,000,000,000,000,000,007", "0,000,000,007"},
    {999, "999", 23, "00,000,000,000,000,000,999", "0,000,000,999"},
    {1000, "1,000", 21, "00,000,000,000,000,001,000", "0,000,001,000"},
    {100000, "100,000", 19, "00,000,000,000,000,100,000", "0,000,100,000"},
    {1234567, "1,234,567", 17, "00,000,000,000,001,234,567", "0,001,234,567"},
    {206908949, "206,908,949", 15, "00,000,000,000,206,908,949", "0,206,908,949"},
    {4294967296, "4,294,967,296", 13, "00,000,000,004,294,967,296", "4,294,967,296"},
    {12345678901, "12,345,678,901", 12, "00,000,000,012,345,678,901", "2,345,678,901"},
    {9223372036854775808u, "9,223,372,036,854,775,808", 1, "09,223,372,036,854,775,808",
     "6,854,775,808"},
    {18446744073709551615u, "18,446,744,073,709,551,615", 0, "18,446,744,073,709,551,615",
     "3,709,551,615"},
};

TEST(GroupedNumbers, Base10Table) {
    for (const auto& c : kGroupedCases) {
        SCOPED_TRACE(c.value);
        char buffer[kGroupedBufferSize];
        const char* grouped = grouped_text(c.value, buffer, 10);
        EXPECT_STREQ(grouped, c.grouped);
        EXPECT_EQ(grouped - buffer, c.grouped_index);
        EXPECT_EQ(buffer[26], '\0');

        char padded[kGroupedBufferSize];
        EXPECT_EQ(zero_padded_grouped_text(c.value, padded, 10), padded);
        EXPECT_STREQ(padded, c.zero_padded);
        EXPECT_STREQ(padded + kNarrowFieldIndex, c.narrow);
    }
}

TEST(GroupedNumbers, OtherBasesGroupInThreesWithLowerCaseDigits) {
    char buffer[kGroupedBufferSize];
    EXPECT_STREQ(grouped_text(4294967296, buffer, 16), "100,000,000");
    EXPECT_STREQ(zero_padded_grouped_text(255, buffer, 16), "00,000,000,000,000,000,0ff");
    EXPECT_STREQ(grouped_text(35, buffer, 36), "z");
}

}  // namespace
