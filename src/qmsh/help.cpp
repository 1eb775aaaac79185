/*
 * Writes the fixed help text and the version lines to the stream it is given, which leaves the
 * choice between standard output and standard error to the caller. Neither function returns a
 * result, so a caller that cares about a failed write has to check the stream itself.
 */
#include "qmsh/help.h"

#include "quillmarsh/qmsh.h"

// The text is written by hand and tied to nothing that checks it, so a change to an option, a
// default or an exit status has to be repeated here. The "128 + N" status, for instance, describes
// what end_on_signal does: 143 after SIGTERM, number 15.
void print_help(std::FILE* to) {
    // Adjacent literals join into one string, so each line needs its own newline and a comma
    // between two of them would split the argument. fputs reads no format directives, so a percent
    // sign would be written once here. Descriptions of options begin after 22 columns, those of
    // the examples after 34, and continuation lines are indented to match.
    std::fputs(
        "Usage: qmsh [OPTION]... [FILE]...\n"
        "Compress FILEs into the QMSH format (the default), or decompress them.\n"
        "With no FILE, or when FILE is -, read standard input and write standard output.\n"
        "\n"
        "Operations:\n"
        "  -z, --compress      compress FILE into FILE.QMSH\n"
        "  -d, --decompress    decompress FILE.QMSH (or FILE.qmsh) into FILE\n"
        "  -t, --test          decompress and discard, to check that each FILE is whole\n"
        "  -l, --list          list the compressed and decompressed sizes, ratio and name\n"
        "\n"
        "Output:\n"
        "  -c, --stdout        write to standard output\n"
        "  -o, --output=FILE   write the output of the one input to FILE\n"
        "  -k, --keep          keep the input files (the default)\n"
        "      --rm            remove each input file once its output is complete\n"
        "  -f, --force         overwrite existing outputs; write compressed data to a terminal,\n"
        "                      or read it from one\n"
        "\n"
        "Compression:\n"
        "      --near          near-distance priority: a search ends early on a good match\n"
        "                      within 65,535 bytes (a little larger, faster on some inputs)\n"
        "  -T, --threads=N     compress on N threads (0: one per processor); with -d, -t\n"
        "                      or -l, decode on N threads (default 1, in 21 MiB)\n"
        "  -i, --independent[=SIZE]\n"
        "                      compress each SIZE piece of the input on its own (a multiple\n"
        "                      of 16M; default 64M), so that the pieces decode side by side\n"
        "\n"
        "Messages:\n"
        "  -q, --quiet         errors only\n"
        "  -v, --verbose       a summary line per file, with the report and the times\n"
        "  -h, --help          show this help and exit\n"
        "  -V, --version       show the version and exit\n"
        "\n"
        "unqmsh is qmsh -d, and qmshcat is qmsh -dc.\n"
        "\n"
        "Environment:\n"
        "  QUILLMARSH_THREADS  the threads to compress on without -T (a whole number from 1 up)\n"
        "\n"
        "Exit status: 0 on success, 1 when anything failed, 128 + N after signal N.\n"
        "\n"
        "Examples:\n"
        "  qmsh -v notes.txt               compress notes.txt into notes.txt.QMSH\n"
        "  qmshcat notes.txt.QMSH | less   read it without writing it out\n"
        "  tar -I qmsh -cf dir.tar.QMSH dir\n"
        "                                  archive a folder, compressed\n",
        to);
}

// The second version comes from a call into the library rather than from QUILLMARSH_VERSION, so
// the two lines can differ when qmsh runs with another build of the library.
void print_version(std::FILE* to) {
    std::fprintf(to, "qmsh %s\nlibquillmarsh %s\n", QUILLMARSH_VERSION, qmsh_version_string());
}
