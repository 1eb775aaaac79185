#include "qmshgrep/processors.h"

#include "quillmarsh/qmsh.h"

// The library counts the processors the process may use (its affinity, where the system has
// one) for its compressor's default: the program asks it through the public header, creating a
// compressor that it never feeds, so that the count is made in one place. The compressor's
// memory is only reserved, never touched.
unsigned usable_processors() {
    qmsh_compress_options options;
    qmsh_compress_options_init(&options);
    options.threads = 0;
    qmsh_compressor* compressor = nullptr;
    if (qmsh_compressor_create(&options, [](void*, const void*, size_t) { return 0; }, nullptr, &compressor) != QMSH_OK)
        return 1;
    const unsigned count = qmsh_compressor_threads(compressor);
    qmsh_compressor_free(compressor);
    return count == 0 ? 1 : count;
}
