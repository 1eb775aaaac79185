/*
 * Builds the texts that tests search and their compressed forms. Every text lives in a
 * function-local static, built on the first call and returned by reference afterwards, so its
 * address stays the same for the whole run. packed_of and pieces_of rely on that: they remember
 * streams by the text's address, not by its content. Give them only a text that outlives the
 * caches and no longer changes, never a temporary. The larger texts come from generators with
 * fixed seeds, with markers then laid over chosen offsets.
 */
#include "grep_fixtures.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string_view>

#include "generated_inputs.h"
#include "quillmarsh/qmsh.h"

namespace {

// The part size of pieces_of.
constexpr std::size_t kPart = std::size_t{256} << 10;

Bytes compressed(const Bytes& text) {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    // One thread is the fastest for the large texts here: they are few blocks, and every thread
    // would first fault in a match table of its own.
    options.threads = 1;
    Bytes out(qmsh_compress_bound(text.size()));
    std::size_t size = 0;
    if (qmsh_compress(text.data(), text.size(), out.data(), out.size(), &size, &options) != QMSH_OK)
        throw std::runtime_error("the library could not compress a fixture");
    // The buffer was allocated at the bound for this input size; only the bytes written are kept.
    out.resize(size);
    return out;
}

void append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Numbered lines of a few words, each line `separator`-ended, up to `size` bytes.
Bytes numbered_lines(std::size_t size, const std::string& separator) {
    static const char* const words[] = {"marsh", "reed", "heron", "tide", "sluice", "peat", "willow", "eel"};
    // A fixed seed and the engine's raw output, with no library distribution, give the same text
    // on every platform.
    std::mt19937_64 random(7);
    Bytes out;
    // The last line may overshoot the size before it is cut. The slack covers it: at most 29 words
    // of up to 7 characters with their space make 203, plus the number and the separator.
    out.reserve(size + 256);
    for (std::size_t line = 0; out.size() < size; ++line) {
        std::string text = "line " + std::to_string(line);
        for (std::size_t n = random() % 30; n > 0; --n) text += std::string(" ") + words[random() % 8];
        append(out, text + separator);
    }
    // This usually cuts the last line short, so the result need not end in a separator.
    out.resize(size);
    return out;
}

// Overwrites the text with kMarker so that its middle falls on `position`.
void lay_marker(Bytes& text, std::size_t position) {
    // The marker must fit on both sides of the position. It replaces bytes and inserts none, so
    // offsets stay put, but a line feed under it is lost and two lines join.
    const auto start = static_cast<std::ptrdiff_t>(position - kMarker.size() / 2);
    std::copy(kMarker.begin(), kMarker.end(), text.begin() + start);
}

}  // namespace

const Bytes& packed_of(const Bytes& text) {
    static std::mutex mutex;
    static std::map<const Bytes*, Bytes> streams;
    const std::lock_guard lock(mutex);
    // Looked up first because the argument of emplace would compress the text even when its stream
    // is already there. The lock is held meanwhile, so a second caller waits for the stream.
    auto it = streams.find(&text);
    if (it == streams.end()) it = streams.emplace(&text, compressed(text)).first;
    return it->second;
}

// The result is a row of separately compressed streams, one for each 256 KiB of text: 21 MiB and
// 123 bytes give 84 full parts and one of 123 bytes. An empty text gives no stream at all.
const Bytes& pieces_of(const Bytes& text) {
    static std::mutex mutex;
    static std::map<const Bytes*, Bytes> streams;
    static std::map<std::size_t, Bytes> parts;  // by the part's hash: a repeated part is compressed once
    const std::lock_guard lock(mutex);
    auto it = streams.find(&text);
    if (it != streams.end()) return it->second;
    Bytes stream;
    for (std::size_t at = 0; at < text.size(); at += kPart) {
        const std::size_t size = std::min(kPart, text.size() - at);
        const std::string_view part(reinterpret_cast<const char*>(text.data() + at), size);
        Bytes& packed = parts[std::hash<std::string_view>{}(part)];
        // An empty entry is one that operator[] has just made for a new part.
        if (packed.empty()) packed = compressed(Bytes(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                      text.begin() + static_cast<std::ptrdiff_t>(at + size)));
        stream.insert(stream.end(), packed.begin(), packed.end());
    }
    // Map nodes do not move, so references handed out earlier survive later insertions.
    return streams.emplace(&text, std::move(stream)).first->second;
}

const Bytes& verses() {
    static const Bytes text = bytes_of(
        "alpha beta gamma\n"
        "Beta Alpha\n"
        "alphabet soup\n"
        "one\n"
        "two\n"
        "three\n"
        "the gamma ray\n"
        "a.b and a*b\n"
        "what? e+?|{ and (x)\n"
        "-x marks the spot\n"
        "\n"
        "delta\n"
        "four\n"
        "five\n"
        "six\n"
        "beta\n"
        "epsilon alpha alpha\n"
        "seven\n"
        "ALPHA\n"
        "eight\n"
        "nine\n"
        "ten\n"
        "alpha\n");
    return text;
}

const Bytes& sentences_text() {
    static const Bytes text = [] {
        std::mt19937_64 random(26);
        return sentences(random, 100000);
    }();
    return text;
}

const Bytes& crlf_text() {
    static const Bytes text = [] {
        Bytes out;
        for (std::uint8_t byte : sentences_text()) {
            if (byte == '\n') out.push_back('\r');
            out.push_back(byte);
        }
        return out;
    }();
    return text;
}

const Bytes& unterminated() {
    static const Bytes text = bytes_of("first alpha\nsecond line\nlast alpha line, without its line feed");
    return text;
}

const Bytes& with_zero_byte() {
    static const Bytes text = bytes_of(std::string("alpha one\nbeta\0two\nalpha three\n", 29));
    return text;
}

// The byte 0xFF occurs in no UTF-8 sequence, so only the second line is invalid.
const Bytes& invalid_utf8() {
    static const Bytes text = bytes_of("alpha one\nbeta \xFF two\nalpha three\n");
    return text;
}

const Bytes& non_ascii() {
    // A literal is split where the next letter is a hexadecimal digit, which the escape would
    // otherwise swallow.
    static const Bytes text = bytes_of(
        "\xC3\x84rger im B\xC3\xBCro\n"          // Ärger im Büro
        "\xC3\xA4rger\n"                         // ärger
        "\xC3\x89""COLE\n"                       // ÉCOLE
        "\xC3\xA9""cole normale\n"               // école normale
        "stra\xC3\x9F""e\n"                      // straße
        "STRASSE\n"
        "na\xC3\xAFve \xC3\x96lung\n"            // naïve Ölung
        "\xC3\x96l und lung\n"                   // Öl und lung
        "\xCF\x80 und \xCE\xA0\n");              // π und Π
    return text;
}

const Bytes& no_match() {
    static const Bytes text = bytes_of("nothing to see here\n");
    return text;
}

const Bytes& empty_text() {
    static const Bytes text;
    return text;
}

const Bytes& pattern_lines() {
    static const Bytes text = bytes_of("gamma\nfive\n");
    return text;
}

const Bytes& many_patterns() {
    static const Bytes text =
        bytes_of("Parser\nstale hint\nTWICE\nbucket\nwindow half\nfinder\nOld table\nskips\nthread\nlast token\n"
                 "gamma\nEight\n");
    return text;
}

const Bytes& across_boundaries() {
    static const Bytes text = [] {
        Bytes out = numbered_lines((21u << 20) + 123, "\n");
        // Each marker straddles a whole MiB; the 123 extra bytes leave room for the second half of
        // the last one.
        for (std::size_t mib = 1; mib <= 21; ++mib) lay_marker(out, mib << 20);
        return out;
    }();
    return text;
}

// The three pieces are one block of pieces_of's part size repeated, changed in a few parts only,
// so that the fixture's compression is quick under the sanitizers too.
const Bytes& three_pieces() {
    static const Bytes text = [] {
        constexpr std::size_t kUnit = std::size_t{1} << 24;
        Bytes block = numbered_lines(kPart, "\n");
        // The count advances only at line feeds. Centring the marker its own length before the
        // feed leaves that feed intact.
        for (std::size_t at = 0, line = 0; at < block.size(); ++at)
            if (block[at] == '\n' && ++line % 700 == 0) lay_marker(block, at - kMarker.size());
        // The loop stops at 38.5 MiB, which is exactly 154 copies of the block.
        Bytes out;
        while (out.size() < 2 * kUnit + (std::size_t{13} << 19)) out.insert(out.end(), block.begin(), block.end());
        lay_marker(out, kUnit);
        // A line of 3 MiB across the second boundary.
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(2 * kUnit - (std::size_t{3} << 19)),
                     out.begin() + static_cast<std::ptrdiff_t>(2 * kUnit + (std::size_t{3} << 19)), '\n', ' ');
        // Line feeds from 30.5 to 33.5 MiB are spaces by now, so this marker lies in the middle of
        // the long line.
        lay_marker(out, 2 * kUnit);
        // Written over the tail, so the size does not change; the leading line feed ends whatever
        // line was there.
        const std::string last = "\nthe last line, " + kMarker + ", has no line feed";
        std::copy(last.begin(), last.end(), out.end() - static_cast<std::ptrdiff_t>(last.size()));
        return out;
    }();
    return text;
}

const Bytes& three_pieces_with_zero_byte() {
    static const Bytes text = [] {
        Bytes out = three_pieces();
        // This is offset 30 MiB, half a MiB before the long line begins.
        out[(std::size_t{1} << 25) - (std::size_t{2} << 20)] = '\0';
        return out;
    }();
    return text;
}

const Bytes& longer_than_history() {
    static const Bytes text = [] {
        // With "; " as separator the numbered items form one line of over 17 MiB, ended only by
        // the push_back below.
        Bytes out = numbered_lines((17u << 20) + 1000, "; ");
        lay_marker(out, 100);
        lay_marker(out, 1u << 24);
        lay_marker(out, out.size() - 100);
        out.push_back('\n');
        append(out, "a short line after it, " + kMarker + "\n");
        return out;
    }();
    return text;
}
