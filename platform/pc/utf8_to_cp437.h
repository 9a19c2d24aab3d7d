// UTF-8 text to CP437 text: the string decoder for text written today (help
// files saved by a modern editor, a drop file's UTF-8 name), one CP437 byte
// a column afterwards, as everything inside the door counts.
//
// ASCII bytes pass unchanged, control codes included. A character with a
// CP437 glyph becomes that byte (the one table of cp437.h), except where the
// glyph sits on a control position (0x01-0x1F, 0x7F: arrows, bullets, card
// suits, the section sign): a decoded character never becomes a control
// byte. Those, typographic punctuation and letters outside CP437 get a
// readable ASCII fallback ("->", "'", "\"", "-", "...", the base letter);
// anything else is one '?'. A combining accent turns the letter before it
// into the precomposed CP437 letter where there is one, and is dropped
// otherwise; zero-width characters, the soft hyphen and a byte-order mark
// are dropped. An invalid byte (or a sequence cut short) is one '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Decodes UTF-8 text into CP437 text.
std::string Utf8ToCp437(const std::string& utf8);
// The same, appended to *out: for readers that decode a line in place. A
// combining accent composes only with a letter this call appended.
void AppendUtf8AsCp437(const char* data, size_t size, std::string* out);

// The bytes of a UTF-8 line a reader keeps before it decodes it and cuts it
// to its length in characters: room for 255 characters of four bytes, with
// accents and zero-width characters between them.
constexpr size_t kUtf8LineBytes = 4096;
// Decodes a line read as UTF-8 and keeps its first max CP437 characters, so
// no character is split by the cut.
std::string Utf8LineToCp437(const std::string& line, size_t max);

// One UTF-8 character at the start of data (size >= 1).
struct Utf8Char {
  uint32_t code_point = 0;  // valid only when valid
  size_t length = 1;        // bytes taken: the character, or the bytes of a broken one
  bool valid = false;
  bool cut = false;  // not valid only because data ended inside the sequence
};
// Reads the character at data. A broken sequence takes the bytes that could
// still have begun a valid one (at least one), so decoding goes on from the
// byte that broke it; overlong forms, surrogates and code points past
// U+10FFFF are broken.
Utf8Char ReadUtf8Char(const uint8_t* data, size_t size);

}  // namespace pc
