/* libquillmarsh: the QMSH compressed format, in memory.
 *
 * A QMSH stream is a sequence of byte-aligned tokens and nothing else: no header, no length, no
 * end mark, no checksum. Literal runs carry 1 to 64 raw bytes; matches copy 1 to 64 bytes from up
 * to 16,777,216 bytes back in the output. The compressor works on 16 MiB blocks, each reaching
 * back into the previous one, and its output is fixed to the byte by its algorithm: the same input
 * gives the same stream for any thread count, in one piece or in many, on every platform.
 *
 * The library never prints, never exits, and touches no file: input comes from the caller's
 * buffers, output goes to the caller's buffers or through the caller's write function. Every
 * function reports failure through a qmsh_status. Distinct handles may be used from distinct
 * threads at once; one handle must not be used from two threads at once.
 *
 * Memory: a compressor reserves a 1 GiB match table and 32 MiB of block buffer, which the system
 * fills in only where they are written. An input of up to 1 MiB touches none of the table: it
 * keeps only the parts of the table that it writes, in memory that grows with it (about 30 MiB for
 * 100 KB of text), and is compressed on one thread. A streaming decompressor holds a 16 MiB
 * history. One-shot calls allocate and free the same for the duration of the call.
 */
#ifndef QUILLMARSH_QMSH_H
#define QUILLMARSH_QMSH_H

#include <stddef.h>
#include <stdint.h>

#define QMSH_VERSION_MAJOR 1
#define QMSH_VERSION_MINOR 0
#define QMSH_VERSION_PATCH 0
/* MAJOR * 10000 + MINOR * 100 + PATCH */
#define QMSH_VERSION_NUMBER (QMSH_VERSION_MAJOR * 10000 + QMSH_VERSION_MINOR * 100 + QMSH_VERSION_PATCH)
#define QMSH_VERSION_STRING "1.0.0"

#if defined(_WIN32) && defined(QMSH_BUILDING_DLL)
#define QMSH_API __declspec(dllexport)
#elif defined(__GNUC__)
#define QMSH_API __attribute__((visibility("default")))
#else
#define QMSH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum qmsh_status {
    QMSH_OK = 0,
    QMSH_ERROR_NULL_POINTER = 1,      /* a required pointer argument is null */
    QMSH_ERROR_BAD_ARGUMENT = 2,      /* an option or size out of its range */
    QMSH_ERROR_OUTPUT_TOO_SMALL = 3,  /* the output buffer cannot hold the result; nothing was written past it */
    QMSH_ERROR_OUT_OF_MEMORY = 4,     /* a working buffer could not be allocated */
    QMSH_ERROR_TRUNCATED_INPUT = 5,   /* the stream ends inside a token; its complete part was decoded */
    QMSH_ERROR_WRITE_FAILED = 6,      /* the caller's write function reported a failure */
    QMSH_ERROR_BAD_STATE = 7,         /* a call on a finished or failed handle */
    QMSH_ERROR_TOO_LARGE = 8,         /* a size beyond what size_t can describe */
    QMSH_ERROR_REACHES_BEFORE_ENTRY = 9 /* a match of a stream entered at a piece reaches before that piece */
} qmsh_status;

/* The name of a status, such as "QMSH_ERROR_OUTPUT_TOO_SMALL"; "QMSH_UNKNOWN_STATUS" for others. */
QMSH_API const char *qmsh_status_name(qmsh_status status);

/* QMSH_VERSION_STRING and QMSH_VERSION_NUMBER of the library actually linked. */
QMSH_API const char *qmsh_version_string(void);
QMSH_API unsigned qmsh_version_number(void);

/* The format's limits, for a caller that sizes its buffers by them. The largest token is a header
 * and 64 literal bytes: a stream that ends inside a token began it within this many bytes of its
 * end. */
#define QMSH_LARGEST_TOKEN 65
/* No token gives more output per byte of it than this (a match of 64 bytes in a token of 3): n
 * bytes of a stream decode to at most QMSH_OUTPUT_PER_INPUT_BYTE * n bytes, and n bytes handed
 * over after others, the rest of a token begun before them included, to at most
 * QMSH_OUTPUT_PER_INPUT_BYTE * (n + 3). */
#define QMSH_OUTPUT_PER_INPUT_BYTE 22

/* The compressor's block: it compresses its input in blocks of this many bytes, each full block
 * serving as the window that the next one's matches reach back into. */
#define QMSH_BLOCK_SIZE 16777216

/* The match finder's parameters, which fix the compressor's output and which its counters speak
 * of: a table of 2^QMSH_TABLE_BITS slots of 4 bytes; two hashes, of order 0 over the next
 * QMSH_HASH_ORDER_0 bytes with buckets of QMSH_HASH_BUCKET_0 slots and of order 1 over the next
 * QMSH_HASH_ORDER_1 bytes with buckets of QMSH_HASH_BUCKET_1 slots; a bucket scan ends on a match
 * of QMSH_CUT_OFF bytes. */
#define QMSH_TABLE_BITS 28
#define QMSH_HASH_ORDER_0 11
#define QMSH_HASH_ORDER_1 4
#define QMSH_HASH_BUCKET_0 64
#define QMSH_HASH_BUCKET_1 512
#define QMSH_CUT_OFF 48

/* Options of a compression. Set up with qmsh_compress_options_init, then change the fields you
 * need: the init function fills struct_size, so that later versions can add fields behind the
 * present ones and still read what an older caller passes. */
typedef struct qmsh_compress_options {
    size_t struct_size;   /* sizeof(qmsh_compress_options) as the caller knows it */
    int near_distance;    /* nonzero: near-distance priority (the program's mode C) */
    unsigned threads;     /* 0: one per processor the process may run on (at most 256) */
    /* 0: one stream, each block reaching back into the previous one. Otherwise the size of the
     * independent pieces, a multiple of QMSH_INDEPENDENT_UNIT: each piece of the input is
     * compressed as if it were the whole input, and the stream is the concatenation of their
     * streams, so that a decoder can start at any piece's start. A later field: a caller whose
     * struct_size ends before it gets 0. */
    uint64_t independent;
} qmsh_compress_options;

/* The unit of an independent piece's size (the compressor's block), and the piece size that the
 * programs take when asked for independent pieces without a size: 64 MiB, whose pieces cost about
 * 1% in size on large inputs. */
#define QMSH_INDEPENDENT_UNIT QMSH_BLOCK_SIZE
#define QMSH_INDEPENDENT_DEFAULT (4 * (uint64_t)QMSH_INDEPENDENT_UNIT)

QMSH_API void qmsh_compress_options_init(qmsh_compress_options *options);

/* The counters of a compression, as the program's report prints them. */
typedef struct qmsh_compress_counters {
    uint64_t input_size;    /* bytes compressed */
    uint64_t output_size;   /* bytes of QMSH written */
    uint64_t distance1;     /* short matches (distance below 2,048) */
    uint64_t distance2;     /* two-byte-distance matches */
    uint64_t distance3;     /* three-byte-distance matches */
    int64_t cut_offs;       /* bucket scans ended by a match of 48 bytes or more */
    int64_t hash_breaks[2]; /* searches ended in the order-11 and the order-4 hash */
} qmsh_compress_counters;

/* The largest stream that an input of input_size bytes can compress to; 0 when that exceeds
 * size_t. */
QMSH_API size_t qmsh_compress_bound(size_t input_size);

/* Compresses input into output. *output_size receives the stream's length. A null options means
 * mode c with the default thread count. QMSH_ERROR_OUTPUT_TOO_SMALL when the stream does not fit
 * in output_capacity bytes; an output of qmsh_compress_bound(input_size) bytes always suffices. */
QMSH_API qmsh_status qmsh_compress(const void *input, size_t input_size, void *output, size_t output_capacity,
                                   size_t *output_size, const qmsh_compress_options *options);

/* Where streaming output goes: called with each piece of the stream in order (pieces of up to
 * 1 MiB and a token; a compressor's bytes are valid only during the call, a decompressor's
 * longer, as told below). Returns 0 on success; anything else fails the stream with
 * QMSH_ERROR_WRITE_FAILED. */
typedef int (*qmsh_write_function)(void *context, const void *bytes, size_t size);

/* Streaming compression: hand the input over in pieces of any size with qmsh_compressor_write,
 * then call qmsh_compressor_finish once. The stream is the same as qmsh_compress of the whole
 * input. Output is written as each 16 MiB block is compressed, and the rest at finish. */
typedef struct qmsh_compressor qmsh_compressor;

QMSH_API qmsh_status qmsh_compressor_create(const qmsh_compress_options *options, qmsh_write_function write,
                                            void *context, qmsh_compressor **compressor);
QMSH_API qmsh_status qmsh_compressor_write(qmsh_compressor *compressor, const void *input, size_t size);
QMSH_API qmsh_status qmsh_compressor_finish(qmsh_compressor *compressor);
/* The counters so far; complete after finish. */
QMSH_API qmsh_status qmsh_compressor_counters(const qmsh_compressor *compressor, qmsh_compress_counters *counters);
/* The threads the compressor runs on: those asked for, or fewer where the system could not start
 * them all (the stream is the same for any number); 0 for a null handle. They start with the first
 * block of more than 1 MiB: until then this is the number asked for, and an input of up to 1 MiB,
 * compressed on one thread, never starts them. */
QMSH_API unsigned qmsh_compressor_threads(const qmsh_compressor *compressor);
/* Frees the handle and its memory; a null handle is ignored. */
QMSH_API void qmsh_compressor_free(qmsh_compressor *compressor);

/* The exact number of bytes that input decompresses to, found by a scan of the token headers.
 * QMSH_ERROR_TRUNCATED_INPUT when the stream ends inside a token; *size is then what its complete
 * part gives, as qmsh_decompress would. */
QMSH_API qmsh_status qmsh_decompressed_size(const void *input, size_t input_size, uint64_t *size);

/* Decompresses input into output in one pass. *output_size receives the number of bytes produced.
 * QMSH_ERROR_TRUNCATED_INPUT when the stream ends inside a token, with its complete part in
 * output. QMSH_ERROR_OUTPUT_TOO_SMALL when the output does not fit in output_capacity: nothing is
 * written at or past output_capacity, the first *output_size bytes of output hold the output of
 * every whole token that fits (so more than output_capacity - 64 of them), and the bytes of output
 * behind those are unspecified. qmsh_decompressed_size tells the capacity needed beforehand. */
QMSH_API qmsh_status qmsh_decompress(const void *input, size_t input_size, void *output, size_t output_capacity,
                                     size_t *output_size);

/* Options of a decompression on several threads, set up with qmsh_decompress_options_init and
 * versioned by struct_size as qmsh_compress_options is. */
typedef struct qmsh_decompress_options {
    size_t struct_size; /* sizeof(qmsh_decompress_options) as the caller knows it */
    unsigned threads;   /* 0: one per processor the process may run on (at most 256) */
} qmsh_decompress_options;

QMSH_API void qmsh_decompress_options_init(qmsh_decompress_options *options);

/* qmsh_decompress on several threads, with the same results and statuses, for a stream held whole
 * in memory. A scan of the token headers, itself split over the threads, finds the tokens that
 * start at each 16 MiB of output; each piece from one of them is decoded on its own while no match
 * reaches before it, and a piece that one does reach out of is decoded on after the piece before
 * it. So any stream decodes to the same bytes as qmsh_decompress, and one written in independent
 * pieces decodes on all the threads; one written as one stream decodes in order, about as fast as
 * on one thread. A null options means the defaults. An output that does not fit is decoded by
 * qmsh_decompress. */
QMSH_API qmsh_status qmsh_decompress_parallel(const void *input, size_t input_size, void *output,
                                              size_t output_capacity, size_t *output_size,
                                              const qmsh_decompress_options *options);

/* The same, with the output handed to write in order, in pieces of up to 16 MiB for each thread
 * that are valid during the call, so that the memory does not grow with the output: a buffer of 16 MiB for each
 * thread and one more. *output_size receives the bytes produced. QMSH_ERROR_TRUNCATED_INPUT when
 * the stream ends inside a token, with its complete part written; *cut_token (when not null)
 * then receives the input offset where that token begins. QMSH_ERROR_WRITE_FAILED when write
 * reports a failure, and nothing more is written. A null write decodes the stream and discards the
 * output, a test of the stream: each thread then decodes whole runs of pieces in an 18 MiB ring of
 * its own, in no order, so that independent pieces decode on all the threads. A stream with a stretch of more than 16 MiB for
 * each thread that no token boundary of a 16 MiB multiple divides is decoded in order in the
 * memory of a streaming decompressor. */
QMSH_API qmsh_status qmsh_decompress_parallel_to(const void *input, size_t input_size,
                                                 const qmsh_decompress_options *options,
                                                 qmsh_write_function write, void *context,
                                                 uint64_t *output_size, uint64_t *cut_token);

/* Decompression in runs, for a caller that works on the output where it was decoded (a search on
 * each thread): the stream, held whole in memory, is decoded on the threads of options (null: the
 * defaults) as a null write of qmsh_decompress_parallel_to decodes it, and each thread hands what it
 * decodes to `function`, on that thread. A run is a stretch of the output that one thread decoded
 * in order: an independent piece, or a piece with the pieces that reach back into it decoded on
 * after it. The function gets each run as its chunks in order (up to 1 MiB each, valid during the
 * call), the first flagged QMSH_RUN_BEGIN, then one call flagged QMSH_RUN_END with no bytes whose
 * offset is the run's end. `thread` is the index of the thread (below the thread count asked for,
 * or 256 when that is 0), so a caller may keep the state of each thread's current run without a
 * lock; `offset` is where the chunk's bytes lie in the output. Runs come in any order across the
 * threads, one at a time on each, and together cover the output exactly once; a stream written as
 * one piece comes as one run, and one written in independent pieces comes on all the threads.
 * Returns 0 on success; anything else stops the decoding with QMSH_ERROR_WRITE_FAILED: no thread
 * makes another call once it has seen the failure (a call already under way on another thread, or
 * begun as the failure came, may still be made). *output_size receives the stream's output size, as
 * qmsh_decompressed_size gives it. QMSH_ERROR_TRUNCATED_INPUT when the stream ends inside a
 * token, with all of its complete part handed over; *cut_token (when not null) then receives the
 * input offset where that token begins. Memory: a ring of 18 MiB for each thread. */
#define QMSH_RUN_BEGIN 1u
#define QMSH_RUN_END 2u
typedef int (*qmsh_run_function)(void *context, unsigned thread, uint64_t offset, const void *bytes, size_t size,
                                 unsigned flags);

QMSH_API qmsh_status qmsh_decompress_runs(const void *input, size_t input_size,
                                          const qmsh_decompress_options *options, qmsh_run_function function,
                                          void *context, uint64_t *output_size, uint64_t *cut_token);

/* Decompression into one buffer that the caller owns and that holds the whole output, with the
 * stream handed over in pieces of any size, split anywhere (inside a token too). A match reads
 * the output that earlier calls produced, so each call's output buffer must begin with those
 * bytes: the same buffer, or a larger one they were copied into (realloc). Each call decodes its
 * piece at offset *output_size of the previous call (0 at first); the caller may read the bytes
 * of each piece as soon as the call returns, while they are in the cache.
 *
 * qmsh_linear_decompressor_write decodes input[0 .. input_size) into output, never at or past
 * output_capacity, and sets *output_size to the bytes produced by all calls so far and
 * *input_consumed to the bytes of input taken. QMSH_OK: all of input was taken.
 * QMSH_ERROR_OUTPUT_TOO_SMALL: the next token does not fit; hand over the rest of input, from
 * input + *input_consumed, with a larger output. QMSH_ERROR_BAD_ARGUMENT when output_capacity is
 * below the bytes already produced. */
typedef struct qmsh_linear_decompressor qmsh_linear_decompressor;

QMSH_API qmsh_status qmsh_linear_decompressor_create(qmsh_linear_decompressor **decompressor);
QMSH_API qmsh_status qmsh_linear_decompressor_write(qmsh_linear_decompressor *decompressor, const void *input,
                                                    size_t input_size, size_t *input_consumed, void *output,
                                                    size_t output_capacity, size_t *output_size);
/* Nonzero when the input handed over so far ends inside a token. */
QMSH_API int qmsh_linear_decompressor_inside_token(const qmsh_linear_decompressor *decompressor);
/* Frees the handle; a null handle is ignored. The output buffer is the caller's. */
QMSH_API void qmsh_linear_decompressor_free(qmsh_linear_decompressor *decompressor);

/* Streaming decompression: hand the stream over in pieces of any size, split anywhere (inside a
 * token too), then call qmsh_decompressor_finish once, which writes what is left and returns
 * QMSH_ERROR_TRUNCATED_INPUT when the stream ended inside a token.
 *
 * The decompressor's write function gets pieces of its history, which outlive the call: the
 * bytes of a piece stay valid and unchanged until QMSH_DECOMPRESSOR_PIECES_KEPT more pieces have
 * been handed over and the write call of the last of them has returned; the pieces not yet past
 * that when finish returns stay so until the handle is freed or reset. So a caller may write the pieces
 * out on another thread while decoding goes on, as long as its write function, on the call for
 * piece n, is done with piece n - QMSH_DECOMPRESSOR_PIECES_KEPT before it returns. */
#define QMSH_DECOMPRESSOR_PIECES_KEPT 8
typedef struct qmsh_decompressor qmsh_decompressor;

QMSH_API qmsh_status qmsh_decompressor_create(qmsh_write_function write, void *context,
                                              qmsh_decompressor **decompressor);
QMSH_API qmsh_status qmsh_decompressor_write(qmsh_decompressor *decompressor, const void *input, size_t size);
QMSH_API qmsh_status qmsh_decompressor_finish(qmsh_decompressor *decompressor);
/* Makes the handle ready for a new stream, as a new handle would be, from any state (finished,
 * failed, or in the middle of a stream, whose output not yet written is dropped): the output size
 * counts from 0 again, and a match of the new stream that reaches before its start reads zero
 * bytes, whatever the earlier streams left in the history. It keeps the history's memory, so the
 * new stream decodes without the page faults of a fresh one. The pieces of the earlier stream are
 * no longer valid once it is called. */
QMSH_API qmsh_status qmsh_decompressor_reset(qmsh_decompressor *decompressor);
/* Nonzero when the input handed over so far ends inside a token. */
QMSH_API int qmsh_decompressor_inside_token(const qmsh_decompressor *decompressor);
/* Bytes produced so far. */
QMSH_API uint64_t qmsh_decompressor_output_size(const qmsh_decompressor *decompressor);
/* Has the system back the next part of the decompressor's history memory (up to 2 MiB, from
 * `offset` bytes into it) now, instead of at the first write into each page while decoding.
 * Returns the offset to go on from, or 0 once the whole history is covered. It changes no byte,
 * and unlike the other calls it may run on another thread while the handle is in use (but not
 * after qmsh_decompressor_free has begun). A hint: where the system offers no such thing it does
 * nothing and returns 0. */
QMSH_API size_t qmsh_decompressor_prefault(const qmsh_decompressor *decompressor, size_t offset);
QMSH_API void qmsh_decompressor_free(qmsh_decompressor *decompressor);

/* Entering a stream at a piece.
 *
 * A stream can be entered where a token starts at a multiple of QMSH_INDEPENDENT_UNIT of its
 * output: a decoder started there decodes the rest of the stream right as long as no match
 * reaches before that place. In a stream written in independent pieces none does from any piece's
 * start; in one written as one stream most places have one that does. */
typedef struct qmsh_piece {
    uint64_t input_begin;   /* the token that starts at output_begin (0 for the first piece) */
    uint64_t input_end;     /* the next piece's input_begin; the input's size for the last piece */
    uint64_t output_begin;  /* 0, or a multiple of QMSH_INDEPENDENT_UNIT */
    uint64_t output_end;    /* the next piece's output_begin; the stream's output size for the last */
} qmsh_piece;

/* The pieces of input[0 .. input_size), in order, found by a scan of the token headers on the
 * threads of options (a null options means the defaults): one piece from each multiple of
 * QMSH_INDEPENDENT_UNIT of output where a token starts, to the next such place; a multiple inside a
 * token starts none, and the piece before it covers it. There is always at least one piece, which
 * starts at 0. *count receives the number of pieces and the first `capacity` of them go to
 * pieces: QMSH_ERROR_OUTPUT_TOO_SMALL when they are more than that, except for a query, a null
 * pieces with capacity 0. QMSH_ERROR_TRUNCATED_INPUT when the stream ends inside a token, with the
 * pieces filled in all the same (the last one's output_end is then what qmsh_decompressed_size
 * gives). */
QMSH_API qmsh_status qmsh_map_pieces(const void *input, size_t input_size, const qmsh_decompress_options *options,
                                     qmsh_piece *pieces, size_t capacity, size_t *count);

/* Makes a streaming decompressor ready, as qmsh_decompressor_reset does, for a stream entered at
 * a piece: the input handed over next is the stream from that piece's input_begin on, and the
 * output counts from 0 there (the piece's output_begin of the whole stream's). A match that
 * reaches before that place is refused instead of reading zero bytes: the write call that hands
 * it over returns QMSH_ERROR_REACHES_BEFORE_ENTRY, the bytes handed to the write function before
 * it are the stream's right bytes, no more are written, and later write and finish calls return
 * QMSH_ERROR_BAD_STATE until the handle is reset or entered again. Such a place is no independent
 * piece's start: decode from an earlier piece instead (the stream's start always works). An
 * entered stream decodes as fast as a whole one. */
QMSH_API qmsh_status qmsh_decompressor_enter(qmsh_decompressor *decompressor);

#ifdef __cplusplus
}
#endif

#endif
