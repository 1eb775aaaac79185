// The thread count and the options check of the calls that take a qmsh_decompress_options.
#pragma once

#include <algorithm>

#include "quillmarsh/qmsh.h"
#include "system/cpu_count.h"

namespace qmsh {

inline constexpr unsigned kMostDecodingThreads = 256;

inline unsigned decoding_threads(const qmsh_decompress_options* options) {
    const unsigned asked = options != nullptr ? options->threads : 0;
    return std::min(asked == 0 ? system::usable_processors() : asked, kMostDecodingThreads);
}

inline bool decompress_options_valid(const qmsh_decompress_options* options) {
    return options == nullptr || options->struct_size >= sizeof(qmsh_decompress_options);
}

}  // namespace qmsh
