#include "compress/stream_compressor.h"

#include <algorithm>
#include <cstring>

#include "compress/single_thread_compressor.h"
#include "system/memory.h"

namespace qmsh {

StreamCompressor::StreamCompressor(std::uint32_t* table, const ParallelSettings& settings)
    : finder_{table}, settings_(settings) {}

unsigned StreamCompressor::threads() const {
    if (parallel_.has_value()) return parallel_->threads();
    return std::max(settings_.threads, 1u);
}

void StreamCompressor::compress_block(std::uint8_t* data, std::int32_t data_end, bool near_distance,
                                     TokenOutput& out) {
    if (form_ != TableForm::Whole) {
        const std::int32_t positions = data_end - kBlockStart;
        if (form_ == TableForm::Unused && positions <= kDirectoryPositions &&
            directory_.reserve(static_cast<std::size_t>(positions))) {
            form_ = TableForm::Directory;
            return qmsh::compress_block(directory_, finder_, data, data_end, near_distance, out);
        }
        // The slot writes scatter over every page of the table: large pages fault it in hundreds
        // of times less often.
        system::prefer_large_pages(finder_.table, std::size_t{kTableSlots} * sizeof *finder_.table);
        if (form_ == TableForm::Directory) directory_.move_into(finder_.table);
        form_ = TableForm::Whole;
        parallel_.emplace(settings_);
    }
    parallel_->compress_block(finder_, data, data_end, near_distance, out);
}

void StreamCompressor::start_stream() {
    // A stream that another follows is larger than the directory holds, so the table is whole
    // (or still unused); the next stream's first block goes over the whole table, whose slots
    // hold the values that the directory's would.
    if (form_ == TableForm::Whole) std::memset(finder_.table, 0, std::size_t{kTableSlots} * sizeof *finder_.table);
    std::fill(std::begin(finder_.hashes), std::end(finder_.hashes), 0u);
}

}  // namespace qmsh
