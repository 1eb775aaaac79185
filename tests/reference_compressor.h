// The compressor as plainly as it can be written: the match finder slot by slot and byte by
// byte, the block loop step by step, over its own table. Slow and obviously right; the real
// compressor must write the same bytes and count the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "codec/tokens.h"
#include "compressors.h"
#include "zeroed_memory.h"

namespace reference {

// 2^24 bytes. A slot keeps 24 bits of a position, so this size and the 0xFFFFFF masks below have
// to change together.
constexpr std::int32_t kBlock = 16777216;
constexpr std::uint32_t kSlots = 268435456;
constexpr std::int32_t kOrder[2] = {11, 4};
constexpr std::uint32_t kBucket[2] = {64, 512};

struct Found {
    std::int32_t length;
    std::int32_t source;
};

// The buffer holds two blocks, the previous one at 0 and the current one at kBlock, where coding
// starts. At a position find() searches the two buckets hash_ points to, accept() judges the
// result, and insert() enters the bytes passed over and rolls the hashes on. Table and hashes
// carry over from block to block, so an object serves one run.
class Compressor {
public:
    // A fresh run: a zero-filled table and block buffer, both hashes and all counters 0.
    explicit Compressor(std::size_t input_size)
        : table_memory_(std::size_t{kSlots} * 4, input_size >= kLargePagesInput),
          data_memory_(2 * std::size_t{kBlock}, false),
          table_(table_memory_.as<std::uint32_t>()),
          data_(data_memory_.as<std::uint8_t>()) {}

    // The whole run over `input`: blocks of 16 MiB, each full one moved down as the next window.
    Compressed compress(const Bytes& input, bool near_distance) {
        Compressed result;
        std::uint8_t buffer[256];
        qmsh::ByteSink sink{buffer, sizeof buffer, 0, append_to_bytes, &result.bytes};
        qmsh::TokenOutput out{sink, {}};
        for (std::size_t at = 0; at < input.size(); at += kBlock) {
            const auto n = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, input.size() - at));
            std::memcpy(data_ + kBlock, input.data() + at, static_cast<std::size_t>(n));
            block(kBlock + n, near_distance, out);
            // A byte at kBlock + x moves to x, and its slots already hold x in their low 24 bits,
            // so the table needs no rewriting.
            if (n == kBlock) std::memmove(data_, data_ + kBlock, kBlock);
        }
        sink.flush();
        counters_.distances = out.counters;
        result.counters = counters_;
        return result;
    }

private:
    Found find(std::int32_t p, std::int32_t data_end, bool near_distance) {
        const std::uint32_t c = data_[p];
        std::int32_t L = 0;
        std::int32_t S = 0;
        for (int k = 0; k < 2; ++k) {
            for (std::uint32_t j = 0; j < kBucket[k]; ++j) {
                const std::uint32_t v = table_[hash_[k] + j];
                if ((v >> 24) == c) {
                    const std::int32_t q = static_cast<std::int32_t>(v & 0xFFFFFF);
                    // The stored offset fits either half; the current block is taken if that lies
                    // before p. At p = kBlock + 100, offset 40 gives distance 60, while offset 200
                    // falls in the previous block at distance 16777116.
                    const std::int32_t s = q + kBlock < p ? q + kBlock : q;
                    if (0 < s && s < p && p - s <= 16777215) {
                        std::int32_t n = 0;
                        // A slot may be empty or older than the bytes now in the buffer, so its
                        // tag proves nothing about data_[s].
                        if (data_[s] == c) {
                            n = 1;
                            while (p + n < data_end && data_[s + n] == data_[p + n]) ++n;
                        }
                        if (n > L || (n == L && s > S)) {
                            L = n;
                            S = s;
                        }
                    }
                }
                // Leaves the inner loop alone: 48 also passes kOrder[k], so the same search then
                // counts a hash break too.
                if (L >= 48) {
                    ++counters_.cut_offs;
                    break;
                }
                if (near_distance && p - S <= 65535 && L >= kOrder[k]) {
                    ++counters_.hash_breaks[k];
                    return {L, S};
                }
            }
            // L is kept for the second bucket: a match of 7 is too short for the 11 here but meets
            // the 4 there.
            if (L >= kOrder[k]) {
                ++counters_.hash_breaks[k];
                return {L, S};
            }
        }
        return {L, S};
    }

    void insert(std::int32_t p, std::int32_t n, std::int32_t data_end) {
        for (std::int32_t i = p; i < p + n; ++i) {
            const std::uint32_t v = (std::uint32_t{data_[i]} << 24) | (static_cast<std::uint32_t>(i) & 0xFFFFFF);
            table_[hash_[0] + static_cast<std::uint32_t>(i) % 64] = v;
            table_[hash_[1] + static_cast<std::uint32_t>(i) % 512] = v;
            // Bucket numbers are modulo 2^22, and 44^11 is a multiple of 4^11 = 2^22, so a byte
            // drops out after eleven further steps. Wrapping at 32 bits does no harm, as kSlots
            // divides 2^32.
            if (data_end >= i + 12) hash_[0] = 64 * ((hash_[0] / 64) * 44 + data_[i + 11] + 1) % kSlots;
            if (data_end >= i + 5) hash_[1] = 512 * ((hash_[1] / 512) * 48 + data_[i + 4] + 1) % kSlots;
        }
    }

    // With nothing found the source is 0, so d is at least kBlock and fails at once. Four bytes at
    // distance 3000 are refused too, though find() has counted their hash break.
    static bool accept(std::int32_t L, std::int32_t d) {
        if (d < 1 || d > 16777215) return false;
        if (d <= 2047) return L >= 4;
        if (d <= 65535) return L >= 5;
        return L >= 6;
    }

    void block(std::int32_t data_end, bool near_distance, qmsh::TokenOutput& out) {
        std::int32_t pending = 0;
        std::int32_t p = kBlock;
        while (p < data_end) {
            const Found f = find(p, data_end, near_distance);
            std::int32_t step = 1;
            if (accept(f.length, p - f.source)) {
                if (pending > 0) qmsh::write_literal(data_, p, pending, out);
                qmsh::write_match(f.length, p - f.source, out);
                step = f.length;
            } else {
                ++pending;
            }
            // Must follow find(), which needs the hashes as they stand for p. A match enters all
            // its positions, or the hashes would fall out of step.
            insert(p, step, data_end);
            p += step;
        }
        if (pending > 0) qmsh::write_literal(data_, data_end, pending, out);
    }

    MappedMemory table_memory_;
    MappedMemory data_memory_;
    std::uint32_t* table_;
    std::uint8_t* data_;
    // The first slot of each bucket, not its number: multiples of 64 and 512, so adding a slot
    // offset stays inside the bucket.
    std::uint32_t hash_[2] = {0, 0};
    CompressionCounters counters_;
};

inline Compressed compress(const Bytes& input, bool near_distance) {
    return Compressor(input.size()).compress(input, near_distance);
}

}  // namespace reference
