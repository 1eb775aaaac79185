// The decoders under test, and a plain reference that follows the reading rules byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "test_support.h"

// The reading rules as written: one input byte at a time, every output byte through a zero-filled
// 16 MiB history ring. Slow and obviously right.
inline Bytes reference_decode(const Bytes& stream, bool* ends_inside_token = nullptr) {
    std::vector<std::uint8_t> ring(std::size_t{1} << 24, 0);
    Bytes out;
    std::uint64_t p = 0;
    auto output = [&](std::uint8_t c) {
        ring[p & 0xFFFFFF] = c;
        out.push_back(c);
        ++p;
    };
    enum { Header, Literal, Distance } expect = Header;
    std::uint32_t literal_left = 0, length = 0, distance_left = 0, acc = 0;
    for (std::uint8_t b : stream) {
        if (expect == Header) {
            if (b <= 0x3F) {
                literal_left = b + 1u;
                expect = Literal;
            } else if (b <= 0x7F) {
                length = (b >> 3) - 4u;
                acc = b & 7u;
                distance_left = 1;
                expect = Distance;
            } else {
                length = (b & 0x3Fu) + 1;
                acc = 0;
                distance_left = b <= 0xBF ? 2 : 3;
                expect = Distance;
            }
        } else if (expect == Literal) {
            output(b);
            if (--literal_left == 0) expect = Header;
        } else {
            acc = (acc << 8) | b;
            if (--distance_left == 0) {
                const std::uint64_t d = acc + 1u;
                const std::uint64_t s = p;
                for (std::uint64_t i = 0; i < length; ++i) output(ring[(s + i - d) & 0xFFFFFF]);
                expect = Header;
            }
        }
    }
    if (ends_inside_token != nullptr) *ends_inside_token = expect != Header;
    return out;
}

// The streaming decoder's path: the core over slices of `slice` bytes into the history ring.
inline Bytes ring_decode(const Bytes& stream, std::size_t slice, bool* ends_inside_token = nullptr) {
    std::vector<std::uint8_t> ring(qmsh::RingWindow::kBufferSize, 0);
    Bytes out;
    qmsh::RingWindow window(ring.data(), append_to_bytes, &out);
    qmsh::ReaderState state;
    for (std::size_t at = 0; at < stream.size(); at += slice) {
        const std::size_t end = std::min(stream.size(), at + slice);
        qmsh::read_tokens(state, window, stream.data() + at, stream.data() + end);
    }
    window.drain();
    if (ends_inside_token != nullptr) *ends_inside_token = state.inside_token();
    return out;
}

// The in-memory decoder's path: the core over slices into one growing linear buffer.
inline Bytes linear_decode(const Bytes& stream, std::size_t slice, std::uint64_t initial_capacity = 64) {
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(initial_capacity, 1));
    qmsh::LinearWindow window(buffer, initial_capacity);
    qmsh::ReaderState state;
    for (std::size_t at = 0; at < stream.size(); at += slice) {
        const std::size_t end = std::min(stream.size(), at + slice);
        qmsh::read_tokens(state, window, stream.data() + at, stream.data() + end);
    }
    Bytes out(window.data(), window.data() + window.size());
    std::free(window.data());
    return out;
}
