// The caller's character-set codec as pure pieces: every CP437 position's
// UTF-8 form with the controls kept, the UTF-8 decoder (each length, broken
// and overlong sequences, cut anywhere by the end of a read) and the filter
// that takes a cursor-position report out of the keys.
#include "platform/fossil/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fossil {
namespace {

// What a UTF-8 terminal must get for the bytes 0x00-0xFF, one row of the
// CP437 chart a line: BEL, BS, HT, LF, FF, CR and ESC stay controls, every
// other byte is its glyph (0x00 a blank, 0xFF a no-break space).
const char kAllPositions[] =
    " ☺☻♥♦♣♠\x07\x08\x09\x0A♂\x0C\x0D♫☼"  // 00
    "►◄↕‼¶§▬↨↑↓→\x1B∟↔▲▼"                 // 10
    " !\"#$%&'()*+,-./"                   // 20
    "0123456789:;<=>?"                    // 30
    "@ABCDEFGHIJKLMNO"                    // 40
    "PQRSTUVWXYZ[\\]^_"                   // 50
    "`abcdefghijklmno"                    // 60
    "pqrstuvwxyz{|}~⌂"                    // 70
    "ÇüéâäàåçêëèïîìÄÅ"                    // 80
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"                    // 90
    "áíóúñÑªº¿⌐¬½¼¡«»"                    // A0
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"                    // B0
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"                    // C0
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"                    // D0
    "αßΓπΣσµτΦΘΩδ∞φε∩"                    // E0
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\xC2\xA0";            // F0

TEST(CharsetOutput, EveryPositionGolden) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += Utf8ForCaller(static_cast<uint8_t>(b));
  EXPECT_EQ(all, kAllPositions);
  // The viewer's arrows and the square bullet, named once more.
  EXPECT_EQ(Utf8ForCaller(0x18), "\xE2\x86\x91");  // U+2191
  EXPECT_EQ(Utf8ForCaller(0x19), "\xE2\x86\x93");  // U+2193
  EXPECT_EQ(Utf8ForCaller(0xFE), "\xE2\x96\xA0");  // U+25A0
  for (int b = 0; b < 256; ++b) {
    const bool kept = b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || b == 27;
    EXPECT_EQ(IsKeptControl(static_cast<uint8_t>(b)), kept) << b;
  }
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

struct DecodeCase {
  const char* name;
  std::string in;
  std::string out;
};

const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"ASCII passes", "ab1\x1B[A\r", "ab1\x1B[A\r"},
      {"two bytes: e-acute", "\xC3\xA9", "\x82"},
      {"two bytes: no-break space", "\xC2\xA0", "\xFF"},
      {"three bytes: box and shade", "\xE2\x95\x94\xE2\x96\x91", "\xC9\xB0"},
      // Glyphs on CP437's control positions would be control keys: ↑ ↓ as
      // Ctrl-X Ctrl-Y, ☺ as Ctrl-A, ← as ESC, → as Ctrl-Z, • as BEL, ◘ as
      // backspace, ♪ as CR, ○ as tab, ⌂ as DEL. Each is dropped, and what
      // follows is kept.
      {"glyphs of control positions dropped",
       "\xE2\x86\x91\xE2\x86\x93\xE2\x98\xBA\xE2\x86\x90\xE2\x86\x92\xE2\x80\xA2"
       "\xE2\x97\x98\xE2\x99\xAA\xE2\x97\x8B\xE2\x8C\x82"
       "ok",
       "ok"},
      {"pasted left arrows then a cursor key", "\xE2\x86\x90\xE2\x86\x90\x1B[A", "\x1B[A"},
      {"four bytes: no CP437 glyph, dropped",
       "a\xF0\x9F\x98\x80"
       "b",
       "ab"},
      {"unmappable two and three bytes dropped",
       "\xC5\x93x\xE2\x82\xAC"
       "y",
       "xy"},
      {"lead then ASCII: the ASCII is kept",
       "\xC3"
       "a\xE2\x86"
       "b\xF0\x9F\x98"
       "c",
       "abc"},
      {"lead then a new lead", "\xE2\xC3\xA9", "\x82"},
      {"lead then ESC keeps the key sequence", "\xC3\x1B[B", "\x1B[B"},
      {"stray continuations dropped",
       "\x80\xBF"
       "a\xA9",
       "a"},
      {"overlong two bytes",
       "\xC0\x80\xC1\xBF"
       "a",
       "a"},
      {"overlong three bytes",
       "\xE0\x80\xAF\xE0\x9F\xBF"
       "a",
       "a"},
      {"overlong four bytes",
       "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF"
       "a",
       "a"},
      {"surrogate dropped",
       "\xED\xA0\x80"
       "a",
       "a"},
      {"past U+10FFFF dropped",
       "\xF4\x90\x80\x80\xF5\x80\x80\x80"
       "a",
       "a"},
      {"bytes that lead nothing",
       "\xF8\xFE\xFF"
       "a",
       "a"},
      {"plain space and NUL", Bytes({' ', 0}), Bytes({' ', 0})},
  };
  return cases;
}

std::string DecodeInPieces(const std::string& in, const std::vector<size_t>& cuts) {
  Utf8Decoder decoder;
  std::string out;
  size_t at = 0;
  for (size_t cut : cuts) {
    decoder.Decode(reinterpret_cast<const uint8_t*>(in.data()) + at, cut - at, out);
    EXPECT_LE(decoder.Held(), 3u);
    at = cut;
  }
  decoder.Decode(reinterpret_cast<const uint8_t*>(in.data()) + at, in.size() - at, out);
  return out;
}

// Each case decoded whole, byte by byte and cut once at every place: the end
// of a read never changes what comes out.
TEST(Utf8Decode, TableOfCasesCutAnywhere) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeInPieces(c.in, {}), c.out);
    std::vector<size_t> every;
    for (size_t i = 1; i < c.in.size(); ++i) every.push_back(i);
    EXPECT_EQ(DecodeInPieces(c.in, every), c.out);
    for (size_t i = 1; i < c.in.size(); ++i) EXPECT_EQ(DecodeInPieces(c.in, {i}), c.out) << i;
  }
}

// A sequence cut by the end of a read is held, and only that: the keys
// before it come out at once.
TEST(Utf8Decode, HeldSequenceAtTheEndOfARead) {
  Utf8Decoder decoder;
  std::string out;
  const std::string first = "ok\xE2\x96";
  decoder.Decode(reinterpret_cast<const uint8_t*>(first.data()), first.size(), out);
  EXPECT_EQ(out, "ok");
  EXPECT_EQ(decoder.Held(), 2u);
  const std::string second = "\x91";
  decoder.Decode(reinterpret_cast<const uint8_t*>(second.data()), second.size(), out);
  EXPECT_EQ(out, "ok\xB0");
  EXPECT_EQ(decoder.Held(), 0u);
}

// Every round trip: each CP437 byte's glyph (the kept controls as
// themselves) decodes to that byte again, except 0x00, whose glyph is the
// blank of 0x20, and the glyphs of the other control positions (0x01-0x1F,
// 0x7F), which give no key: typed, they would be controls.
TEST(Utf8Decode, EveryGlyphComesBackAsItsByteButNoGlyphAsAControl) {
  for (int b = 1; b < 256; ++b) {
    Utf8Decoder decoder;
    std::string out;
    const uint8_t c = static_cast<uint8_t>(b);
    const std::string& glyph = Utf8ForCaller(c);
    decoder.Decode(reinterpret_cast<const uint8_t*>(glyph.data()), glyph.size(), out);
    const bool control_glyph = (b < 0x20 || b == 0x7F) && !IsKeptControl(c);
    EXPECT_EQ(out, control_glyph ? std::string() : std::string(1, static_cast<char>(b))) << b;
  }
}

struct ReportCase {
  const char* name;
  std::string in;
  std::string keys;
  int column;
  int reports;
};

TEST(ReportFilter, TakesCursorReportsOutOfTheKeys) {
  const ReportCase cases[] = {
      {"a report alone", "\x1B[12;2R", "", 2, 1},
      {"keys around a report",
       "1\x1B[1;3R"
       "2",
       "12", 3, 1},
      {"two reports", "\x1B[1;3R\x1B[24;80R", "", 80, 2},
      {"cursor keys pass", "\x1B[A\x1B[B", "\x1B[A\x1B[B", 0, 0},
      {"ESC ESC passes", "\x1B\x1B", "\x1B\x1B", 0, 0},
      {"ESC [ digits and another final",
       "\x1B[2;4H"
       "x",
       "\x1B[2;4Hx", 0, 0},
      {"R without a column is a key", "\x1B[5R", "\x1B[5R", 0, 0},
      {"a break inside: held bytes first, then the rest", "\x1B[1;a", "\x1B[1;a", 0, 0},
      {"ESC inside a report starts afresh", "\x1B[1\x1B[1;2R", "\x1B[1", 2, 1},
      {"too long for a report", "\x1B[" + std::string(20, '1') + ";2R",
       "\x1B[" + std::string(20, '1') + ";2R", 0, 0},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool bytewise : {false, true}) {
      ReportFilter filter;
      std::string keys;
      if (bytewise) {
        for (char ch : c.in) {
          const uint8_t b = static_cast<uint8_t>(ch);
          filter.Feed(&b, 1, keys);
        }
      } else {
        filter.Feed(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), keys);
      }
      filter.Release(keys);
      EXPECT_EQ(keys, c.keys);
      EXPECT_EQ(filter.Column(), c.column);
      EXPECT_EQ(filter.Reports(), c.reports);
    }
  }
}

// What could still become a report is held until it cannot, and given back
// in order by Release.
TEST(ReportFilter, HoldsAPossibleReportAcrossReads) {
  ReportFilter filter;
  std::string keys;
  const std::string part = "k\x1B[3;";
  filter.Feed(reinterpret_cast<const uint8_t*>(part.data()), part.size(), keys);
  EXPECT_EQ(keys, "k");
  filter.Release(keys);
  EXPECT_EQ(keys, "k\x1B[3;");
  EXPECT_EQ(filter.Reports(), 0);
}

}  // namespace
}  // namespace fossil
