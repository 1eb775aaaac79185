// The idle work of a decoder's writer thread: the decompressor's history faulted in ahead of the
// decoder, so that the kernel's zeroing of fresh pages happens beside the decoding rather than
// inside it.
#pragma once

#include <cstddef>

#include "handover/piece_writer.h"
#include "quillmarsh/qmsh.h"

struct HistoryPrefault {
    const qmsh_decompressor* decompressor;
    std::size_t next = 0;
};

// A PieceWriter::IdleStep over a HistoryPrefault.
inline PieceWriter::Idle history_prefault_step(void* context) {
    auto& prefault = *static_cast<HistoryPrefault*>(context);
    prefault.next = qmsh_decompressor_prefault(prefault.decompressor, prefault.next);
    return prefault.next != 0 ? PieceWriter::Idle::Stepped : PieceWriter::Idle::Done;
}
