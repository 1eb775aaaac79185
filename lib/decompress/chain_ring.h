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
// ring's end goes through the careful path. A match from before the stream's first byte gives
// zero bytes, as in every decoder.
//
// An observer, when there is one, is shown the decoded bytes with their offsets in the stream's
// output, every 1 MiB and at each piece's end; a piece on its own that stops has shown only bytes
// that were decoded right. An observer that returns false stops the ring: it takes no more tokens.
class ChainRing {
public:
    static constexpr std::uint32_t kSlack = 4096;
    static constexpr std::uint32_t kLength = kRingSize + (2u << 20);
    static constexpr std::size_t kBufferSize = std::size_t{kLength} + kSlack;
    static constexpr std::uint64_t kShowThreshold = 1u << 20;
    using Observer = bool (*)(void* context, std::uint64_t offset, const std::uint8_t* bytes, std::size_t size);

    ChainRing(std::uint8_t* ring, Observer observer, void* context)
        : ring_(ring), observer_(observer), context_(context) {
        settle();
    }

    // The next piece, which starts at `offset` of the stream's output, on its own (`alone`) or
    // over the output before it. A piece on its own starts at the ring's start, so that a source
    // before it lies before the ring's start until the piece has filled the ring. The observer is
    // not shown the piece's first `shown_before` bytes (shown by an earlier attempt at it).
    void start_piece(bool alone, std::uint64_t offset, std::uint64_t shown_before = 0) {
        alone_ = alone;
        piece_start_ = produced_;
        shown_ = produced_ + shown_before;
        piece_offset_ = offset;
        reached_back_ = false;
        if (alone) {
            at_ = 0;
            turn_start_ = produced_;
        }
        settle();
    }
    bool reached_back() const { return reached_back_; }
    bool stopped() const { return stopped_; }
    // The bytes of the current piece decoded so far.
    std::uint64_t piece_produced() const { return produced_ - piece_start_; }

    // Shows the observer the bytes not yet shown.
    void show() {
        if (observer_ == nullptr || stopped_ || produced_ <= shown_) return;
        std::uint64_t pending = produced_ - shown_;
        std::uint32_t from = back(at_, static_cast<std::uint32_t>(pending));
        std::uint64_t offset = piece_offset_ + (shown_ - piece_start_);
        while (pending != 0) {
            const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(pending, kLength - from));
            if (!observer_(context_, offset, ring_ + from, count)) {
                stopped_ = true;
                break;
            }
            pending -= count;
            offset += count;
            from = from + count == kLength ? 0 : from + count;
        }
        shown_ = produced_;
    }

    bool literals(const std::uint8_t* bytes, std::uint32_t count) {
        if (stopped_) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            ring_[at_] = bytes[i];
            at_ = next(at_);
        }
        produced_ += count;
        settle();
        return true;
    }

    bool match(std::uint32_t distance, std::uint32_t length) {
        if (stopped_) return false;
        if (alone_ && distance > produced_ - piece_start_) {
            reached_back_ = true;
            return false;
        }
        // Only the stream's first piece, over a ring of its own, reaches before the ring's start.
        const std::uint32_t zeros = turn() == 0 ? zeros_before_start(produced_ - turn_start_, distance, length) : 0;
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
    std::uint32_t turn() const { return produced_ - turn_start_ < kLength ? 0 : kLength; }
    bool refuses_before_start() const { return alone_; }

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

    void settle() {
        if (at_ >= kLength) {
            std::memcpy(ring_, ring_ + kLength, at_ - kLength);
            at_ -= kLength;
        }
        fast_end_ = ring_ + kLength;
        if (observer_ != nullptr) {
            if (produced_ >= shown_ + kShowThreshold) show();
            // A stopped ring leaves every token to the careful path, which refuses it.
            fast_end_ = stopped_ ? ring_ + at_
                                 : ring_ + std::min<std::uint64_t>(kLength, at_ + (shown_ + kShowThreshold - produced_));
        }
    }

    std::uint8_t* ring_;
    Observer observer_;
    void* context_;
    std::uint8_t* fast_end_ = nullptr;
    std::uint32_t at_ = 0;  // ring index of the next decoded byte
    std::uint64_t produced_ = 0;
    std::uint64_t turn_start_ = 0;   // the output at the ring's start, where at_ was last 0 from scratch
    std::uint64_t piece_start_ = 0;
    std::uint64_t piece_offset_ = 0;
    std::uint64_t shown_ = 0;
    bool alone_ = false;
    bool reached_back_ = false;
    bool stopped_ = false;
};

}  // namespace qmsh
