/* A program outside the project that links libquillmarsh as an installed package: it compresses
 * its input file into its output file, and checks that the stream decompresses back. */
#include <quillmarsh/qmsh.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The caller frees the result. A file that cannot be opened gives NULL, while an empty one gives a
   buffer and a size of 0, so main can still round-trip empty input. */
static unsigned char *read_all(const char *path, size_t *size) {
    FILE *in = fopen(path, "rb");
    unsigned char *bytes = NULL;
    size_t capacity = 0;
    *size = 0;
    if (in == NULL) return NULL;
    for (;;) {
        /* Growing before the read keeps the requested count above 0; with a full buffer fread
           would return 0 and look like the end. A file of 65536 bytes fills the first buffer,
           which doubles to 131072 before the read that returns 0. */
        if (*size == capacity) {
            unsigned char *grown;
            capacity = capacity == 0 ? 65536 : 2 * capacity;
            grown = realloc(bytes, capacity);
            if (grown == NULL) break;
            bytes = grown;
        }
        {
            const size_t got = fread(bytes + *size, 1, capacity - *size, in);
            *size += got;
            if (got == 0) break;
        }
    }
    fclose(in);
    return bytes;
}

int main(int argc, char **argv) {
    size_t input_size, packed_size, unpacked_size;
    uint64_t size;
    unsigned char *input, *packed, *unpacked;
    FILE *out;
    qmsh_status status;
    if (argc != 3) return 2;
    input = read_all(argv[1], &input_size);
    if (input == NULL) return 2;
    packed = malloc(qmsh_compress_bound(input_size));
    status = qmsh_compress(input, input_size, packed, qmsh_compress_bound(input_size), &packed_size, NULL);
    if (status != QMSH_OK) {
        fprintf(stderr, "compress: %s\n", qmsh_status_name(status));
        return 1;
    }
    status = qmsh_decompressed_size(packed, packed_size, &size);
    /* malloc(0) may return NULL, so an empty result still gets one byte. */
    unpacked = malloc(size == 0 ? 1 : (size_t)size);
    if (status == QMSH_OK) status = qmsh_decompress(packed, packed_size, unpacked, (size_t)size, &unpacked_size);
    /* The order matters: unpacked_size is looked at only after a successful status, and memcmp
       runs only when the sizes agree. */
    if (status != QMSH_OK || unpacked_size != input_size || memcmp(unpacked, input, input_size) != 0) {
        fprintf(stderr, "round trip: %s\n", qmsh_status_name(status));
        return 1;
    }
    out = fopen(argv[2], "wb");
    /* Buffered bytes may fail to reach the file only at fclose, so its result counts too. */
    if (out == NULL || fwrite(packed, 1, packed_size, out) != packed_size || fclose(out) != 0) return 1;
    printf("libquillmarsh %s: %lu -> %lu bytes\n", qmsh_version_string(), (unsigned long)input_size,
           (unsigned long)packed_size);
    free(input);
    free(packed);
    free(unpacked);
    return 0;
}
