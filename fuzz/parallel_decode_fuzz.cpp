// Streams of several 16 MiB pieces, independent and reaching back mixed, with the fuzzer's bytes
// written over a stretch of them and cut at a place the input chooses: the decoders on several
// threads give the sequential decoder's bytes, status and size, and the same cut offset as the
// decoding in order; the runs of the decoding in runs, put at their offsets, cover the output once
// with the sequential decoder's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "quillmarsh/qmsh.h"
#include "token_streams.h"

namespace {

// The input: a seed, the pieces' shapes, the threads, where the fuzzer's bytes go and where the
// stream is cut, then the bytes themselves.
struct Plan {
    std::uint64_t seed = 0;
    std::uint8_t shapes = 0;
    std::uint8_t threads = 0;
    std::uint32_t splice_at = 0;
    std::uint32_t cut_at = 0;
};
constexpr std::size_t kPlanSize = 8 + 1 + 1 + 4 + 4;

int append(void* context, const void* bytes, size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), from, from + size);
    return 0;
}

void check(bool condition) {
    if (!condition) std::abort();
}

// The runs' bytes put at their offsets, each byte counted, each thread's calls checked for order.
struct Placed {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> times;
    std::vector<std::uint64_t> run_end = std::vector<std::uint64_t>(256);
    std::vector<std::uint8_t> open = std::vector<std::uint8_t>(256);
};

int place(void* context, unsigned thread, std::uint64_t offset, const void* bytes, size_t size, unsigned flags) {
    auto& placed = *static_cast<Placed*>(context);
    check(thread < placed.open.size());
    if (flags == QMSH_RUN_END) {
        check(placed.open[thread] && size == 0 && offset == placed.run_end[thread]);
        placed.open[thread] = 0;
        return 0;
    }
    check(size != 0 && offset + size <= placed.bytes.size());
    check((flags & QMSH_RUN_BEGIN) != 0 ? !placed.open[thread] : placed.open[thread] && offset == placed.run_end[thread]);
    placed.open[thread] = 1;
    placed.run_end[thread] = offset + size;
    std::memcpy(placed.bytes.data() + offset, bytes, size);
    for (std::size_t i = 0; i < size; ++i) ++placed.times[offset + i];
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kPlanSize) return 0;
    Plan plan;
    std::memcpy(&plan.seed, data, 8);
    plan.shapes = data[8];
    plan.threads = data[9];
    std::memcpy(&plan.splice_at, data + 10, 4);
    std::memcpy(&plan.cut_at, data + 14, 4);
    const std::uint8_t* const spliced = data + kPlanSize;
    const std::size_t spliced_size = size - kPlanSize;

    // Two to four pieces; two bits each: reaches back, a token crosses its start.
    const std::size_t pieces = 2 + plan.shapes % 3;
    std::vector<token_streams::PieceShape> shapes;
    for (std::size_t i = 0; i < pieces; ++i) {
        const unsigned bits = (plan.shapes >> (2 * i)) & 3u;
        shapes.push_back({(bits & 1u) != 0, i != 0 && (bits & 2u) != 0});
    }
    token_streams::MadeStream made = token_streams::make_stream(shapes, 1 + plan.seed % token_streams::kPiece, plan.seed);
    std::vector<std::uint8_t>& stream = made.bytes;
    const std::size_t at = plan.splice_at % stream.size();
    std::memcpy(stream.data() + at, spliced, std::min(spliced_size, stream.size() - at));
    stream.resize(stream.size() - plan.cut_at % std::min<std::size_t>(stream.size(), 1u << 16));

    std::uint64_t total = 0;
    qmsh_decompressed_size(stream.data(), stream.size(), &total);
    std::vector<std::uint8_t> expected(total);
    size_t expected_size = 0;
    const qmsh_status expected_status =
        qmsh_decompress(stream.data(), stream.size(), expected.data(), expected.size(), &expected_size);
    check(expected_size == total);

    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = 2 + plan.threads % 15;
    std::vector<std::uint8_t> output(total);
    size_t output_size = 0;
    check(qmsh_decompress_parallel(stream.data(), stream.size(), output.data(), output.size(), &output_size,
                                   &options) == expected_status);
    check(output_size == total && output == expected);

    std::vector<std::uint8_t> written;
    std::uint64_t written_size = 0;
    std::uint64_t cut = 0;
    check(qmsh_decompress_parallel_to(stream.data(), stream.size(), &options, append, &written, &written_size, &cut) ==
          expected_status);
    check(written == expected && written_size == total);

    // Each thread writes only its own run's slots and the bytes of distinct runs: no lock needed.
    Placed placed{std::vector<std::uint8_t>(total), std::vector<std::uint8_t>(total)};
    std::uint64_t runs_size = 0;
    std::uint64_t runs_cut = 0;
    check(qmsh_decompress_runs(stream.data(), stream.size(), &options, place, &placed, &runs_size, &runs_cut) ==
          expected_status);
    check(runs_size == total && placed.bytes == expected);
    check(std::all_of(placed.times.begin(), placed.times.end(), [](std::uint8_t times) { return times == 1; }));
    check(std::none_of(placed.open.begin(), placed.open.end(), [](std::uint8_t open) { return open != 0; }));

    std::uint64_t discarded_size = 0;
    std::uint64_t discarded_cut = 0;
    check(qmsh_decompress_parallel_to(stream.data(), stream.size(), &options, nullptr, nullptr, &discarded_size,
                                      &discarded_cut) == expected_status);
    check(discarded_size == total);
    if (expected_status == QMSH_ERROR_TRUNCATED_INPUT) {
        qmsh_decompress_options one;
        qmsh_decompress_options_init(&one);
        one.threads = 1;
        std::uint64_t in_order_size = 0;
        std::uint64_t in_order_cut = 0;
        check(qmsh_decompress_parallel_to(stream.data(), stream.size(), &one, nullptr, nullptr, &in_order_size,
                                          &in_order_cut) == QMSH_ERROR_TRUNCATED_INPUT);
        check(in_order_cut == cut && in_order_cut == discarded_cut && in_order_cut == runs_cut);
    }
    return 0;
}
