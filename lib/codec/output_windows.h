// Where decoded bytes go: the two Windows of the decoder core.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/byte_sink.h"
#include "codec/tokens.h"
#include "codec/wild_copy.h"

namespace qmsh {

// The history ring of the streaming decoder, which doubles as its output buffer.
//
// The ring is longer than the 16 MiB window by the room that the writes ahead of the cursor and
// the output not yet drained take, so neither ever reaches a byte that a match may still copy.
// A slack area behind the ring's end takes the wild copies of the tokens that start near it;
// the bytes that belong to the ring's start are then moved there, and the cursor wraps. A match
// whose source runs over the ring's end goes through the careful path. Every 1 MiB of new output
// is drained to the sink's drain function.
//
// The ring index of an output byte is its position modulo kLength, so the stream's first turn is
// the one where the position is below kLength. A match on it whose source lies before the start
// reads zero bytes there, whatever the ring holds: a stream may start on a ring that an earlier
// one filled, and nothing has to be cleared for it. A stream entered at one of its pieces refuses
// such a match instead: its bytes there are those of the stream before the piece, which the ring
// never had.
class RingWindow {
public:
    static constexpr std::uint32_t kSlack = 4096;
    static constexpr std::uint32_t kLength = kRingSize + (2u << 20) - kSlack;
    // Zero-filled bytes that the window needs: the ring and its slack, 18 MiB.
    static constexpr std::size_t kBufferSize = std::size_t{kLength} + kSlack;
    static constexpr std::uint64_t kDrainThreshold = 1u << 20;

    RingWindow(std::uint8_t* buffer, ByteSink::Drain drain, void* context)
        : ring_(buffer), drain_(drain), context_(context) {
        settle();
    }

    bool literals(const std::uint8_t* bytes, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            ring_[at_] = bytes[i];
            at_ = next(at_);
        }
        produced_ += count;
        settle();
        return true;
    }

    bool match(std::uint32_t distance, std::uint32_t length) {
        if (distance > produced_ && refuses_before_start_) {
            refused_ = true;
            return false;
        }
        const std::uint32_t zeros = zeros_before_start(produced_, distance, length);
        std::uint32_t from = back(at_, distance);
        for (std::uint32_t i = 0; i < length; ++i) {
            ring_[at_] = i < zeros ? 0 : ring_[from];
            at_ = next(at_);
            from = next(from);
        }
        produced_ += length;
        settle();
        return true;
    }

    std::uint8_t* cursor() const { return ring_ + at_; }
    std::uint8_t* fast_end() const { return fast_end_; }
    std::uint8_t* history() const { return ring_; }

    // 0 on the stream's first turn of the ring; from then on a source before the ring's start
    // lies on its older turn, this many bytes on.
    std::uint32_t turn() const { return produced_ < kLength ? 0 : kLength; }

    void commit(std::uint8_t* at) {
        const auto end = static_cast<std::uint32_t>(at - ring_);
        produced_ += end - at_;
        at_ = end;
        settle();
    }

    // Hands every byte not yet drained to the drain function. Returns false once a drain failed.
    bool drain() {
        std::uint64_t pending = produced_ - drained_;
        std::uint32_t from = back(at_, static_cast<std::uint32_t>(pending));
        while (pending != 0 && !failed_) {
            const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(pending, kLength - from));
            failed_ = !drain_(context_, ring_ + from, count);
            pending -= count;
            from = next_by(from, count);
        }
        drained_ = produced_;
        return !failed_;
    }

    std::uint64_t produced() const { return produced_; }
    bool failed() const { return failed_; }
    // True once a match before the start of an entered stream was refused; nothing after it
    // was decoded.
    bool refused() const { return refused_; }
    bool refuses_before_start() const { return refuses_before_start_; }

    // Starts a new stream at the ring's start, its bytes and the old stream's pieces given up:
    // a whole stream, or one entered at a piece (`entered`), which refuses a match before it.
    void restart(bool entered) {
        at_ = 0;
        produced_ = 0;
        drained_ = 0;
        failed_ = false;
        refused_ = false;
        refuses_before_start_ = entered;
        settle();
    }

private:
    static std::uint32_t next(std::uint32_t at) { return at + 1 == kLength ? 0 : at + 1; }
    static std::uint32_t next_by(std::uint32_t at, std::uint32_t count) {
        return at + count >= kLength ? at + count - kLength : at + count;
    }
    // The ring index `distance` bytes before index `at`; distance <= kLength.
    static std::uint32_t back(std::uint32_t at, std::uint32_t distance) {
        return at >= distance ? at - distance : at + kLength - distance;
    }

    // Wraps a cursor that wild copies took into the slack, drains a full piece, and sets the
    // fast path's limit at the ring's end or the next drain, whichever comes first.
    void settle() {
        if (at_ >= kLength) {
            std::memcpy(ring_, ring_ + kLength, at_ - kLength);
            at_ -= kLength;
        }
        if (produced_ - drained_ >= kDrainThreshold) drain();
        const std::uint64_t to_drain = drained_ + kDrainThreshold - produced_;
        fast_end_ = ring_ + std::min<std::uint64_t>(kLength, at_ + to_drain);
    }

    std::uint8_t* ring_;
    ByteSink::Drain drain_;
    void* context_;
    std::uint8_t* fast_end_ = nullptr;
    std::uint32_t at_ = 0;  // ring index of the next decoded byte
    std::uint64_t produced_ = 0;
    std::uint64_t drained_ = 0;
    bool failed_ = false;
    bool refused_ = false;
    bool refuses_before_start_ = false;
};

// One linear buffer that the caller owns and that holds the whole decoded output: a match copies
// from `distance` bytes before the cursor, and a copy from before the first byte reads zero
// bytes, as from a zero-filled ring. Nothing is written at or past the capacity: the careful path
// takes the tokens near it, exactly, and refuses one that does not fit.
class LinearWindow {
public:
    LinearWindow(std::uint8_t* buffer, std::size_t capacity, std::size_t size = 0)
        : buffer_(buffer), capacity_(capacity), size_(size) {}

    bool literals(const std::uint8_t* bytes, std::uint32_t count) {
        if (!room_for(count)) return false;
        std::memcpy(buffer_ + size_, bytes, count);
        size_ += count;
        return true;
    }

    bool match(std::uint32_t distance, std::uint32_t length) {
        if (!room_for(length)) return false;
        copy_with_zeros_before_start(buffer_ + size_, size_, distance, length);
        size_ += length;
        return true;
    }

    std::uint8_t* cursor() const { return buffer_ + size_; }
    std::uint8_t* fast_end() const { return buffer_ + (capacity_ > kWildOverrun ? capacity_ - kWildOverrun : 0); }
    std::uint8_t* history() const { return buffer_; }
    static constexpr std::uint32_t turn() { return 0; }
    void commit(std::uint8_t* at) { size_ = static_cast<std::size_t>(at - buffer_); }

    std::size_t size() const { return size_; }
    // True once the careful path refused a token for want of room.
    bool full() const { return full_; }

private:
    bool room_for(std::uint32_t count) {
        full_ = capacity_ - size_ < count;
        return !full_;
    }

    std::uint8_t* buffer_;
    std::size_t capacity_;
    std::size_t size_;
    bool full_ = false;
};

}  // namespace qmsh
