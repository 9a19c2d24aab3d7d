// The six cursor keys (Up, Down, PgUp, PgDn, Home, End) and the escape
// sequences terminals send for them: the one table both the sysop's terminal
// (the key decoder) and the caller's line read, and the PC scan codes of the
// six keys. Pure: no I/O.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

enum class CursorKey : uint8_t { kNone, kUp, kDown, kPgUp, kPgDn, kHome, kEnd };

// The cursor key a complete escape sequence stands for; kNone when it names
// none of the six. `sequence` is what followed the ESC: the introducer ('['
// or 'O'), the parameter and intermediate bytes, the final byte. The forms:
// CSI and SS3 A, B, H, F (xterm, in normal and application cursor mode),
// CSI 1~ 7~ Home, 4~ 8~ End, 5~ PgUp, 6~ PgDn (VT220, rxvt, the Linux
// console), CSI V and U (SyncTERM's PgUp and PgDn) and CSI K (End on ANSI-BBS
// terminals). A letter form may carry "1;m" and a ~ form ";m", where m is
// xterm's modifier parameter (1 + shift 1 + alt 2 + ctrl 4); *modifier gets
// it (1 without one) when modifier is not null.
CursorKey CursorKeyOfSequence(const std::string& sequence, int* modifier = nullptr);

// The BIOS scan code of a cursor key without modifiers (0 for kNone), and
// the cursor key of a scan code (kNone for every other scan code).
uint8_t CursorKeyScanCode(CursorKey key);
CursorKey CursorKeyOfScanCode(uint8_t scan);

}  // namespace pc
