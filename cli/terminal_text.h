#pragma once
// Text from outside the tool (macro names, key texts and file names from
// profile files, mode names from user colour files, paths and arguments)
// made safe to print: a terminal acts on control characters, so they are
// shown as escapes instead of being sent.

#include <string>
#include <string_view>

namespace tavrinex::cli {

// Code points a terminal may act on or that reorder the text around them:
// C0 controls, DEL, C1 controls, and the Unicode bidirectional embeddings,
// overrides and isolates (U+202A–U+202E, U+2066–U+2069).
bool isTerminalControl(char32_t c);

// `text` with every such character written as an escape (\xHH below 0x80,
// \uHHHH above) and every byte that is not part of a well-formed UTF-8
// sequence as \xHH; everything else, backslashes included, unchanged.
std::string terminalSafe(std::string_view text);

// Decodes one well-formed UTF-8 sequence at text[pos]: its code point, and
// `length` set to its byte count; 0 length for a malformed sequence.
char32_t decodeUtf8At(std::string_view text, std::size_t pos, std::size_t& length);

}  // namespace tavrinex::cli
