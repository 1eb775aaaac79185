/*
 * Writes literal runs and matches as tokens into the sink, splitting whatever is longer than one
 * token holds. Room is reserved before each token, because the sink's put does not check.
 */
#include "codec/tokens.h"

#include <algorithm>

namespace qmsh {

void write_literal(const std::uint8_t* data, std::int32_t position, std::int32_t& pending,
                   TokenOutput& out) {
    while (pending > 0) {
        const std::int32_t run = std::min(pending, std::int32_t{kMaxLiteralRun});
        out.sink.reserve(1 + run);
        out.sink.put(static_cast<std::uint8_t>(kLiteralForm | (run - 1)));
        // The pending bytes end just before position: at position 100 with 30 pending, the run
        // starts at 70.
        out.sink.put(data + position - pending, static_cast<std::size_t>(run));
        pending -= run;
    }
}

void write_match(std::int32_t length, std::int32_t distance, TokenOutput& out) {
    // Distances start at 1, so distance 1 is stored as 0.
    const std::uint32_t e = static_cast<std::uint32_t>(distance - 1);
    while (length > 0) {
        const std::int32_t piece = std::min(length, std::int32_t{kMaxMatchPiece});
        length -= piece;
        out.sink.reserve(4);
        // The form is chosen anew for each piece, so a short tail may take another form than the
        // pieces before it.
        if (piece >= kShortMatchMinLength && piece <= kShortMatchMaxLength &&
            e < kShortMatchMaxDistance) {
            // The top bits of e share this byte with the length: e = 700 puts 2 here and 188 in
            // the next.
            out.sink.put(static_cast<std::uint8_t>(kShortMatchForm |
                                                   ((piece - kShortMatchMinLength) << 3) | (e >> 8)));
            out.sink.put(static_cast<std::uint8_t>(e));
            ++out.counters.distance1;
        } else if (e < kMatch16MaxDistance) {
            out.sink.put(static_cast<std::uint8_t>(kMatch16Form | (piece - 1)));
            out.sink.put(static_cast<std::uint8_t>(e >> 8));
            out.sink.put(static_cast<std::uint8_t>(e));
            ++out.counters.distance2;
        } else {
            out.sink.put(static_cast<std::uint8_t>(kMatch24Form | (piece - 1)));
            out.sink.put(static_cast<std::uint8_t>(e >> 16));
            out.sink.put(static_cast<std::uint8_t>(e >> 8));
            out.sink.put(static_cast<std::uint8_t>(e));
            ++out.counters.distance3;
        }
    }
}

}  // namespace qmsh
