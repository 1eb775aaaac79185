#include "modes/decode_stream.h"

#include "engine/decode_file.h"
#include "engine/decode_report.h"

RunOutcome decode_stream(std::FILE* input, std::FILE* output, const RunStart& start) {
    DecodeResult result;
    const RunOutcome outcome = decode_file(input, output, DecodeWatch{}, result);
    if (outcome == RunOutcome::NoMemory) std::fputs("Quillmarsh: Out of memory.\n", stderr);
    if (outcome != RunOutcome::Completed) return outcome;
    warn_if_cut_short(result.cut_short);
    // With the writer on a thread of its own, processor time would run ahead of the wall.
    print_throughput(stdout, result.produced, result.consumed, RunClock{start, result.threaded});
    return RunOutcome::Completed;
}
