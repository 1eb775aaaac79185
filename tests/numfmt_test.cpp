#include "numfmt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct GroupedCase {
    std::uint64_t value;
    const char* grouped;
    int grouped_index;
    const char* zero_padded;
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
        const char* grouped = _ui64toaVESKcomma(c.value, buffer, 10);
        EXPECT_STREQ(grouped, c.grouped);
        EXPECT_EQ(grouped - buffer, c.grouped_index);
        EXPECT_EQ(buffer[26], '\0');

        char padded[kGroupedBufferSize];
        EXPECT_EQ(_ui64toaVESKzerocomma(c.value, padded, 10), padded);
        EXPECT_STREQ(padded, c.zero_padded);
        EXPECT_STREQ(padded + kNarrowFieldIndex, c.narrow);
    }
}

TEST(GroupedNumbers, OtherBasesGroupInThreesWithLowerCaseDigits) {
    char buffer[kGroupedBufferSize];
    EXPECT_STREQ(_ui64toaVESKcomma(4294967296, buffer, 16), "100,000,000");
    EXPECT_STREQ(_ui64toaVESKzerocomma(255, buffer, 16), "00,000,000,000,000,000,0ff");
    EXPECT_STREQ(_ui64toaVESKcomma(35, buffer, 36), "z");
}

TEST(PlainConverters, DigitsAndSigns) {
    struct Case {
        std::int64_t value;
        int base;
        const char* expected;
    };
    const Case cases[] = {
        {255, 16, "ff"},
        {-1, 10, "-1"},
        {-1, 16, "ffffffffffffffff"},
        {-5, 16, "fffffffffffffffb"},
        {INT64_MIN, 10, "-9223372036854775808"},
        {0, 2, "0"},
        {5, 2, "101"},
    };
    for (const auto& c : cases) {
        char buffer[66];
        EXPECT_STREQ(_i64toaVESK(c.value, buffer, c.base), c.expected) << c.value << " base " << c.base;
    }
    char buffer[66];
    EXPECT_STREQ(_ui64toaVESK(255, buffer, 16), "ff");
    EXPECT_STREQ(_ui64toaVESK(18446744073709551615u, buffer, 10), "18446744073709551615");
    x64toaVESK(0, buffer, 10, 1);
    EXPECT_STREQ(buffer, "-0");
    x64toaVESK(static_cast<std::uint64_t>(-42), buffer, 10, 1);
    EXPECT_STREQ(buffer, "-42");
}

}  // namespace
