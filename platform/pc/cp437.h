// Code page 437, the PC's character set, and Unicode: the glyph each of the
// 256 bytes shows on a PC screen (the control range included: 0x01 is a
// smiling face, 0x1B a left arrow, 0x7F a house), as UTF-8 for the host
// terminal, and the way back for keys the host terminal sends as UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The Unicode code point of the glyph of a CP437 byte. 0x00 shows as a blank
// and 0xFF as a no-break space; no byte maps to a C0 or C1 control.
uint16_t Cp437ToUnicode(uint8_t byte);
// The glyph of a CP437 byte as UTF-8 (1 to 3 bytes).
const std::string& Cp437ToUtf8(uint8_t byte);
// The CP437 byte whose glyph is the code point, or -1 when none shows it.
// A plain space gives 0x20 and ASCII gives itself.
int UnicodeToCp437(uint32_t code_point);
// The CP437 byte a typed character gives: as UnicodeToCp437, but -1 too for
// a glyph that sits on a control position (the arrows, the bullet, the note,
// the house), which would reach the door as that control: ← as ESC, → as
// Ctrl-Z.
int UnicodeToTypedCp437(uint32_t code_point);
// Appends a code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(uint32_t code_point, std::string* out);

}  // namespace pc
