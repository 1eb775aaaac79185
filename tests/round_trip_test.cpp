// Compression and decompression through the built program: every input comes back byte for
// byte, in both compressing modes, and the console shows one progress line per block.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <regex>
#include <string>

#include "generated_inputs.h"
#include "test_support.h"

namespace {

// Must equal the program's block size: the expected progress lines and the sizes of the boundary
// cases are computed from it.
constexpr std::size_t kBlock = 16777216;

std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 16777216 gets them at i =
        // 2 and i = 5. The test on i keeps one from leading 777777.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// What standard output must hold for an input of `size` bytes, as a pattern.
std::string expected_console(std::uint64_t size, std::uint64_t compressed_size) {
    // The bar and the backslash are escaped because these strings go into a regular expression.
    static const char* const spinner[] = {"\\|", "/", "-", "\\\\"};
    std::string pattern = "[^\n]*\nHTSIZE: 268435456slots x 4bytes = 1024MB\n";
    std::uint64_t block = 0;
    // An empty input makes no turn, hence no progress line. For 34332209 bytes there are three,
    // the last for 777,777 bytes at position 33,554,432.
    for (std::uint64_t at = 0; at < size; at += kBlock, ++block) {
        pattern += spinner[block % 4];
        pattern += "; Compressing block of size ";
        pattern += grouped(std::min<std::uint64_t>(kBlock, size - at));
        pattern += " at position ";
        pattern += grouped(at);
        pattern += " at [0-9,]+KB/s \\.\\.\\.                    \r";
    }
    pattern += '\n';
    pattern += std::to_string(size);
    pattern += " -> ";
    pattern += std::to_string(compressed_size);
    // Rate and time vary from run to run, so they match by form. The twelve lines of statistics
    // may say anything, but their number is fixed, as regex_match has to consume the whole text.
    pattern += " in [0-9]+\\.[0-9]{2} seconds\n\nSome stats:\n(.*\n){12}";
    return pattern;
}

struct RoundTripCase {
    const char* name;
    // A generator instead of the bytes, so that a large input exists just while its own test runs.
    std::function<Bytes(std::mt19937_64&)> make;
};

// Mostly long copies, so that inputs of several blocks stay quick to compress.
Bytes cheap_text(std::mt19937_64& random, std::size_t size) {
    Bytes input = words_text(random, std::min<std::size_t>(size, 1 << 18));
    append_far_copies(random, input, size - input.size());
    return input;
}

const RoundTripCase kCases[] = {
    {"empty", [](auto&) { return Bytes{}; }},
    {"one byte", [](auto&) { return Bytes{0xA7}; }},
    {"random bytes",
     [](auto& random) {
         Bytes input(300000);
         for (auto& b : input) b = static_cast<std::uint8_t>(random());
         return input;
     }},
    {"long runs", [](auto& random) { return runs_and_noise(random, 1 << 21); }},
    {"english-like text", [](auto& random) { return words_text(random, 3 << 20); }},
    {"one block less a byte", [](auto& random) { return cheap_text(random, kBlock - 1); }},
    {"one full block", [](auto& random) { return cheap_text(random, kBlock); }},
    {"one block and a byte", [](auto& random) { return cheap_text(random, kBlock + 1); }},
    {"three blocks", [](auto& random) { return cheap_text(random, 2 * kBlock + 777777); }},
};

// googletest finds this through the type's namespace; without it a failure would show the struct's
// raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, BothModesGiveTheInputBack) {
    // A new engine with a fixed seed, so an input does not depend on which cases ran before.
    std::mt19937_64 random(424242);
    const Bytes input = GetParam().make(random);
    TempDir dir;
    write_file(dir / "in", input);
    for (const char* mode : {"c", "C"}) {
        SCOPED_TRACE(mode);
        const ProgramResult compressed = run_program({mode, (dir / "in").string(), (dir / "qmsh").string()});
        ASSERT_EQ(compressed.status, 0) << compressed.err;
        const Bytes qmsh = read_file(dir / "qmsh");
        const std::uint64_t compressed_size = qmsh.size();
        // Holds for the sizes 1 and 16777217. The minimum of two bytes keeps the index size() - 2
        // from wrapping around.
        if (input.size() % kBlock == 1) {
            // A block of one byte is a literal run of its own at the very end.
            ASSERT_GE(qmsh.size(), 2u);
            EXPECT_EQ(qmsh[qmsh.size() - 2], 0x00);
            EXPECT_EQ(qmsh.back(), input.back());
        }
        EXPECT_TRUE(std::regex_match(compressed.out, std::regex(expected_console(input.size(), compressed_size))))
            << compressed.out;
        const ProgramResult decoded = run_program({"d", (dir / "qmsh").string(), (dir / "back").string()});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.err, "");
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print bytes of both vectors on a
        // mismatch.
        EXPECT_TRUE(read_file(dir / "back") == input);
    }
}

// googletest takes letters, digits and underscores in these names, while the case names hold
// spaces.
INSTANTIATE_TEST_SUITE_P(Inputs, RoundTrip, testing::ValuesIn(kCases), [](const auto& info) { return test_name(info.param.name); });

}  // namespace
