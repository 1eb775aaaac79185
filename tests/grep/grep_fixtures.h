// The texts that qmshgrep's command-line tests search, each built once when a test first asks for
// it, and their QMSH streams made by the library.
#pragma once

#include <cstddef>
#include <string>

#include "test_support.h"

// The stream the library makes of `text` (one per text, kept for the run of the tests).
const Bytes& packed_of(const Bytes& text);
// The text as a stream of independent pieces: the streams of its 256 KiB parts, each compressed on
// its own, one after another, so that a decoder may enter it at any 16 MiB of output (and a
// compression keeps to a small part of the match table, under the sanitizers too).
const Bytes& pieces_of(const Bytes& text);

// Small texts, each showing a few things at once.
const Bytes& verses();          // short words in both cases, repeated words, an empty line, and . * - + ? | {
const Bytes& sentences_text();  // 100 KB of generated sentences
const Bytes& crlf_text();       // sentences whose lines end in CR LF
const Bytes& unterminated();    // no line feed after its last line
const Bytes& with_zero_byte();  // a zero byte on its second line
const Bytes& invalid_utf8();    // an 0xFF byte on its second line
const Bytes& non_ascii();       // letters beyond ASCII in UTF-8, in both cases
const Bytes& no_match();        // a line that none of the tables' patterns selects
const Bytes& empty_text();
const Bytes& pattern_lines();   // two patterns for -f, one a line
const Bytes& many_patterns();   // twelve words of sentences_text and of verses, in mixed case

// The large ones, made at test time.
// Lines of every length up to 200 bytes, 21 MiB in all, with kMarker laid across each MiB
// boundary of the text and across the 16 MiB of the decoder's history.
const Bytes& across_boundaries();
// A line of 17 MiB, longer than the decoder's history, kMarker at its start, across its 16 MiB
// and at its end, then a short line.
const Bytes& longer_than_history();

// Three pieces of 16 MiB and more, for the search of one file on several threads: kMarker across
// the first 16 MiB boundary, on a line of 3 MiB across the second, on every 700th line and on the
// last line, which has no line feed; the second has a zero byte 2 MiB before the second boundary.
const Bytes& three_pieces();
const Bytes& three_pieces_with_zero_byte();

inline const std::string kMarker = "NEEDLE-0123456789-abcdefghijklmnopqrstuvwxyz-ACROSS";
