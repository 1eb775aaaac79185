#include "engine/decode_parallel.h"

#include <cerrno>

#include "platform/mapped_file.h"
#include "platform/platform.h"
#include "quillmarsh/qmsh.h"
#include "streams.h"

namespace {

int write_to_file(void* file, const void* bytes, size_t size) {
    if (file == nullptr) return 0;
    return drain_to_file(file, static_cast<const std::uint8_t*>(bytes), size) ? 0 : 1;
}

RunOutcome outcome_of(qmsh_status status) {
    switch (status) {
    case QMSH_OK:
    case QMSH_ERROR_TRUNCATED_INPUT:
        return RunOutcome::Completed;
    case QMSH_ERROR_WRITE_FAILED:
        return RunOutcome::OutputFailed;
    default:
        return RunOutcome::NoMemory;
    }
}

// The pieces written in place in the output file, which is first set to the stream's size.
// False, with nothing written, when the output cannot be mapped.
bool decode_in_place(const platform::MappedFile& in, std::FILE* output, const qmsh_decompress_options& options,
                     DecodeResult& result, RunOutcome& outcome) {
    std::uint64_t size = 0;
    const qmsh_status sized = qmsh_decompressed_size(in.data(), in.size(), &size);
    if (sized != QMSH_OK && sized != QMSH_ERROR_TRUNCATED_INPUT) return false;
    platform::MappedFile out;
    if (!out.map_output(output, size)) return false;
    size_t produced = 0;
    const qmsh_status status =
        qmsh_decompress_parallel(in.data(), in.size(), out.data(), out.size(), &produced, &options);
    result.produced = produced;
    result.cut_short = status == QMSH_ERROR_TRUNCATED_INPUT;
    // The offset of the cut token, which only the scan in order tells, is needed only then.
    if (result.cut_short) {
        std::uint64_t ignored = 0;
        const qmsh_decompress_options one{sizeof one, 1};
        qmsh_decompress_parallel_to(in.data(), in.size(), &one, write_to_file, nullptr, &ignored, &result.last_token);
    }
    outcome = outcome_of(status);
    return true;
}

}  // namespace

bool decode_file_in_parallel(std::FILE* input, std::FILE* output, unsigned threads, const DecodeWatch& watch,
                             DecodeResult& result, RunOutcome& outcome) {
    platform::MappedFile in;
    if (!in.map_input(input)) return false;
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads;
    result.consumed = in.size();
    result.threaded = true;
    // Bytes that nobody keeps are decoded and discarded, which frees the threads from their order.
    const bool discarded = output == nullptr || platform::is_null_device(output);
    if (discarded || !decode_in_place(in, output, options, result, outcome)) {
        std::uint64_t produced = 0;
        const qmsh_status status = qmsh_decompress_parallel_to(in.data(), in.size(), &options,
                                                               discarded ? nullptr : write_to_file, output,
                                                               &produced, &result.last_token);
        result.produced = produced;
        result.cut_short = status == QMSH_ERROR_TRUNCATED_INPUT;
        outcome = outcome_of(status);
        if (outcome == RunOutcome::Completed && output != nullptr && std::fflush(output) != 0)
            outcome = RunOutcome::OutputFailed;
    }
    if (watch.read != nullptr) watch.read(watch.context, result.consumed);
    return true;
}

RunOutcome decode_file_on_threads(std::FILE* input, std::FILE* output, unsigned threads, const DecodeWatch& watch,
                                  DecodeResult& result) {
    RunOutcome outcome = RunOutcome::Completed;
    if (threads != 1 && decode_file_in_parallel(input, output, threads, watch, result, outcome)) return outcome;
    return decode_file(input, output, watch, result);
}
