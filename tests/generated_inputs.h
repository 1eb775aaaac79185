// Generated inputs for the compressor's tests, which give the match finder much to decide: ties,
// near and far candidates, stale and never-written slots, cut-offs, and both stops of mode C.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

// Words of a random vocabulary, frequent ones far more often, with line ends of both kinds.
inline Bytes words_text(std::mt19937_64& random, std::size_t size) {
    std::vector<std::string> vocabulary;
    for (int w = 0; w < 3000; ++w) {
        std::string word;
        const int length = 1 + static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) word += static_cast<char>('a' + random() % 26);
        vocabulary.push_back(word);
    }
    Bytes out;
    out.reserve(size + 16);
    while (out.size() < size) {
        // Cubing a uniform draw favours the first words, as in real text.
        const double u = static_cast<double>(random() % 1000000) / 1000000.0;
        const std::string& word = vocabulary[static_cast<std::size_t>(u * u * u * vocabulary.size())];
        out.insert(out.end(), word.begin(), word.end());
        const auto r = random() % 20;
        if (r == 0) {
            out.push_back('\r');
            out.push_back('\n');
        } else if (r == 1) {
            out.push_back('.');
            out.push_back('\n');
        } else {
            out.push_back(' ');
        }
    }
    out.resize(size);
    return out;
}

inline Bytes two_letters(std::mt19937_64& random, std::size_t size) {
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>('a' + (random() & 1));
    return out;
}

inline Bytes runs_and_noise(std::mt19937_64& random, std::size_t size) {
    Bytes out;
    while (out.size() < size) {
        const auto kind = random() % 4;
        const std::size_t length = 1 + random() % (kind == 0 ? 400 : 40);
        if (kind == 0) out.insert(out.end(), length, static_cast<std::uint8_t>(random() % 3));
        else if (kind == 1) out.insert(out.end(), length, static_cast<std::uint8_t>(random()));
        else
            for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>(random()));
    }
    out.resize(size);
    return out;
}

// Little-endian counters and records: many short matches at small and middle distances.
inline Bytes records(std::mt19937_64& random, std::size_t size) {
    Bytes out;
    std::uint32_t counter = static_cast<std::uint32_t>(random());
    while (out.size() < size) {
        counter += 1 + static_cast<std::uint32_t>(random() % 3);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(counter >> (8 * i)));
        out.push_back(static_cast<std::uint8_t>(random() % 4));
        const char* tags[] = {"name=", "size=", "kind=", "flag="};
        const char* tag = tags[random() % 4];
        out.insert(out.end(), tag, tag + 5);
        if (random() % 50 == 0) out.insert(out.end(), 70000 + random() % 1000, 0);
    }
    out.resize(size);
    return out;
}

// Appends copies of earlier stretches from up to 16 MiB back, lightly mutated, so that matches
// reach into the window half and slots from older blocks point at bytes that have moved on.
inline void append_far_copies(std::mt19937_64& random, Bytes& out, std::size_t size) {
    const std::size_t target = out.size() + size;
    while (out.size() < target) {
        const std::size_t back = 1 + random() % std::min<std::size_t>(out.size(), 16777300);
        const std::size_t length = 1 + random() % 3000;
        const std::size_t from = out.size() - back;
        for (std::size_t i = 0; i < length && out.size() < target; ++i) out.push_back(out[from + i]);
        if (random() % 3 == 0) out.push_back(static_cast<std::uint8_t>(random()));
    }
}


// Sentences built from a few phrases, some with a number in them: many repeats of varied length
// at every distance, as in a long document.
inline Bytes sentences(std::mt19937_64& random, std::size_t size) {
    static const char* const subjects[] = {"The parser", "A reader", "Every block", "The old table",
                                           "Our window", "This thread", "A careful writer", "The match finder"};
    static const char* const verbs[] = {"copies", "skips", "reads", "enters", "compares", "keeps", "moves", "finds"};
    static const char* const objects[] = {"the next byte", "every slot", "a long match", "the literal run",
                                          "its bucket", "the window half", "a stale hint", "the last token"};
    static const char* const endings[] = {" before the end", " at once", " again", " in order",
                                          "", " twice", " without a pause", " near the start"};
    Bytes out;
    out.reserve(size + 128);
    while (out.size() < size) {
        std::string sentence = std::string(subjects[random() % 8]) + " " + verbs[random() % 8] + " ";
        if (random() % 6 == 0) sentence += std::to_string(random() % 100000) + " times ";
        sentence += std::string(objects[random() % 8]) + endings[random() % 8];
        sentence += random() % 5 == 0 ? ".\n" : ". ";
        out.insert(out.end(), sentence.begin(), sentence.end());
    }
    out.resize(size);
    return out;
}

inline Bytes random_bytes(std::mt19937_64& random, std::size_t size) {
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

// Stretches of sentences and of random bytes, each up to 20,000 bytes, in turn.
inline Bytes sentences_and_noise(std::mt19937_64& random, std::size_t size) {
    Bytes out;
    for (bool text = true; out.size() < size; text = !text) {
        const Bytes part = text ? sentences(random, 1 + random() % 20000) : random_bytes(random, 1 + random() % 20000);
        out.insert(out.end(), part.begin(), part.end());
    }
    out.resize(size);
    return out;
}

#ifndef QUILLMARSH_SANITIZED
// A whole block and a second one of 5 bytes, for the command-line runs that compare thread counts.
inline constexpr std::size_t kTwoBlockInputSize = 16777216 + 5;
#else
// The sanitizers make the program many times slower: a short input of two batches.
inline constexpr std::size_t kTwoBlockInputSize = 400000;
#endif

// A megabyte of sentences and noise, then far copies of it up to kTwoBlockInputSize bytes.
inline Bytes two_block_input(std::mt19937_64& random) {
    Bytes input = sentences_and_noise(random, 1 << 20);
    append_far_copies(random, input, kTwoBlockInputSize - input.size());
    return input;
}
