// The caller's escape sequences as keys: after an ESC the rest of a cursor
// key's sequence is read by its grammar (no timer: the bytes are waited for
// as every key is, so a slow line never splits a key), and named from the one
// table of cursor-key sequences. The menu, the viewer and line input read
// what follows an ESC only here.
#pragma once

#include <cstdint>

#include "platform/pc/cursor_keys.h"

// What followed an ESC.
struct EscapeFollow {
  // A sequence was read (to its final byte, or until a byte outside the
  // grammar broke it off; that byte is put back as the next key). False: the
  // key after the ESC starts no sequence and is put back, so the ESC stood
  // alone.
  bool sequence = false;
  // The cursor key the sequence stands for; kNone for a sequence that names
  // none of them, a broken one and an overlong one.
  pc::CursorKey cursor = pc::CursorKey::kNone;
};
// Call after GetKey gave ESC.
EscapeFollow ReadEscapeSequence();

// One key for a screen that acts on cursor keys (the menu, the viewer).
struct CursorKeyRead {
  enum class Kind {
    kChar,     // a character: `ch`
    kCursor,   // a cursor key, from the caller's line or the sysop's cursor block
    kEscape,   // an ESC that started no sequence; the key after it was put back
    kIgnored,  // a whole sequence that names no cursor key
  };
  Kind kind = Kind::kChar;
  uint8_t ch = 0;
  pc::CursorKey cursor = pc::CursorKey::kNone;
};
CursorKeyRead ReadKeyOrCursor();
