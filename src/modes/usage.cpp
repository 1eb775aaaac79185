/*
 * Writes the usage screen as consecutive pieces to one stream, so the order of the calls is the
 * order on the screen. The long pieces are plain fputs text, where a percent sign needs no escape
 * and no newline is added. The sample session is fixed text: its sizes and speeds are not
 * measured.
 */
#include "modes/usage.h"

#include <cstdio>

void print_usage(std::FILE* to) {
    std::fputs(
        "Purpose: Quillmarsh is a text context dumper - it/he slices for you citations/excerpts "
        "from a given QMSH (a compressed text) file.\n"
        "Usage: Quillmarsh c|C|d|D input output\n"
        "Note1: The appropriate extension is .QMSH.\n"
        "Note2: Option 'C' compresses a bit worse but with Near-Distance priority.\n"
        "Note3: Option 'D' allows to search into decompressed in RAM text content (CRLF, LF "
        "endings allowed but no ASCII code 000) and to print all contexts holding a specified "
        "pattern.\n"
        "Example:\n",
        to);
    // This literal is a format string, so a percent sign added to it would have to be doubled.
    std::fprintf(to, "C:\\Tools\\Quillmarsh>Quillmarsh_x86.exe D Fenland_Almanac.txt.QMSH \"Fenland Almanac\"\n");
    // The same constant that main prints at the start, so the sample follows a change to the
    // banner.
    std::fprintf(to, "%s\n", kBanner);
    std::fputs(
        "Allocating 513MB ... OK\n"
        "Decompressed stream being delivered at 70 MB/s\n"
        "Compressed stream being decompressed at 19 MB/s\n"
        "Number Of Lines: 2459508\n"
        "Longest Line: 162\n"
        "Original/Compressed ratio: 3.70:1\n"
        "Performance of memcpy() for block 206,908,949 bytes in length: 3,857 MB/s\n"
        "Writing the decompressed stream at once ...\n"
        "Input Pattern (it is case-sensitive; hit only 'Enter' to skip): heron\n"
        "\n"
        "Context #0,000,000,001 (680bytes or less long) holding the 'heron' pattern found at "
        "line #0,002,459,504:\n"
        "[...the ledger was closed at dusk, when the last of the cutters came in off the water\n"
        "           and the lamps were trimmed along the length of the drying shed.\n"
        "\n"
        "\n"
        "\n"
        "HERONS\n"
        "\n"
        "           The grey heron keeps the shallows like a clerk keeps a margin,\n"
        "           still as a post until the water clears, and then quick as a pen;\n"
        "           the reed folk say it reads the river line by line\n"
        "           and copies out only what is worth the ink,\n"
        "           which is why the old quill makers kept its feathers\n"
        "           for the fair copies and never for the drafts.\n",
        to);
    // Character 12 is the ASCII form feed: the sample holds a real control character here, which a
    // terminal or printer may act on.
    std::fprintf(to, "%c\n", 12);
    std::fputs(
        "...] /Fenland Almanac/\n"
        "\n"
        "C:\\Tools\\Quillmarsh>\n",
        to);
}
