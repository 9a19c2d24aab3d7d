// The UTF-8 to CP437 string decoder: one table, built once from the CP437
// glyph table, of what each code point below U+2670 becomes, and a few rules
// for the code points above it.
#include "platform/pc/utf8_to_cp437.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/pc/cp437.h"

namespace pc {
namespace {

// Entries of the table: what a code point turns into.
constexpr uint16_t kQuestion = 0;      // one '?' (the default)
constexpr uint16_t kDrop = 1;          // nothing
constexpr uint16_t kByte = 0x100;      // | the CP437 byte
constexpr uint16_t kFallback = 0x200;  // + the index of an ASCII fallback text
constexpr uint16_t kMark = 0x300;      // + the index of a combining accent

constexpr uint32_t kTableEnd = 0x2670;  // past the last CP437 glyph (U+266B)

// The combining accents a CP437 letter can carry, and the letters they make.
enum Accent { kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla, kAccents };
constexpr uint32_t kAccentCodes[kAccents] = {0x0300, 0x0301, 0x0302, 0x0303,
                                             0x0308, 0x030A, 0x0327};
struct Composed {
  char base;
  Accent accent;
  uint8_t byte;
};
constexpr Composed kComposed[] = {
    {'a', kGrave, 0x85},      {'e', kGrave, 0x8A},      {'i', kGrave, 0x8D},
    {'o', kGrave, 0x95},      {'u', kGrave, 0x97},      {'a', kAcute, 0xA0},
    {'e', kAcute, 0x82},      {'i', kAcute, 0xA1},      {'o', kAcute, 0xA2},
    {'u', kAcute, 0xA3},      {'E', kAcute, 0x90},      {'a', kCircumflex, 0x83},
    {'e', kCircumflex, 0x88}, {'i', kCircumflex, 0x8C}, {'o', kCircumflex, 0x93},
    {'u', kCircumflex, 0x96}, {'n', kTilde, 0xA4},      {'N', kTilde, 0xA5},
    {'a', kDiaeresis, 0x84},  {'e', kDiaeresis, 0x89},  {'i', kDiaeresis, 0x8B},
    {'o', kDiaeresis, 0x94},  {'u', kDiaeresis, 0x81},  {'y', kDiaeresis, 0x98},
    {'A', kDiaeresis, 0x8E},  {'O', kDiaeresis, 0x99},  {'U', kDiaeresis, 0x9A},
    {'a', kRing, 0x86},       {'A', kRing, 0x8F},       {'c', kCedilla, 0x87},
    {'C', kCedilla, 0x80},
};

// Readable ASCII for characters CP437 has no glyph for, or has one only on a
// control position.
struct FallbackRow {
  uint32_t code_point;
  const char* text;
};
constexpr FallbackRow kFallbacks[] = {
    // Glyphs of the control positions.
    {0x263A, ":)"},
    {0x263B, ":)"},
    {0x2665, "<3"},
    {0x2666, "*"},
    {0x2663, "*"},
    {0x2660, "*"},
    {0x2022, "*"},
    {0x25D8, "*"},
    {0x25CB, "o"},
    {0x25D9, "o"},
    {0x2642, "m"},
    {0x2640, "f"},
    {0x266A, "#"},
    {0x266B, "#"},
    {0x263C, "*"},
    {0x25BA, ">"},
    {0x25C4, "<"},
    {0x2195, "|"},
    {0x203C, "!!"},
    {0x00B6, "P"},
    {0x00A7, "S"},
    {0x25AC, "-"},
    {0x21A8, "|"},
    {0x2191, "^"},
    {0x2193, "v"},
    {0x2192, "->"},
    {0x2190, "<-"},
    {0x221F, "L"},
    {0x2194, "<->"},
    {0x25B2, "^"},
    {0x25BC, "v"},
    {0x2302, "^"},
    // Latin-1 signs outside CP437.
    {0x00A6, "|"},
    {0x00A8, "\""},
    {0x00A9, "(c)"},
    {0x00AE, "(R)"},
    {0x00AF, "-"},
    {0x00B3, "3"},
    {0x00B4, "'"},
    {0x00B8, ","},
    {0x00B9, "1"},
    {0x00BE, "3/4"},
    {0x00D7, "x"},
    {0x00D0, "D"},
    {0x00F0, "d"},
    {0x00DE, "Th"},
    {0x00FE, "th"},
    {0x02C6, "^"},
    {0x02DC, "~"},
    {0x02BC, "'"},
    // Typographic punctuation.
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "-"},
    {0x2015, "-"},
    {0x2016, "||"},
    {0x2017, "_"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, ","},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2020, "+"},
    {0x2021, "+"},
    {0x2023, ">"},
    {0x2024, "."},
    {0x2025, ".."},
    {0x2026, "..."},
    {0x2027, "-"},
    {0x2030, "%"},
    {0x2031, "%"},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2034, "'''"},
    {0x2035, "`"},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x2044, "/"},
    {0x2047, "??"},
    {0x2048, "?!"},
    {0x2049, "!?"},
    {0x2212, "-"},
    {0x2215, "/"},
    {0x2217, "*"},
    {0x2260, "!="},
    {0x2116, "No"},
    {0x2122, "TM"},
    {0x20AC, "EUR"},
    {0x20A4, "L"},
    {0x20A3, "F"},
    {0x20A9, "W"},
    {0x21D0, "<="},
    {0x21D2, "=>"},
    {0x21D4, "<=>"},
    {0x25B6, ">"},
    {0x25C0, "<"},
    {0x25B8, ">"},
    {0x25C2, "<"},
    {0x25B4, "^"},
    {0x25BE, "v"},
    {0x25CF, "*"},
    {0x25E6, "o"},
    {0x2043, "-"},
};

// Characters without a CP437 glyph that another CP437 byte shows well: the
// Greek letters CP437 has under a neighbouring code point, the heavy,
// dashed and rounded box lines as the light ones, partial blocks as the
// nearest block.
struct AliasRow {
  uint32_t first, last;
  uint8_t byte;
};
constexpr AliasRow kAliases[] = {
    {0x03B2, 0x03B2, 0xE1}, {0x03BC, 0x03BC, 0xE6}, {0x2126, 0x2126, 0xEA}, {0x2211, 0x2211, 0xE4},
    {0x2208, 0x2208, 0xEE}, {0x220A, 0x220A, 0xEE}, {0x2205, 0x2205, 0xED}, {0x2219, 0x2219, 0xF9},
    {0x2501, 0x2501, 0xC4}, {0x2503, 0x2503, 0xB3}, {0x2504, 0x2505, 0xC4}, {0x2506, 0x2507, 0xB3},
    {0x2508, 0x2509, 0xC4}, {0x250A, 0x250B, 0xB3}, {0x250D, 0x250F, 0xDA}, {0x2511, 0x2513, 0xBF},
    {0x2515, 0x2517, 0xC0}, {0x2519, 0x251B, 0xD9}, {0x251D, 0x2523, 0xC3}, {0x2525, 0x252B, 0xB4},
    {0x252D, 0x2533, 0xC2}, {0x2535, 0x253B, 0xC1}, {0x253D, 0x254B, 0xC5}, {0x254C, 0x254D, 0xC4},
    {0x254E, 0x254F, 0xB3}, {0x256D, 0x256D, 0xDA}, {0x256E, 0x256E, 0xBF}, {0x256F, 0x256F, 0xD9},
    {0x2570, 0x2570, 0xC0}, {0x2574, 0x2574, 0xC4}, {0x2575, 0x2575, 0xB3}, {0x2576, 0x2576, 0xC4},
    {0x2577, 0x2577, 0xB3}, {0x2578, 0x2578, 0xC4}, {0x2579, 0x2579, 0xB3}, {0x257A, 0x257A, 0xC4},
    {0x257B, 0x257B, 0xB3}, {0x257C, 0x257C, 0xC4}, {0x257D, 0x257D, 0xB3}, {0x257E, 0x257E, 0xC4},
    {0x257F, 0x257F, 0xB3}, {0x2581, 0x2583, 0xDC}, {0x2585, 0x2587, 0xDC}, {0x2589, 0x258B, 0xDD},
    {0x258D, 0x258F, 0xDD}, {0x2594, 0x2594, 0xDF}, {0x2595, 0x2595, 0xDE}, {0x25AA, 0x25AA, 0xFE},
};

// The base letters of Latin-1 and Latin Extended-A, U+00C0 to U+017F; '*'
// where the fallback is more than one letter (listed in kLatinPairs). Only
// the letters CP437 has no glyph for use it.
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUYTs"
    "aaaaaaaceeeeiiii"
    "dnooooo/ouuuuyty"  // 00C0-00FF
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii**JjKkkLlLlLlL"  // 0100-013F
    "lLlNnNnNn*NnOoOo"
    "Oo**RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";  // 0140-017F
constexpr FallbackRow kLatinPairs[] = {
    {0x0132, "IJ"}, {0x0133, "ij"}, {0x0149, "'n"}, {0x0152, "OE"}, {0x0153, "oe"},
};
// Latin Extended-B letters of today's languages (Romanian, Vietnamese ...).
constexpr FallbackRow kLatinMore[] = {
    {0x0180, "b"}, {0x0189, "D"}, {0x0191, "F"}, {0x01A0, "O"}, {0x01A1, "o"}, {0x01AF, "U"},
    {0x01B0, "u"}, {0x01B5, "Z"}, {0x01B6, "z"}, {0x01CD, "A"}, {0x01CE, "a"}, {0x01CF, "I"},
    {0x01D0, "i"}, {0x01D1, "O"}, {0x01D2, "o"}, {0x01D3, "U"}, {0x01D4, "u"}, {0x01E6, "G"},
    {0x01E7, "g"}, {0x01F4, "G"}, {0x01F5, "g"}, {0x0218, "S"}, {0x0219, "s"}, {0x021A, "T"},
    {0x021B, "t"}, {0x0131, "i"},
};

struct Table {
  std::array<uint16_t, kTableEnd> entry{};
  std::vector<std::string> texts;

  void SetText(uint32_t cp, const char* text) {
    if (entry[cp] != kQuestion) return;  // a glyph of its own comes first
    texts.push_back(text);
    entry[cp] = static_cast<uint16_t>(kFallback + texts.size() - 1);
  }
  void SetByte(uint32_t cp, uint8_t byte) {
    if (entry[cp] == kQuestion) entry[cp] = kByte | byte;
  }
};

const Table& TheTable() {
  static const Table table = [] {
    Table t;
    for (int b = 0x20; b < 0x100; ++b) {
      if (b == 0x7F) continue;  // a control position
      const uint32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
      if (cp >= 0x80 && cp < kTableEnd) t.entry[cp] = kByte | b;
    }
    for (const FallbackRow& f : kFallbacks) t.SetText(f.code_point, f.text);
    for (const AliasRow& a : kAliases) {
      for (uint32_t cp = a.first; cp <= a.last; ++cp) t.SetByte(cp, a.byte);
    }
    for (const FallbackRow& f : kLatinPairs) t.SetText(f.code_point, f.text);
    for (const FallbackRow& f : kLatinMore) t.SetText(f.code_point, f.text);
    for (uint32_t cp = 0xC0; cp < 0x180; ++cp) {
      const char base = kLatinBase[cp - 0xC0];
      if (base == '*' || t.entry[cp] != kQuestion) continue;
      t.entry[cp] = kByte | static_cast<uint8_t>(base);
    }
    // Blanks of every width are a space.
    for (uint32_t cp = 0x2000; cp <= 0x200A; ++cp) t.SetByte(cp, ' ');
    for (uint32_t cp : {0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x1680u}) t.SetByte(cp, ' ');
    // Superscript and subscript digits.
    const char* const kSupers = "0i  456789";
    for (uint32_t cp = 0x2070; cp <= 0x2079; ++cp) {
      if (kSupers[cp - 0x2070] != ' ') t.SetByte(cp, static_cast<uint8_t>(kSupers[cp - 0x2070]));
    }
    for (uint32_t cp = 0x2080; cp <= 0x2089; ++cp)
      t.SetByte(cp, static_cast<uint8_t>('0' + cp - 0x2080));
    // Characters of no width: dropped.
    const uint32_t kInvisible[][2] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x180E, 0x180E},
        {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F},
        {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
    };
    for (const auto& range : kInvisible) {
      for (uint32_t cp = range[0]; cp <= range[1]; ++cp) {
        if (t.entry[cp] == kQuestion) t.entry[cp] = kDrop;
      }
    }
    for (int a = 0; a < kAccents; ++a) t.entry[kAccentCodes[a]] = static_cast<uint16_t>(kMark + a);
    return t;
  }();
  return table;
}

// What a code point at or past the table's end becomes.
uint16_t RareEntry(uint32_t cp, std::string* out) {
  if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0xFEFF ||
      (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0000 && cp <= 0xE007F) ||
      (cp >= 0xE0100 && cp <= 0xE01EF)) {
    return kDrop;
  }
  // Full-width forms of ASCII, and the ideographic space.
  if (cp >= 0xFF01 && cp <= 0xFF5E) return kByte | static_cast<uint8_t>(cp - 0xFEE0);
  if (cp == 0x3000) return kByte | ' ';
  switch (cp) {
    case 0x2713:
    case 0x2714:
      return kByte | 0xFB;  // a check mark as the square root sign
    case 0x2717:
    case 0x2718:
      return kByte | 'x';
    case 0x27A1:
    case 0x2794:
    case 0x279C:
      out->append("->");
      return kDrop;
    case 0x2B05:
      out->append("<-");
      return kDrop;
    case 0x2B06:
      return kByte | '^';
    case 0x2B07:
      return kByte | 'v';
    default:
      return kQuestion;
  }
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

Utf8Char ReadUtf8Char(const uint8_t* data, size_t size) {
  Utf8Char c;
  const uint8_t lead = data[0];
  if (lead < 0x80) {
    c.code_point = lead;
    c.valid = true;
    return c;
  }
  size_t need;
  uint32_t cp;
  // The range the second byte must lie in: it rules out overlong forms,
  // surrogates and code points past U+10FFFF at the first byte that shows them.
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return c;  // a stray continuation byte, or a byte that leads nothing
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= size) {
      c.length = i;
      c.cut = true;
      return c;
    }
    const uint8_t b = data[i];
    const uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (b < lo || b > hi) {
      c.length = i;
      return c;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  c.code_point = cp;
  c.length = i;
  c.valid = true;
  return c;
}

void AppendUtf8AsCp437(const char* data, size_t size, std::string* out) {
  const Table& t = TheTable();
  const size_t start = out->size();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
  size_t i = 0;
  while (i < size) {
    // A run of ASCII at once, eight bytes at a time where it can.
    size_t run = i;
    while (run + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, p + run, 8);
      if (word & 0x8080808080808080ull) break;
      run += 8;
    }
    while (run < size && p[run] < 0x80) ++run;
    if (run > i) {
      out->append(data + i, run - i);
      i = run;
      if (i == size) break;
    }
    const Utf8Char c = ReadUtf8Char(p + i, size - i);
    i += c.length;
    if (!c.valid) {
      out->push_back('?');
      continue;
    }
    const uint16_t e =
        c.code_point < kTableEnd ? t.entry[c.code_point] : RareEntry(c.code_point, out);
    if (e == kQuestion) {
      out->push_back('?');
    } else if (e == kDrop) {
    } else if (e < kFallback) {
      out->push_back(static_cast<char>(e & 0xFF));
    } else if (e < kMark) {
      out->append(t.texts[e - kFallback]);
    } else {
      // A combining accent: the letter before it takes it when CP437 has
      // the pair as one letter; otherwise the letter stays as it is.
      if (out->size() == start) continue;
      const char base = out->back();
      if (!IsLetter(base)) continue;
      for (const Composed& k : kComposed) {
        if (k.base == base && k.accent == e - kMark) {
          out->back() = static_cast<char>(k.byte);
          break;
        }
      }
    }
  }
}

std::string Utf8ToCp437(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendUtf8AsCp437(utf8.data(), utf8.size(), &out);
  return out;
}

std::string Utf8LineToCp437(const std::string& line, size_t max) {
  std::string out = Utf8ToCp437(line);
  if (out.size() > max) out.resize(max);
  return out;
}

}  // namespace pc
