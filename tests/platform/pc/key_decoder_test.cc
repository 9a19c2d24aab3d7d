// Key decoding: host terminal sequences and key scripts to BIOS key bytes,
// the escape timer, and input cut at any point.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/key_decoder.h"

namespace {

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

pc::KeyDecoder::Options Tty() {
  pc::KeyDecoder::Options o;
  o.utf8 = true;
  return o;
}
pc::KeyDecoder::Options Script() {
  pc::KeyDecoder::Options o;
  o.bios_pairs = true;
  return o;
}

// Everything the input gives once it has all arrived and the escape time is over.
std::string DecodeAll(pc::KeyDecoder::Options options, const std::string& input) {
  pc::KeyDecoder d(options);
  std::string out;
  d.Feed(input, 0, &out);
  d.Expire(1000000, &out);
  return out;
}

struct KeyCase {
  const char* name;
  bool tty;
  std::string input;
  std::string keys;
};

class KeyDecoderTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTableTest, Decodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(DecodeAll(c.tty ? Tty() : Script(), c.input), c.keys);
}

TEST_P(KeyDecoderTableTest, SameKeysWhateverWayTheBytesAreCut) {
  const KeyCase& c = GetParam();
  for (size_t cut = 1; cut < c.input.size(); ++cut) {
    pc::KeyDecoder d(c.tty ? Tty() : Script());
    std::string out;
    d.Feed(c.input.substr(0, cut), 0, &out);
    d.Feed(c.input.substr(cut), 10, &out);  // within the escape time
    d.Expire(1000000, &out);
    EXPECT_EQ(out, c.keys) << "cut at " << cut;
  }
}

const KeyCase kKeys[] = {
    {"PlainText", true, "Hello\r", "Hello\r"},
    {"XtermF1ToF4", true, "\x1BOP\x1BOQ\x1BOR\x1BOS", Ext(0x3B) + Ext(0x3C) + Ext(0x3D) + Ext(0x3E)},
    {"VtF1ToF5", true, "\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~",
     Ext(0x3B) + Ext(0x3C) + Ext(0x3D) + Ext(0x3E) + Ext(0x3F)},
    {"F6ToF10", true, "\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~",
     Ext(0x40) + Ext(0x41) + Ext(0x42) + Ext(0x43) + Ext(0x44)},
    {"F11F12", true, "\x1B[23~\x1B[24~", Ext(0x85) + Ext(0x86)},
    {"LinuxConsoleF1ToF5", true, "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E",
     Ext(0x3B) + Ext(0x3C) + Ext(0x3D) + Ext(0x3E) + Ext(0x3F)},
    {"ArrowsCsiAndSs3", true, "\x1B[A\x1B[B\x1B[C\x1B[D\x1BOA\x1BOD",
     Ext(0x48) + Ext(0x50) + Ext(0x4D) + Ext(0x4B) + Ext(0x48) + Ext(0x4B)},
    {"HomeEndEveryForm", true, "\x1B[H\x1B[F\x1BOH\x1BOF\x1B[1~\x1B[4~\x1B[7~\x1B[8~",
     Ext(0x47) + Ext(0x4F) + Ext(0x47) + Ext(0x4F) + Ext(0x47) + Ext(0x4F) + Ext(0x47) + Ext(0x4F)},
    {"PageInsertDelete", true, "\x1B[5~\x1B[6~\x1B[2~\x1B[3~", Ext(0x49) + Ext(0x51) + Ext(0x52) + Ext(0x53)},
    {"AltDEitherCase", true, "\x1B" "d\x1B" "D", Ext(0x20) + Ext(0x20)},
    {"AltLettersAndDigits", true, "\x1Bq\x1Bm\x1B" "1\x1B" "0", Ext(0x10) + Ext(0x32) + Ext(0x78) + Ext(0x81)},
    {"Modifiers", true, "\x1B[1;5D\x1B[1;5C\x1B[1;2P\x1B[21;5~\x1B[15;3~\x1B[5;5~\x1B[1;2A",
     Ext(0x73) + Ext(0x74) + Ext(0x54) + Ext(0x67) + Ext(0x6C) + Ext(0x84) + Ext(0x48)},
    {"ShiftTab", true, "\x1B[Z", Ext(0x0F)},
    // The forms of the shared cursor-key table that xterm does not send:
    // SyncTERM's PgUp and PgDn, the ANSI-BBS End, and SS3 with a modifier.
    {"BbsTerminalForms", true, "\x1B[V\x1B[U\x1B[K\x1BO1;5A",
     Ext(0x49) + Ext(0x51) + Ext(0x4F) + Ext(0x8D)},
    {"ModifiedCursorKeys", true, "\x1B[1;5B\x1B[6;5~\x1B[1;3H\x1B[4;2~",
     Ext(0x91) + Ext(0x76) + Ext(0x97) + Ext(0x4F)},
    // A glyph on a control position of CP437, typed or pasted, is no control.
    {"GlyphsOfControlsDropped", true, "\xE2\x86\x90\xE2\x86\x92\xE2\x80\xA2x", "x"},
    {"KeypadEnter", true, "\x1BOM", "\r"},
    {"UnknownSequencesGiveNothing", true, "a\x1B[200~\x1B[<0;12;5M\x1B[I\x1B[3;7R\x1B[?1;2cb", "ab"},
    {"EscThenNonAltByte", true, "\x1B,x", "\x1B,x"},
    {"EscEsc", true, "\x1B\x1B[A", "\x1B" + Ext(0x48)},
    {"ControlBreaksASequence", true, "\x1B[1;\rz", "\rz"},
    {"Utf8ToCp437", true, "\xC3\xA9\xE2\x96\x91\xC2\xA0", "\x82\xB0\xFF"},
    {"UnmappedAndBrokenUtf8Dropped", true, "\xE4\xB8\x80\xC3z\x80\xFF\xC0\xAFy", "zy"},
    {"TtyDeleteIsBackspace", true, "ab\x7F", "ab\b"},
    {"TtyNulIsCtrlAt", true, std::string("\0", 1), Ext(0x03)},
    {"ScriptBiosPairsPassThrough", false, std::string("\0;x\0\x44", 5), Ext(0x3B) + "x" + Ext(0x44)},
    {"ScriptSequencesToo", false, "\x1B[A\x1B" "d", Ext(0x48) + Ext(0x20)},
    {"ScriptBytesAreCp437", false, "\x82\x7F\xFE", "\x82\x7F\xFE"},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTableTest, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST(KeyDecoderTest, LoneEscIsTheEscKeyOnceItsTimeRunsOut) {
  pc::KeyDecoder d(Tty());
  std::string out;
  d.Feed("\x1B", 1000, &out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(d.Deadline(), 1100);
  d.Expire(1099, &out);
  EXPECT_EQ(out, "");
  d.Expire(1100, &out);
  EXPECT_EQ(out, "\x1B");
  EXPECT_EQ(d.Deadline(), pc::KeyDecoder::kNever);
}

TEST(KeyDecoderTest, BytesAfterTheEscapeTimeAreKeysOfTheirOwn) {
  pc::KeyDecoder d(Tty());
  std::string out;
  d.Feed("\x1B", 0, &out);
  d.Feed("[A", 150, &out);  // too late to be a cursor key
  EXPECT_EQ(out, "\x1B[A");
}

TEST(KeyDecoderTest, HalfASequenceAtTheEscapeTimeGivesNoStrayBytes) {
  pc::KeyDecoder d(Tty());
  std::string out;
  d.Feed("\x1B[1;", 0, &out);
  d.Expire(100, &out);
  EXPECT_EQ(out, "");
  d.Feed("5Dk", 200, &out);  // the rest, late: plain characters from here on
  EXPECT_EQ(out, "5Dk");
}

TEST(KeyDecoderTest, EndOfInputResolvesOrDropsWhatIsHeld) {
  struct Case {
    std::string input;
    std::string keys;
    bool tty = false;
  } cases[] = {
      {"\x1B", "\x1B"},                     // a last Esc is still a key
      {"\x1Bx", Ext(0x2D)},                 // Alt-X
      {"\x1B[", Ext(0x1A)},                 // Alt-[
      {"\x1B[21", ""},                      // a cut sequence is no key
      {std::string("a\0", 2), "a"},         // a NUL without its scan code: no phantom key
      {"\xE2\x96", "", true},               // a cut character
  };
  for (const Case& c : cases) {
    pc::KeyDecoder d(c.tty ? Tty() : Script());
    std::string out;
    d.Feed(c.input, 0, &out);
    d.Finish(&out);
    EXPECT_EQ(out, c.keys) << c.input.size();
    EXPECT_FALSE(d.Holding());
  }
}

TEST(KeyDecoderTest, AnOverlongSequenceIsSkippedToItsEnd) {
  std::string input = "\x1B[" + std::string(100, '1') + "~ok";
  EXPECT_EQ(DecodeAll(Tty(), input), "ok");
  // The bound is the caller's line's: 16 bytes with the ESC.
  EXPECT_EQ(DecodeAll(Tty(), "\x1B[" + std::string(12, '0') + "1;5A"), "");
  EXPECT_EQ(DecodeAll(Tty(), "\x1B[" + std::string(10, '0') + "1;5A"), Ext(0x8D));
}

}  // namespace
