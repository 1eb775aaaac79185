// Where decoded bytes go: the two Windows of the decoder core.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/byte_sink.h"
#include "codec/tokens.h"

namespace qmsh {

// Copies a match inside one contiguous buffer, source `distance` bytes before dst. When the
// source overlaps the destination the copy repeats the last `distance` bytes, exactly as a
// byte-at-a-time forward copy does.
inline void copy_match(std::uint8_t* dst, std::uint32_t distance, std::uint32_t length) {
    const std::uint8_t* src = dst - distance;
    if (distance >= length) {
        std::memcpy(dst, src, length);
    } else if (distance == 1) {
        std::memset(dst, *src, length);
    } else if (distance >= 8) {
        // Each 8-byte word reads only bytes written before it.
        std::uint32_t i = 0;
        for (; i + 8 <= length; i += 8) std::memcpy(dst + i, src + i, 8);
        for (; i < length; ++i) dst[i] = src[i];
    } else {
        for (std::uint32_t i = 0; i < length; ++i) dst[i] = src[i];
    }
}

// The history ring of the streaming decoder: output position q lives at ring[q mod 2^24], and the
// ring doubles as the output buffer. Every 1 MiB of new output is drained to the sink's drain
// function, so no byte is overwritten before it has been handed on (a token adds at most 64).
class RingWindow {
public:
    static constexpr std::uint64_t kDrainThreshold = 1u << 20;

    RingWindow(std::uint8_t* ring, ByteSink::Drain drain, void* context)
        : ring_(ring), drain_(drain), context_(context) {}

    void literals(const std::uint8_t* bytes, std::uint32_t count) {
        const std::uint32_t at = static_cast<std::uint32_t>(produced_) & kRingMask;
        if (at + count <= kRingSize) {
            std::memcpy(ring_ + at, bytes, count);
        } else {
            const std::uint32_t first = kRingSize - at;
            std::memcpy(ring_ + at, bytes, first);
            std::memcpy(ring_, bytes + first, count - first);
        }
        advance(count);
    }

    void match(std::uint32_t distance, std::uint32_t length) {
        const std::uint32_t dst = static_cast<std::uint32_t>(produced_) & kRingMask;
        const std::uint32_t src = (dst - distance) & kRingMask;
        if (dst + length <= kRingSize && src + length <= kRingSize) {
            if (src < dst) {
                copy_match(ring_ + dst, distance, length);
            } else {
                // The source lies ahead of dst in memory (one ring turn back): the bytes read are
                // old ones until the copy reaches them, as with a forward move.
                std::memmove(ring_ + dst, ring_ + src, length);
            }
        } else {
            for (std::uint32_t i = 0; i < length; ++i)
                ring_[(dst + i) & kRingMask] = ring_[(src + i) & kRingMask];
        }
        advance(length);
    }

    void prefetch(std::uint64_t ahead, std::uint32_t distance) const {
        __builtin_prefetch(ring_ + ((produced_ + ahead - distance) & kRingMask));
    }

    // Hands every byte not yet drained to the drain function. Returns false once a drain failed.
    bool drain() {
        while (drained_ < produced_ && !failed_) {
            const std::uint32_t at = static_cast<std::uint32_t>(drained_) & kRingMask;
            const std::uint64_t count = std::min<std::uint64_t>(produced_ - drained_, kRingSize - at);
            failed_ = !drain_(context_, ring_ + at, static_cast<std::size_t>(count));
            drained_ += count;
        }
        drained_ = produced_;
        return !failed_;
    }

    std::uint64_t produced() const { return produced_; }
    bool failed() const { return failed_; }

private:
    void advance(std::uint32_t count) {
        produced_ += count;
        if (produced_ - drained_ >= kDrainThreshold) drain();
    }

    std::uint8_t* ring_;
    ByteSink::Drain drain_;
    void* context_;
    std::uint64_t produced_ = 0;
    std::uint64_t drained_ = 0;
    bool failed_ = false;
};

// One linear buffer that holds the whole decoded output, growing with realloc when it fills.
// A copy from before the first byte reads zero bytes, as from a zero-filled ring.
class LinearWindow {
public:
    LinearWindow(std::uint8_t* buffer, std::uint64_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void literals(const std::uint8_t* bytes, std::uint32_t count) {
        if (!room_for(count)) return;
        std::memcpy(buffer_ + size_, bytes, count);
        size_ += count;
    }

    void match(std::uint32_t distance, std::uint32_t length) {
        if (!room_for(length)) return;
        std::uint8_t* dst = buffer_ + size_;
        if (distance <= size_) {
            copy_match(dst, distance, length);
        } else {
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::int64_t from = static_cast<std::int64_t>(size_ + i) - distance;
                dst[i] = from < 0 ? 0 : buffer_[from];
            }
        }
        size_ += length;
    }

    void prefetch(std::uint64_t ahead, std::uint32_t distance) const {
        const std::uint64_t at = size_ + ahead;
        if (at >= distance && at - distance < capacity_) __builtin_prefetch(buffer_ + (at - distance));
    }

    // Makes the buffer hold at least `capacity` bytes; false when the memory cannot be had.
    bool ensure_capacity(std::uint64_t capacity) {
        if (capacity <= capacity_) return true;
        void* grown = std::realloc(buffer_, static_cast<std::size_t>(capacity));
        if (grown == nullptr) {
            out_of_memory_ = true;
            return false;
        }
        buffer_ = static_cast<std::uint8_t*>(grown);
        capacity_ = capacity;
        return true;
    }

    std::uint8_t* data() const { return buffer_; }
    std::uint64_t size() const { return size_; }
    std::uint64_t capacity() const { return capacity_; }
    bool out_of_memory() const { return out_of_memory_; }

private:
    bool room_for(std::uint32_t count) {
        if (size_ + count <= capacity_) return true;
        return !out_of_memory_ && ensure_capacity(std::max(capacity_ * 2, size_ + count));
    }

    std::uint8_t* buffer_;
    std::uint64_t capacity_;
    std::uint64_t size_ = 0;
    bool out_of_memory_ = false;
};

}  // namespace qmsh
