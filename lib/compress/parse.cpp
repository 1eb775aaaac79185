#include "compress/parse.h"

#include <cstring>

namespace qmsh {

bool accept_match(std::int32_t length, std::int32_t distance) {
    if (distance < 1 || distance > kMaxMatchDistance) return false;
    // The shortest match accepted grows by a byte with each step of the distance's form.
    const std::int32_t minimum = distance < kShortMatchMaxDistance ? kShortMatchMinLength
                                 : distance < kMatch16MaxDistance  ? kShortMatchMinLength + 1
                                                                   : kShortMatchMinLength + 2;
    return length >= minimum;
}

void finish_block(std::uint8_t* data, std::int32_t data_end, std::int32_t pending, TokenOutput& out) {
    write_literal(data, data_end, pending, out);
    if (data_end == kBlockBufferSize) std::memcpy(data, data + kBlockStart, kBlockSize);
}

}  // namespace qmsh
