// The UTF-8 to CP437 string decoder: what each kind of character becomes,
// broken input, and that no decoded character is ever a control byte.
#include "platform/pc/utf8_to_cp437.h"

#include <gtest/gtest.h>

#include "platform/pc/cp437.h"

namespace {

using pc::Utf8ToCp437;

// Checks the decoder with fixed strings and their expected bytes, a round trip through
// pc::Cp437ToUtf8, a sweep over generated code points, and direct calls to the one-character
// reader and the appending form. The table pins exact output for chosen characters, while the
// sweep checks only that no byte below 0x20 and no 0x7F comes out, so the value of a new mapping
// is fixed by adding a row here. The tests share no state and can run in any order.
TEST(Utf8ToCp437, CharacterTable) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\xA0b" would
  // be one oversized escape, not the byte A0 and the letter b. Input and expected output are C
  // strings, so a row cannot hold a NUL byte.
  struct Case {
    const char* what;
    const char* utf8;
    const char* cp437;
  } cases[] = {
      // ASCII, control codes included, passes as it is.
      {"ascii", "Hello, world", "Hello, world"},
      {"escape sequence", "\x1B[1;33mHi\x1B[0m", "\x1B[1;33mHi\x1B[0m"},
      {"control codes as they are",
       "\x06"
       "A \x0B"
       "F]\x07\x08\x1A",
       "\x06"
       "A \x0B"
       "F]\x07\x08\x1A"},
      // CP437 glyphs become their byte.
      {"accented letters", "Caf\xC3\xA9 \xC3\xBC\xC3\xB1\xC3\x85", "Caf\x82 \x81\xA4\x8F"},
      {"box drawing", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82", "\xC9\xCD\xBB\xB3"},
      {"blocks and shades", "\xE2\x96\x88\xE2\x96\x91\xE2\x96\xA0", "\xDB\xB0\xFE"},
      {"greek and maths", "\xCE\xB1\xCF\x80\xE2\x88\x9E\xC2\xB1\xE2\x89\xA4",
       "\xE0\xE3\xEC\xF1\xF3"},
      {"currency", "\xC2\xA3\xC2\xA5\xC2\xA2\xE2\x82\xA7", "\x9C\x9D\x9B\x9E"},
      {"no-break space",
       "a\xC2\xA0"
       "b",
       "a\xFF"
       "b"},
      // Glyphs on control positions never become control bytes.
      {"arrows", "\xE2\x86\x91\xE2\x86\x93\xE2\x86\x92\xE2\x86\x90\xE2\x86\x94", "^v-><-<->"},
      {"bullet, sexes, notes", "\xE2\x80\xA2\xE2\x99\x82\xE2\x99\x80\xE2\x99\xAA", "*mf#"},
      {"faces and suits", "\xE2\x98\xBA\xE2\x99\xA5\xE2\x99\xA0", ":)<3*"},
      {"section and pilcrow",
       "\xC2\xA7"
       "1 \xC2\xB6",
       "S1 P"},
      {"triangles and house", "\xE2\x96\xB2\xE2\x96\xBC\xE2\x96\xBA\xE2\x97\x84\xE2\x8C\x82",
       "^v><^"},
      {"double exclamation", "\xE2\x80\xBC", "!!"},
      // Typographic punctuation.
      {"quotes", "\xE2\x80\x9Cplease\xE2\x80\x9D \xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99",
       "\"please\" 'it's'"},
      {"dashes and ellipsis",
       "a\xE2\x80\x93"
       "b\xE2\x80\x94"
       "c\xE2\x80\xA6",
       "a-b-c..."},
      {"low quote, guillemets",
       "\xE2\x80\x9E"
       "x\xE2\x80\x9C \xC2\xAB"
       "y\xC2\xBB \xE2\x80\xB9z\xE2\x80\xBA",
       "\"x\" \xAEy\xAF <z>"},
      {"signs",
       "\xC2\xA9 \xC2\xAE \xE2\x84\xA2 \xE2\x82\xAC"
       "5 3\xC3\x97"
       "4",
       "(c) (R) TM EUR5 3x4"},
      {"wide spaces",
       "a\xE2\x80\x83"
       "b\xE2\x80\xAF"
       "c",
       "a b c"},
      // Letters outside CP437: the base letter.
      {"latin-1 outside", "\xC3\x80\xC3\x95\xC3\xB8\xC3\xBE", "AOoth"},
      {"latin extended-a", "\xC5\x91\xC5\xA1\xC5\x82\xC4\x8D\xC5\xBE\xC4\x9F", "oslczg"},
      {"ligatures", "\xC5\x92uvre \xC4\xB3", "OEuvre ij"},
      {"romanian", "\xC8\x99\xC8\x9B", "st"},
      // Combining accents: the precomposed letter where CP437 has one.
      {"e + acute", "Cafe\xCC\x81", "Caf\x82"},
      {"u + diaeresis, a + ring",
       "u\xCC\x88"
       "A\xCC\x8A",
       "\x81\x8F"},
      {"c + cedilla, n + tilde", "c\xCC\xA7n\xCC\x83", "\x87\xA4"},
      {"no CP437 letter: base stays", "E\xCC\x80 s\xCC\x8C", "E s"},
      {"accent after no letter",
       "\xCC\x81"
       "1\xCC\x81",
       "1"},
      {"two accents", "e\xCC\x81\xCC\x81", "\x82"},
      // Zero-width characters, soft hyphen and byte-order mark: dropped.
      {"zero-width",
       "a\xE2\x80\x8B"
       "b\xE2\x80\x8C"
       "c\xE2\x80\x8D"
       "d\xE2\x81\xA0"
       "e",
       "abcde"},
      {"soft hyphen",
       "Help\xC2\xAD"
       "file",
       "Helpfile"},
      {"byte-order mark", "\xEF\xBB\xBFTopic", "Topic"},
      {"variation selector", "\xE2\x9C\x93\xEF\xB8\x8F", "\xFB"},
      // Anything else: one '?' a character.
      {"CJK", "\xE4\xB8\xAD\xE6\x96\x87", "??"},
      {"emoji", "\xF0\x9F\x98\x80!", "?!"},
      {"cyrillic", "\xD0\x94\xD0\xB0", "??"},
      {"C1 control",
       "a\xC2\x85"
       "b\xC2\x9B"
       "c",
       "a?b?c"},
      {"full-width ascii", "\xEF\xBC\xA1\xEF\xBC\x91", "A1"},
      // Invalid and cut sequences: one '?' each, decoding goes on.
      {"stray continuation",
       "a\x80"
       "b",
       "a?b"},
      {"cp437 bytes", "Caf\x82 \xCD\xCD", "Caf? ??"},
      {"cut sequence",
       "a\xE2\x94"
       "b",
       "a?b"},
      {"cut at the end", "ab\xE2\x94", "ab?"},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", "?????"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"byte that leads nothing", "\xF8\xFF", "??"},
      {"a broken sequence's byte is read afresh",
       "\xE2\x95"
       "\xC3\xA9",
       "?\x82"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.what;
  }
}

// Every character CP437 shows outside the control positions decodes to its
// own byte, and no code point decodes to a control byte.
TEST(Utf8ToCp437, GlyphsComeBackAndNoControlIsMade) {
  // The counter is an int because a uint8_t would wrap from 0xFF to 0 and never reach the 0x100
  // that ends the loop.
  for (int b = 0x80; b < 0x100; ++b) {
    const std::string glyph = pc::Cp437ToUtf8(static_cast<uint8_t>(b));
    EXPECT_EQ(Utf8ToCp437(glyph), std::string(1, static_cast<char>(b))) << b;
  }
  // Visits 1 to 0x1F, then jumps to 0x7F, whose next step ends the loop. These positions have
  // glyphs whose own byte is a control code, so here it is enough that some text other than a lone
  // '?' comes back, such as "!!" for the double exclamation mark; the sweep below rules out the
  // control bytes themselves.
  for (int b = 1; b < 0x80; b = b == 0x1F ? 0x7F : b + 1) {
    const std::string out = Utf8ToCp437(pc::Cp437ToUtf8(static_cast<uint8_t>(b)));
    ASSERT_FALSE(out.empty()) << b;
    EXPECT_NE(out, "?") << "glyph of " << b << " has no readable fallback";
  }
  std::string utf8;
  // Starts past ASCII, where control codes pass through unchanged by design, and runs to U+2FFFF,
  // the end of plane 2.
  for (uint32_t cp = 0x80; cp < 0x30000; ++cp) {
    // Surrogates have no valid UTF-8 form; the table above covers their bytes as broken input.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    utf8.clear();
    // Encodes cp by hand: the branches write the lead byte and any middle bytes, and the line
    // after them adds the last six bits. U+2550 gives 0xE0 | 2 = E2, then 0x80 | 0x15 = 95, then
    // 0x80 | 0x10 = 90.
    if (cp < 0x800) {
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18));
      utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    // The leading e gives a combining accent a letter to join, so composed bytes are checked too.
    // The loop variable is unsigned because a signed char would turn bytes from 0x80 up negative
    // and fail the test for c >= 0x20.
    for (unsigned char c : Utf8ToCp437("e" + utf8)) {
      // ASSERT ends the test at the first bad code point, where EXPECT could report thousands.
      ASSERT_TRUE(c >= 0x20 && c != 0x7F) << std::hex << "U+" << cp;
    }
  }
}

TEST(Utf8ToCp437, ReadOneCharacter) {
  // For an invalid read, cut separates a sequence that merely ran out of bytes (E2 95) from one
  // that is wrong (E2 41). The length is 2 for the cut pair but 1 for E2 41, which leaves the 41
  // to be read as the letter A.
  struct Case {
    const char* bytes;
    size_t size;
    bool valid, cut;
    size_t length;
    uint32_t code_point;
  } cases[] = {
      {"A", 1, true, false, 1, 'A'},
      {"\xC3\xA9", 2, true, false, 2, 0xE9},
      {"\xE2\x95\x90", 3, true, false, 3, 0x2550},
      {"\xF0\x9F\x98\x80", 4, true, false, 4, 0x1F600},
      {"\xE2\x95", 2, false, true, 2, 0},
      {"\xF0\x9F", 2, false, true, 2, 0},
      {"\xE2\x41", 2, false, false, 1, 0},
      {"\x80", 1, false, false, 1, 0},
      {"\xE0\x9F\xBF", 3, false, false, 1, 0},  // overlong at its second byte
  };
  for (const Case& c : cases) {
    const pc::Utf8Char r = pc::ReadUtf8Char(reinterpret_cast<const uint8_t*>(c.bytes), c.size);
    EXPECT_EQ(r.valid, c.valid) << c.bytes;
    EXPECT_EQ(r.cut, c.cut) << c.bytes;
    EXPECT_EQ(r.length, c.length) << c.bytes;
    // The 0 in the invalid rows is a filler and is not compared.
    if (c.valid) {
      EXPECT_EQ(r.code_point, c.code_point) << c.bytes;
    }
  }
}

// An accent composes only with a letter of the text being decoded, not with
// what the output already held.
TEST(Utf8ToCp437, AppendComposesOnlyWithItsOwnText) {
  std::string out = "e";
  const std::string accent = "\xCC\x81";
  // The accent is the whole text of this call, so it finds no letter to join and is dropped; the e
  // already in out stays as it was.
  pc::AppendUtf8AsCp437(accent.data(), accent.size(), &out);
  EXPECT_EQ(out, "e");
  const std::string more = "a\xCC\x81";
  // Letter and accent now arrive in one call and compose to the single byte A0, added after the
  // old e.
  pc::AppendUtf8AsCp437(more.data(), more.size(), &out);
  EXPECT_EQ(out, "e\xA0");
}

}  // namespace
