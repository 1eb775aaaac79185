// The decoders under test, and a plain reference that follows the reading rules byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/output_windows.h"
#include "codec/token_reader.h"
#include "quillmarsh/qmsh.h"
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

// The streaming decoder's path: the core over slices of `slice` bytes into the history ring. The
// ring starts out full of bytes other than zero, as an earlier stream leaves it: a copy from
// before the start must read zeros by the window's rule, not from the memory.
inline Bytes ring_decode(const Bytes& stream, std::size_t slice, bool* ends_inside_token = nullptr) {
    std::vector<std::uint8_t> ring(qmsh::RingWindow::kBufferSize, 0xEE);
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

// The caller-owned linear buffer's path, through the C API: slices of `slice` bytes into a buffer
// of `initial_capacity` bytes that grows (and moves) whenever a token does not fit, as mode D's
// does. Every call's output must begin with what the earlier calls produced.
inline Bytes linear_decode(const Bytes& stream, std::size_t slice, std::size_t initial_capacity = 64,
                           bool* ends_inside_token = nullptr) {
    qmsh_linear_decompressor* decompressor = nullptr;
    if (qmsh_linear_decompressor_create(&decompressor) != QMSH_OK) return {};
    Bytes buffer(initial_capacity, 0xEE);
    std::size_t produced = 0;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t size = std::min(slice, stream.size() - at);
        std::size_t used = 0;
        const qmsh_status status = qmsh_linear_decompressor_write(decompressor, stream.data() + at, size, &used,
                                                                  buffer.data(), buffer.size(), &produced);
        at += used;
        if (status == QMSH_ERROR_OUTPUT_TOO_SMALL) {
            Bytes grown(buffer.size() + 1 + buffer.size() / 2, 0xEE);
            std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced), grown.begin());
            buffer.swap(grown);
        } else if (status != QMSH_OK || used != size) {
            break;
        }
    }
    if (ends_inside_token != nullptr) *ends_inside_token = qmsh_linear_decompressor_inside_token(decompressor) != 0;
    qmsh_linear_decompressor_free(decompressor);
    buffer.resize(produced);
    return buffer;
}

// The one-shot call into a buffer of `capacity` bytes followed by guard bytes; `guard_intact`
// says whether the call left every guard byte as it was.
struct OneShot {
    qmsh_status status;
    Bytes output;  // the first output_size bytes
    bool guard_intact;
};

inline OneShot one_shot_decode(const Bytes& stream, std::size_t capacity) {
    constexpr std::uint8_t kGuard = 0xA5;
    constexpr std::size_t kGuardBytes = 128;
    Bytes buffer(capacity + kGuardBytes, kGuard);
    std::size_t produced = 0;
    const qmsh_status status = qmsh_decompress(stream.data(), stream.size(), buffer.data(), capacity, &produced);
    const bool intact = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity), buffer.end(),
                                    [](std::uint8_t b) { return b == kGuard; });
    buffer.resize(std::min(produced, capacity));
    return {status, buffer, intact && produced <= capacity};
}

// Streaming decompression through the C API, the stream handed over in the pieces that `cuts`
// (increasing offsets) mark.
inline Bytes streaming_decode(const Bytes& stream, const std::vector<std::size_t>& cuts,
                              qmsh_status* finish_status = nullptr) {
    Bytes out;
    qmsh_decompressor* decompressor = nullptr;
    const auto append = [](void* context, const void* bytes, size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(bytes);
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), from, from + size);
        return 0;
    };
    if (qmsh_decompressor_create(append, &out, &decompressor) != QMSH_OK) return {};
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        qmsh_decompressor_write(decompressor, stream.data() + at, cut - at);
        at = cut;
    }
    qmsh_decompressor_write(decompressor, stream.data() + at, stream.size() - at);
    const qmsh_status status = qmsh_decompressor_finish(decompressor);
    if (finish_status != nullptr) *finish_status = status;
    qmsh_decompressor_free(decompressor);
    return out;
}
