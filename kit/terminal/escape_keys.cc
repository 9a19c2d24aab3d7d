// Reading the rest of a caller's escape sequence with GetKey, byte by byte,
// through the shared grammar; and the key read of the menu and the viewer.
#include "kit/terminal/escape_keys.h"

#include "kit/bbs/door_state.h"
#include "kit/terminal/keys.h"
#include "platform/pc/escape_sequence.h"

namespace {
constexpr uint8_t kEsc = 27;
}  // namespace

// Each byte comes through GetKey, so time limit and carrier are still checked while waiting. For
// ESC [ A, '[' gives kMore and 'A' completes the sequence.
EscapeFollow ReadEscapeSequence() {
  pc::EscapeSequenceReader reader;
  reader.Start();
  EscapeFollow follow;
  for (;;) {
    const uint8_t key = GetKey();
    switch (reader.Take(key)) {
      case pc::EscapeSequenceReader::Step::kMore:
        // Set on the first accepted byte, so a sequence broken later returns true with cursor
        // kNone, while a refusal of the very first byte leaves it false.
        follow.sequence = true;
        continue;
      case pc::EscapeSequenceReader::Step::kComplete:
        follow.sequence = true;
        follow.cursor = pc::CursorKeyOfSequence(reader.Sequence());
        return follow;
      case pc::EscapeSequenceReader::Step::kNoSequence:
      case pc::EscapeSequenceReader::Step::kBroken:
        PutBackKey(key);
        return follow;
    }
  }
}

CursorKeyRead ReadKeyOrCursor() {
  CursorKeyRead read;
  const uint8_t key = GetKeyOrCursorKey();
  // Must come before the character tests: the byte is then a scan code, and cursor up (0x48) would
  // otherwise read as 'H'.
  if (Door.ExtendedKey) {
    read.kind = CursorKeyRead::Kind::kCursor;
    read.cursor = pc::CursorKeyOfScanCode(key);
    return read;
  }
  if (key != kEsc) {
    read.ch = key;
    return read;
  }
  const EscapeFollow follow = ReadEscapeSequence();
  // A lone ESC is known only once the next key has arrived.
  if (!follow.sequence) {
    read.kind = CursorKeyRead::Kind::kEscape;
  } else if (follow.cursor == pc::CursorKey::kNone) {
    read.kind = CursorKeyRead::Kind::kIgnored;
  } else {
    read.kind = CursorKeyRead::Kind::kCursor;
    read.cursor = follow.cursor;
  }
  return read;
}
