#include "pieces.h"

#include <quillmarsh/qmsh.h>

#include <vector>

#include "arguments.h"
#include "errors.h"

namespace quillmarsh_python {

py::list map_pieces(py::handle data, py::handle threads) {
    const ByteView input(data, "data");
    qmsh_decompress_options options;
    qmsh_decompress_options_init(&options);
    options.threads = threads_argument(threads);
    std::vector<qmsh_piece> pieces;
    qmsh_status status;
    {
        py::gil_scoped_release unlocked;
        // A stream has as many pieces as 16 MiB multiples of output, at most: the map is asked
        // for its count first.
        size_t count = 0;
        status = qmsh_map_pieces(input.data(), input.size(), &options, nullptr, 0, &count);
        if (status == QMSH_OK || status == QMSH_ERROR_TRUNCATED_INPUT) {
            pieces.resize(count);
            status = qmsh_map_pieces(input.data(), input.size(), &options, pieces.data(), pieces.size(), &count);
        }
    }
    // A cut stream is mapped all the same: its decoding tells of the cut.
    if (status != QMSH_OK && status != QMSH_ERROR_TRUNCATED_INPUT) raise_status(status, "map_pieces");
    py::list result(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        result[i] = py::make_tuple(pieces[i].input_begin, pieces[i].input_end, pieces[i].output_begin,
                                   pieces[i].output_end);
    return result;
}

}  // namespace quillmarsh_python
