// The table of cursor-key sequences: every form terminals send for the six
// keys, with and without modifiers, and the sequences that name none of them.
#include "platform/pc/cursor_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::CursorKey;

struct FormCase {
  std::string sequence;  // what follows the ESC
  CursorKey key;
  int modifier = 1;
};

TEST(CursorKeys, EveryFormOfTheSixKeys) {
  const FormCase cases[] = {
      // xterm, normal and application cursor mode
      {"[A", CursorKey::kUp},
      {"OA", CursorKey::kUp},
      {"[B", CursorKey::kDown},
      {"OB", CursorKey::kDown},
      {"[H", CursorKey::kHome},
      {"OH", CursorKey::kHome},
      {"[F", CursorKey::kEnd},
      {"OF", CursorKey::kEnd},
      // VT220, rxvt, the Linux console
      {"[1~", CursorKey::kHome},
      {"[7~", CursorKey::kHome},
      {"[4~", CursorKey::kEnd},
      {"[8~", CursorKey::kEnd},
      {"[5~", CursorKey::kPgUp},
      {"[6~", CursorKey::kPgDn},
      // SyncTERM's pages and the ANSI-BBS End
      {"[V", CursorKey::kPgUp},
      {"[U", CursorKey::kPgDn},
      {"[K", CursorKey::kEnd},
      // xterm's modifiers: shift 2, alt 3, ctrl 5
      {"[1;5A", CursorKey::kUp, 5},
      {"[1;2B", CursorKey::kDown, 2},
      {"[1;3H", CursorKey::kHome, 3},
      {"[5;5~", CursorKey::kPgUp, 5},
      {"[6;2~", CursorKey::kPgDn, 2},
      {"[1;5F", CursorKey::kEnd, 5},
      {"O1;5A", CursorKey::kUp, 5},
      // a parameter of 1 or 0 before a letter is still the key
      {"[1A", CursorKey::kUp},
      {"[0B", CursorKey::kDown},
  };
  for (const FormCase& c : cases) {
    int modifier = -1;
    EXPECT_EQ(pc::CursorKeyOfSequence(c.sequence, &modifier), c.key) << c.sequence;
    EXPECT_EQ(modifier, c.modifier) << c.sequence;
    EXPECT_EQ(pc::CursorKeyOfSequence(c.sequence), c.key) << c.sequence;
  }
}

TEST(CursorKeys, SequencesThatAreNoCursorKey) {
  for (const char* s : {
           "[C",   "[D",     "OC",      "OP",  "[2~", "[3~", "[11~", "[9~",  // other keys
           "[[A",  "[[E",                                                    // Linux console F1, F5
           "OK",   "OV",     "OU",      "O5~",        // the BBS forms are CSI only
           "[2A",  "[24;2R",                          // a cursor move, a position report
           "[?1A", "[>5~",   "[1;5;2A",               // private markers, a third parameter
           "[ A",  "[1 ~",                            // intermediates
           "[~",   "[",      "O",       "",    "xA",  // no number, no final byte, no introducer
       }) {
    EXPECT_EQ(pc::CursorKeyOfSequence(s), CursorKey::kNone) << s;
  }
}

TEST(CursorKeys, ScanCodesOfTheSixKeys) {
  const struct {
    CursorKey key;
    uint8_t scan;
  } cases[] = {{CursorKey::kUp, 0x48},   {CursorKey::kDown, 0x50}, {CursorKey::kPgUp, 0x49},
               {CursorKey::kPgDn, 0x51}, {CursorKey::kHome, 0x47}, {CursorKey::kEnd, 0x4F}};
  for (const auto& c : cases) {
    EXPECT_EQ(pc::CursorKeyScanCode(c.key), c.scan);
    EXPECT_EQ(pc::CursorKeyOfScanCode(c.scan), c.key);
  }
  EXPECT_EQ(pc::CursorKeyScanCode(CursorKey::kNone), 0);
  // Left, Right, Insert, Delete, F1, Alt-D, Ctrl-Up are no cursor keys of ours.
  for (uint8_t scan : {0x4B, 0x4D, 0x52, 0x53, 0x3B, 0x20, 0x8D, 0x00}) {
    EXPECT_EQ(pc::CursorKeyOfScanCode(scan), CursorKey::kNone) << int(scan);
  }
}

}  // namespace
