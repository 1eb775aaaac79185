// The one decoder core of every decoding entry point.
//
// read_tokens applies the reading rules to a slice of input and hands each token's output to a
// Window, which decides where decoded bytes live (a history ring drained to a sink, or one linear
// buffer that holds the whole output). The state carries a token that a slice boundary cut into
// the next slice, so any split of the input into slices decodes to the same bytes as the whole
// input at once. Every path takes a token apart by the one table of token shapes.
//
// A Window provides a careful path, one checked call per token, which returns false, writing
// nothing, when the window has no room for the bytes:
//   bool literals(const std::uint8_t* bytes, std::uint32_t count);  // count 1..64
//   bool match(std::uint32_t distance, std::uint32_t length);       // distance 1..2^24, length 1..64
// and a fast path, over which the reader writes whole tokens straight at the window's cursor:
//   std::uint8_t* cursor();      // where the next decoded byte goes
//   std::uint8_t* fast_end();    // a token may start below this; kWildOverrun bytes from any
//                                // such start are writable
//   std::uint8_t* history();     // the window's first byte: a match whose source lies at or
//                                // after it copies from `at - distance`
//   std::uint32_t turn();        // 0 while history() is the output's first byte, so that a
//                                // source before it lies before the start and reads zeros;
//                                // else a ring's length: such a source lies that far on, on the
//                                // ring's older turn, and fast_end() is at most history() + turn()
//   void commit(std::uint8_t* at);  // the decoded bytes end at `at`, below fast_end() + 64
// A window may also provide
//   bool refuses_before_start();  // true: a source before the start is the careful path's,
//                                 // where the window refuses it (a piece decoded on its own)
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codec/token_shapes.h"
#include "codec/tokens.h"
#include "codec/wild_copy.h"

namespace qmsh {

// The reader's state between slices: the bytes of a token that the slice ended inside.
struct ReaderState {
    std::uint8_t token[4] = {};     // the token's first bytes: its header and those distance bytes that came
    std::uint8_t token_bytes = 0;   // how many of them; 0 between tokens
    std::uint8_t literal_left = 0;  // a literal run's bytes still to come

    // True when the input seen so far ends inside a token.
    bool inside_token() const { return token_bytes != 0; }
};

// Output bytes that the fast loop has decoded on this thread, for the tests to see that it ran:
// added once a call, after the token loop, so the loop itself never touches it.
inline thread_local std::uint64_t fast_loop_output = 0;

// How many tokens ahead of the one it decodes the fast loop prefetches a match source: enough to
// cover a miss, even one that goes to memory on a busy machine, whose cache others share. On the
// text and the tar, 16 took about 1.12 times as long as 32, 32 about 1.05 times as long as 40,
// and 40 up to 1.07 times as long as 64 while other programs loaded the machine; 96 no less than
// 64.
inline constexpr int kPrefetchTokens = 64;

namespace detail {

// Where a match's source may lie, for one run of the fast loop:
//   Inside       behind the cursor, at or after the history's start;
//   BeforeStart  also before the start of the output, which is the history's start;
//   OlderTurn    also before the ring's start, on its older turn, `turn()` bytes on.
enum class Reach { Inside, BeforeStart, OlderTurn };

// Decodes whole tokens from `in` at `out` while a token starts below `in_last` and `out_end`.
// Returns the cursor; `in` is left at the first token not decoded.
template <Reach kReach, class Window>
std::uint8_t* fast_loop(Window& window, const std::uint8_t*& input, const std::uint8_t* in_last,
                        std::uint8_t* out, std::uint8_t* const out_end) {
    // The cursors live in registers: the copies' stores could alias anything reached through a
    // reference, which would put the input cursor's update on every token's critical path.
    const std::uint8_t* in = input;
    const auto history = reinterpret_cast<std::uintptr_t>(window.history());
    const std::uintptr_t turn = window.turn();
    // The source of a match `distance` back from `at`, moved onto the older turn when it lies
    // before the ring's start: by a mask rather than a branch, since which way it goes follows
    // the data (on the tar, 7 of every 100 tokens go there).
    const auto source_of = [&](std::uintptr_t at, std::uint32_t distance) {
        const std::uintptr_t from = at - distance;
        if (kReach != Reach::OlderTurn) return from;
        return from + (turn & (0 - std::uintptr_t{distance > at - history}));
    };
    // A second cursor takes the headers kPrefetchTokens tokens ahead and prefetches their match
    // sources: far matches in a 16 MiB history mostly miss the cache (and the TLB), and their
    // addresses depend only on the token lengths, not on the bytes copied. Both cache lines that
    // the copy's 64 bytes may touch: the second one too cut the time by a fifth. A literal run's
    // "source" is a few bytes behind its own output, which is at hand anyway.
    const std::uint8_t* ahead = in;
    auto ahead_out = reinterpret_cast<std::uintptr_t>(out);  // where the token at `ahead` writes
    const auto step_ahead = [&] {
        const TokenShape& shape = kTokenShapes.of[*ahead];
        const std::uintptr_t from = source_of(ahead_out, token_distance(ahead, shape));
        __builtin_prefetch(reinterpret_cast<const void*>(from));
        __builtin_prefetch(reinterpret_cast<const void*>(from + kWildOverrun - 1));
        ahead += shape.size;
        ahead_out += shape.length;
    };
    // Decodes the token at `in`; false, leaving it to the careful path, for a source that runs
    // over the ring's end, or one before the start of a window that refuses it.
    const auto decode = [&] {
        // The input cursor moves on first: the next header's load waits on nothing else.
        const std::uint8_t* const token = in;
        const std::uint8_t header = *token;
        const TokenShape shape = kTokenShapes.of[header];
        in += shape.size;
        const std::uint32_t distance = token_distance(token, shape);
        const std::uintptr_t from = source_of(reinterpret_cast<std::uintptr_t>(out), distance);
        // A literal run's distance is the base that passes the tests below: the loop runs at
        // least that far past the history's start. On the older turn, a source that runs over
        // the ring's end is the careful path's, and so are the few tokens near the end whose
        // distance base would seem to.
        const bool before_start =
            kReach == Reach::BeforeStart && distance > reinterpret_cast<std::uintptr_t>(out) - history;
        const bool over_end = kReach == Reach::OlderTurn && from + shape.length > history + turn;
        if (distance < kLiteralDistanceBase || before_start || over_end) [[unlikely]] {
            if (over_end) {
                in = token;
                return false;
            }
            if (before_start) {
                if constexpr (requires { window.refuses_before_start(); }) {
                    if (window.refuses_before_start()) {
                        in = token;
                        return false;
                    }
                }
                copy_with_zeros_before_start(out, reinterpret_cast<std::uintptr_t>(out) - history, distance,
                                             shape.length);
            } else {
                wild_copy_overlapping(out, distance, shape.length);
            }
        } else {
            // One copy for both kinds, from a source chosen without a branch.
            const std::uint8_t* const source =
                header < kShortMatchForm ? token + 1 : reinterpret_cast<const std::uint8_t*>(from);
            wild_copy_apart(out, source);
        }
        out += shape.length;
        return true;
    };
    for (int i = 0; i < kPrefetchTokens && ahead <= in_last; ++i) step_ahead();
    // While the cursor ahead may take its token, the one at `in`, behind it, fits: one test of
    // the limits for both.
    const auto out_limit = reinterpret_cast<std::uintptr_t>(out_end);
    bool more = true;
    while (more && ahead <= in_last && ahead_out < out_limit) {
        step_ahead();
        more = decode();
    }
    while (more && in <= in_last && out < out_end) more = decode();
    input = in;
    return out;
}

// Decodes whole tokens at the window's cursor while both the input and the window have room for
// the largest one, and commits them. Returns at the header of the first token not decoded.
template <class Window>
const std::uint8_t* read_fast(Window& window, const std::uint8_t* in, const std::uint8_t* end) {
    std::uint8_t* const start = window.cursor();
    std::uint8_t* const out_end = window.fast_end();
    const std::uint8_t* const in_last = end - kMaxTokenSize;  // a token at or below fits whole
    std::uint8_t* out = start;
    if (out >= out_end) return in;
    // Until the cursor is 16 MiB past the history's start, a distance may reach before it; from
    // there on none can.
    const auto into_history = static_cast<std::size_t>(out - window.history());
    // The loop passes a literal run by its distance base, which a cursor that close to the start
    // would take for a match before it: the first bytes go through the careful path.
    if (into_history < kLiteralDistanceBase) return in;
    bool far_served = true;
    if (into_history < kRingSize) {
        std::uint8_t* const near_end = out + std::min<std::size_t>(kRingSize - into_history, out_end - out);
        out = window.turn() == 0 ? fast_loop<Reach::BeforeStart>(window, in, in_last, out, near_end)
                                 : fast_loop<Reach::OlderTurn>(window, in, in_last, out, near_end);
        far_served = out >= near_end;
    }
    if (far_served) out = fast_loop<Reach::Inside>(window, in, in_last, out, out_end);
    fast_loop_output += static_cast<std::uint64_t>(out - start);
    window.commit(out);
    return in;
}

// Decodes the one whole token at `in` through the window's careful path; four bytes are readable
// there. Returns past it, or `in` when the window has no room for it.
template <class Window>
const std::uint8_t* read_careful(Window& window, const std::uint8_t* in) {
    const TokenShape& shape = kTokenShapes.of[*in];
    const bool taken = *in < kShortMatchForm ? window.literals(in + 1, shape.length)
                                             : window.match(token_distance(in, shape), shape.length);
    return taken ? in + shape.size : in;
}

// Takes the bytes of the token in progress; returns where the slice goes on. A literal run's
// bytes are output as they arrive, so a run cut short has output those that came; a match is
// copied once its last distance byte has come.
template <class Window>
const std::uint8_t* continue_token(ReaderState& state, Window& window, const std::uint8_t* in,
                                   const std::uint8_t* end) {
    const TokenShape& shape = kTokenShapes.of[state.token[0]];
    if (state.token[0] < kShortMatchForm) {
        const auto count = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(end - in, state.literal_left));
        if (count == 0 || !window.literals(in, count)) return in;
        state.literal_left = static_cast<std::uint8_t>(state.literal_left - count);
        if (state.literal_left == 0) state.token_bytes = 0;
        return in + count;
    }
    const auto count = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(end - in, shape.size - state.token_bytes));
    std::uint8_t token[4];
    std::memcpy(token, state.token, sizeof token);
    std::memcpy(token + state.token_bytes, in, count);
    if (state.token_bytes + count == shape.size) {
        // A match that the window has no room for leaves its bytes to the next slice.
        if (!window.match(token_distance(token, shape), shape.length)) return in;
        state.token_bytes = 0;
    } else {
        std::memcpy(state.token, token, sizeof token);
        state.token_bytes = static_cast<std::uint8_t>(state.token_bytes + count);
    }
    return in + count;
}

inline void begin_token(ReaderState& state, std::uint8_t header) {
    state.token[0] = header;
    state.token_bytes = 1;
    state.literal_left = header < kShortMatchForm ? kTokenShapes.of[header].length : 0;
}

}  // namespace detail

// Decodes the slice [in, end). Returns `end`, or, when the window ran out of room, where the
// slice goes on, below `end`: at the first token that did not fit, or at the bytes of it that
// follow those the state holds.
template <class Window>
const std::uint8_t* read_tokens(ReaderState& state, Window& window, const std::uint8_t* in,
                                const std::uint8_t* end) {
    if (state.inside_token()) {
        in = detail::continue_token(state, window, in, end);
        if (state.inside_token() && in < end) return in;  // no room
    }
    // While a whole token of the largest size fits, no token can be cut short: the fast path
    // takes what it can, and a token it declines (a source the window cannot hand out whole, or a
    // window without room) goes through the careful path.
    while (end - in >= kMaxTokenSize) {
        in = detail::read_fast(window, in, end);
        if (end - in < kMaxTokenSize) break;
        const std::uint8_t* const next = detail::read_careful(window, in);
        if (next == in) return in;  // no room
        in = next;
    }
    // The last bytes of the slice, where a token may continue into the next one.
    while (in < end) {
        if (!state.inside_token()) detail::begin_token(state, *in++);
        const std::uint8_t* const next = detail::continue_token(state, window, in, end);
        if (state.inside_token() && next < end) return next;  // no room
        in = next;
    }
    return end;
}

}  // namespace qmsh
