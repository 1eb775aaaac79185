#include "engine/decode_parallel.h"

#include <cerrno>

#include "platform/mapped_file.h"
#include "platform/output_space.h"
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

// The regular output file, and where the stream's bytes begin in it.
struct OffsetOutput {
    std::FILE* file;
    std::uint64_t start;
};

int write_run_chunk(void* context, unsigned, uint64_t offset, const void* bytes, size_t size, unsigned) {
    const auto& out = *static_cast<const OffsetOutput*>(context);
    return size == 0 || platform::write_at(out.file, out.start + offset, bytes, size) ? 0 : 1;
}

// Each run written at its offsets in the output file by the thread that decoded it, so that no
// thread waits for the pieces before its own and the memory is one ring a thread; the file then
// ends where the stream's bytes do. (Through a mapping of the output, every thread queued on the
// page faults of the file's fresh pages, 1.9 to 3.9 times one thread's time on the tar of
// independent pieces; now 1.25 times, the file system taking the writes into one file one at a
// time.) False, with nothing written, where the output is no regular file whose write position
// is known.
bool decode_in_place(const platform::MappedFile& in, std::FILE* output, const qmsh_decompress_options& options,
                     DecodeResult& result, RunOutcome& outcome) {
    OffsetOutput out{output, 0};
    if (!platform::is_regular_file(output) || !platform::write_position(output, out.start) ||
        std::fflush(output) != 0)
        return false;
    std::uint64_t produced = 0;
    const qmsh_status status =
        qmsh_decompress_runs(in.data(), in.size(), &options, write_run_chunk, &out, &produced, &result.last_token);
    result.produced = produced;
    result.cut_short = status == QMSH_ERROR_TRUNCATED_INPUT;
    outcome = outcome_of(status);
    // Bytes of an earlier, longer file there go; the stream's next writes come after these.
    if (outcome == RunOutcome::Completed &&
        (!platform::set_file_size(output, out.start + produced) ||
         std::fseek(output, static_cast<long>(out.start + produced), SEEK_SET) != 0))
        outcome = RunOutcome::OutputFailed;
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
