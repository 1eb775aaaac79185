// The history ring of one thread that decodes pieces and discards their output: a run of pieces,
// each over the output of the one before, or a piece on its own, whose matches must not reach
// before its start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/tokens.h"
#include "codec/wild_copy.h"

namespace qmsh {

// A ring longer than the 16 MiB window by room for the tokens in flight, with a slack area behind
// its end for the wild copies of the tokens that start near it; the bytes that belong to the
// ring's start are then moved there and the cursor wraps, and a match whose source runs over the
// ring's end goes through the careful path. A zero-filled ring gives a match from before the
// stream's first byte zero bytes, as every decoder does.
//
// An observer, when there is one, is shown the decoded bytes with their offsets in the stream's
// output, every 1 MiB and at each piece's end; a piece on its own that stops has shown only bytes
// that were decoded right.
class ChainRing {
public:
    static constexpr std::uint32_t kSlack = 4096;
    static constexpr std::uint32_t kLength = kRingSize + (2u << 20);
    static constexpr std::size_t kBufferSize = std::size_t{kLength} + kSlack;
    static constexpr std::uint64_t kShowThreshold = 1u << 20;
    using Observer = void (*)(void* context, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size);

    ChainRing(std::uint8_t* ring, Observer observer, void* context)
        : ring_(ring), observer_(observer), context_(context) {
        settle();
    }

    // The next piece, which starts at `offset` of the stream's output, on its own (`alone`) or
    // over the output before it.
    void start_piece(bool alone, std::uint64_t offset) {
        alone_ = alone;
        piece_start_ = shown_ = produced_;
        piece_offset_ = offset;
        reached_back_ = false;
        settle();
    }

    // Shows the observer the bytes not yet shown.
    void show() {
        std::uint64_t pending = produced_ - shown_;
        if (observer_ == nullptr || pending == 0) return;
        std::uint32_t from = back(at_, static_cast<std::uint32_t>(pending));
        std::uint64_t offset = piece_offset_ + (shown_ - piece_start_);
        while (pending != 0) {
            const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(pending, kLength - from));
            observer_(context_, offset, ring_ + from, count);
            pending -= count;
            offset += count;
            from = from + count == kLength ? 0 : from + count;
        }
        shown_ = produced_;
    }
    bool reached_back() const { return reached_back_; }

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
        if (reaches_back(produced_, distance)) return false;
        std::uint32_t from = back(at_, distance);
        for (std::uint32_t i = 0; i < length; ++i) {
            ring_[at_] = ring_[from];
            at_ = next(at_);
            from = next(from);
        }
        produced_ += length;
        settle();
        return true;
    }

    std::uint8_t* cursor() const { return ring_ + at_; }
    std::uint8_t* fast_end() const { return fast_end_; }
    // The piece's start, for a piece on its own that began in this turn of the ring; otherwise
    // the ring's start, before which a source lies on the older turn.
    std::uint8_t* history() const { return history_; }

    bool far_match(std::uint8_t* at, std::uint32_t distance, std::uint32_t length) {
        const std::uint64_t produced_at = produced_ + static_cast<std::uint64_t>(at - (ring_ + at_));
        if (reaches_back(produced_at, distance)) return false;
        const std::uint32_t from = back(static_cast<std::uint32_t>(at - ring_), distance);
        if (from + length > kLength) return false;
        wild_copy_apart(at, ring_ + from, length);
        return true;
    }

    void commit(std::uint8_t* at) {
        const auto end = static_cast<std::uint32_t>(at - ring_);
        produced_ += end - at_;
        at_ = end;
        settle();
    }

private:
    static std::uint32_t next(std::uint32_t at) { return at + 1 == kLength ? 0 : at + 1; }
    static std::uint32_t back(std::uint32_t at, std::uint32_t distance) {
        return at >= distance ? at - distance : at + kLength - distance;
    }

    // A piece on its own refuses, and notes, a match from before its start.
    bool reaches_back(std::uint64_t produced, std::uint32_t distance) {
        if (!alone_ || distance <= produced - piece_start_) return false;
        reached_back_ = true;
        return true;
    }

    void settle() {
        if (at_ >= kLength) {
            std::memcpy(ring_, ring_ + kLength, at_ - kLength);
            at_ -= kLength;
        }
        const std::uint64_t into_piece = produced_ - piece_start_;
        history_ = alone_ && into_piece <= at_ ? ring_ + (at_ - into_piece) : ring_;
        fast_end_ = ring_ + kLength;
        if (observer_ != nullptr) {
            if (produced_ - shown_ >= kShowThreshold) show();
            fast_end_ = ring_ + std::min<std::uint64_t>(kLength, at_ + (shown_ + kShowThreshold - produced_));
        }
    }

    std::uint8_t* ring_;
    Observer observer_;
    void* context_;
    std::uint8_t* history_ = nullptr;
    std::uint8_t* fast_end_ = nullptr;
    std::uint64_t shown_ = 0;
    std::uint64_t piece_offset_ = 0;
    std::uint32_t at_ = 0;  // ring index of the next decoded byte
    std::uint64_t produced_ = 0;
    std::uint64_t piece_start_ = 0;
    bool alone_ = false;
    bool reached_back_ = false;
};

}  // namespace qmsh
