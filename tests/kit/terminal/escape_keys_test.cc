// The caller's escape sequences as keys: every form of the six cursor keys
// read whole, no timer on the caller's line, the byte that breaks a sequence
// and the key after a lone ESC given back as the next key; the sysop's cursor
// block through the menu's and viewer's key read while every other extended
// key stays a sysop key; and line input dropping whole sequences.
#include "kit/terminal/escape_keys.h"

#include <gtest/gtest.h>

#include "kit/terminal/line_input.h"
#include "kit/terminal/terminal_test_fixture.h"

namespace terminal_test {
namespace {

using EscapeKeysTest = TerminalTest;
using Kind = CursorKeyRead::Kind;
using pc::CursorKey;

std::string Extended(uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

TEST_F(EscapeKeysTest, EveryFormOfTheCursorKeysIsOneKey) {
  const struct {
    const char* bytes;
    CursorKey key;
  } cases[] = {
      {"\x1B[A", CursorKey::kUp},    {"\x1BOA", CursorKey::kUp},    {"\x1B[1;5A", CursorKey::kUp},
      {"\x1B[B", CursorKey::kDown},  {"\x1BOB", CursorKey::kDown},  {"\x1B[5~", CursorKey::kPgUp},
      {"\x1B[V", CursorKey::kPgUp},  {"\x1B[6~", CursorKey::kPgDn}, {"\x1B[U", CursorKey::kPgDn},
      {"\x1B[1~", CursorKey::kHome}, {"\x1B[7~", CursorKey::kHome}, {"\x1BOH", CursorKey::kHome},
      {"\x1B[H", CursorKey::kHome},  {"\x1B[4~", CursorKey::kEnd},  {"\x1B[8~", CursorKey::kEnd},
      {"\x1B[F", CursorKey::kEnd},   {"\x1BOF", CursorKey::kEnd},   {"\x1B[K", CursorKey::kEnd},
  };
  for (const auto& c : cases) {
    driver->Type(std::string(c.bytes) + "z");
    const CursorKeyRead read = ReadKeyOrCursor();
    EXPECT_EQ(read.kind, Kind::kCursor) << c.bytes + 1;
    EXPECT_EQ(read.cursor, c.key) << c.bytes + 1;
    EXPECT_EQ(GetKey(), 'z') << "nothing of the sequence is left: " << c.bytes + 1;
  }
}

TEST_F(EscapeKeysTest, WhatElseFollowsAnEsc) {
  const struct {
    const char* name;
    std::string bytes;
    Kind kind;
    uint8_t next;  // the key the next GetKey gives
  } cases[] = {
      {"the Linux console's F1 is one sequence", "\x1B[[Az", Kind::kIgnored, 'z'},
      {"an unknown sequence is consumed whole", "\x1B[200~z", Kind::kIgnored, 'z'},
      {"Left is no cursor key of ours", "\x1B[Dz", Kind::kIgnored, 'z'},
      {"a control byte breaks it and is the next key", "\x1B[1;\rz", Kind::kIgnored, '\r'},
      {"overlong: the rest is dropped", "\x1B[" + std::string(30, '1') + "~z", Kind::kIgnored, 'z'},
      {"a lone ESC: the key after it is put back",
       "\x1B"
       "E",
       Kind::kEscape, 'E'},
      {"ESC ESC", "\x1B\x1Bz", Kind::kEscape, 0x1B},
      {"ESC then a digit",
       "\x1B"
       "8",
       Kind::kEscape, '8'},
  };
  for (const auto& c : cases) {
    driver->Type(c.bytes);
    EXPECT_EQ(ReadKeyOrCursor().kind, c.kind) << c.name;
    EXPECT_EQ(GetKey(), c.next) << c.name;
    driver->incoming.clear();
  }
}

// No timer on the caller's line: the bytes of a key that come a minute
// apart (a slow or congested line) are still one key.
TEST_F(EscapeKeysTest, ASlowLineNeverSplitsAKey) {
  driver->Type("\x1B");
  clock.After(60000, [this] { driver->Type("["); });
  clock.After(120000, [this] { driver->Type("6~x"); });
  const CursorKeyRead read = ReadKeyOrCursor();
  EXPECT_EQ(read.kind, Kind::kCursor);
  EXPECT_EQ(read.cursor, CursorKey::kPgDn);
  EXPECT_EQ(GetKey(), 'x');
}

// The sysop's cursor block reaches the menu's and viewer's key read; every
// other extended key stays a sysop key there, and GetKey consumes all of
// them as before.
TEST_F(EscapeKeysTest, SysopCursorBlockReachesTheKeyReadOtherExtendedKeysStaySysopKeys) {
  const struct {
    uint8_t scan;
    CursorKey key;
  } cursor_keys[] = {{0x48, CursorKey::kUp},   {0x50, CursorKey::kDown}, {0x49, CursorKey::kPgUp},
                     {0x51, CursorKey::kPgDn}, {0x47, CursorKey::kHome}, {0x4F, CursorKey::kEnd}};
  for (const auto& c : cursor_keys) {
    pc::QueueKeysForTests(Extended(c.scan));
    const CursorKeyRead read = ReadKeyOrCursor();
    EXPECT_EQ(read.kind, Kind::kCursor) << int(c.scan);
    EXPECT_EQ(read.cursor, c.key) << int(c.scan);
  }
  // Delete (0x53 would be S), Right (0x4D, M), Shift-F1 (0x54, T), Insert,
  // Left, Ctrl-Up: consumed, never read as letters.
  pc::QueueKeysForTests(Extended(0x53) + Extended(0x4D) + Extended(0x54) + Extended(0x52) +
                        Extended(0x4B) + Extended(0x8D) + "q");
  CursorKeyRead read = ReadKeyOrCursor();
  EXPECT_EQ(read.kind, Kind::kChar);
  EXPECT_EQ(read.ch, 'q');
  // F10 still hides the status lines in the key read of its own.
  Door.StatusLineOn = true;
  pc::QueueKeysForTests(Extended(0x44) + "w");
  read = ReadKeyOrCursor();
  EXPECT_EQ(read.ch, 'w');
  EXPECT_FALSE(Door.StatusLineOn);
  // GetKey consumes the cursor keys as sysop keys, as it always did.
  pc::QueueKeysForTests(Extended(0x50) + Extended(0x51) + "e");
  EXPECT_EQ(GetKey(), 'e');
  EXPECT_FALSE(Door.ExtendedKey);
}

TEST_F(EscapeKeysTest, LineInputDropsWholeSequences) {
  driver->Type("ab\x1B[Ac\x1BOB\x1B[1;5Dd\x1B[6~\x1B[[Ae\r");
  EXPECT_EQ(InputLine("", 0, 30), "abcde");
  EXPECT_EQ(Sent(), "abcde\r\n");
  ClearOutput();
  // The key after a lone ESC is typed; a control byte that breaks a
  // sequence is a key of its own (here Enter).
  driver->Type("\x1Bx\x1B[2\r");
  EXPECT_EQ(InputLine("", 0, 30), "x");
  EXPECT_EQ(Sent(), "x\r\n");
  ClearOutput();
  // Nothing typed but a cursor key: the line is empty.
  driver->Type("\x1B[A\x1B[B\r");
  EXPECT_EQ(InputLine("", 0, 30, true), "");
  EXPECT_EQ(Sent(), "\r\n");
}

// At a prompt that takes any key ("Press (Enter) to continue:", a paused
// display) a cursor key is one key: the prompt ends on its ESC, and the rest
// of the sequence is dropped when the next key is read, so none of it is
// typed into the line that follows. A lone Esc still ends the prompt at
// once, and the key typed after it is a key of its own.
TEST_F(EscapeKeysTest, ACursorKeyAtAPromptForAnyKeyLeavesNothingBehind) {
  for (const char* key : {"\x1B[B", "\x1BOA", "\x1B[6~", "\x1B[1;5A", "\x1B[[A", "\x1B[200~"}) {
    driver->Type(std::string(key) + "5\r");
    PromptKey("Go on:", 7);
    ClearOutput();
    EXPECT_EQ(InputLine("", 0, 2), "5") << key + 1;
    EXPECT_EQ(Sent(), "5\r\n") << key + 1;
  }
  // A lone Esc: the prompt waits for nothing more.
  const int64_t start = clock.MonotonicMs();
  driver->Type("\x1B");
  PromptKey("Go on:", 7);
  EXPECT_EQ(clock.MonotonicMs(), start);
  clock.After(30000, [this] { driver->Type("T\r"); });
  EXPECT_EQ(InputLine("", 0, 2), "T");
  // The key after the lone Esc is read as it stands, and only that one.
  driver->Type("\x1B");
  PromptKey("Go on:", 7);
  driver->Type("4[A\r");
  EXPECT_EQ(InputLine("", 0, 3), "4[A");
  // A sequence cut short by a control byte: that byte is the next key.
  driver->Type("\x1B[1\r");
  PromptKey("Go on:", 7);
  EXPECT_EQ(InputLine("", 0, 2), "");
  // The sysop's Esc is a key alone: the caller's "[" typed next is typed.
  pc::QueueKeysForTests("\x1B");
  PromptKey("Go on:", 7);
  driver->Type("[\r");
  EXPECT_EQ(InputLine("", 0, 2), "[");
}

TEST_F(EscapeKeysTest, APutBackKeyComesFirstFromEitherRead) {
  PutBackKey('k');
  driver->Type("m");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(GetKey(), 'm');
  PutBackKey('\r');
  EXPECT_EQ(ReadRawKey(), '\r');
  EXPECT_EQ(Door.HeldKey, -1);
}

}  // namespace
}  // namespace terminal_test
