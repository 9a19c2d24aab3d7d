// The local channel's console driver: it interprets the bytes the kit writes
// to DOS standard output (ANSI cursor moves, erase, SGR, save/restore; BEL,
// BS, CR, LF, TAB as the DOS console did; every other byte a glyph) into the
// video buffer, and offers the console operations on the same screen.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The local channel: one byte written to standard output.
void ConsoleWrite(uint8_t byte);
void ConsoleWrite(const std::string& bytes);
// Flushes what the local target holds (raw bytes, a rendered frame).
void ConsoleFlush();

// Console operations, columns and lines from 1.
void GotoXY(int column, int line);
int WhereX();
int WhereY();
void ClrEol();
void ClrScr();
// The console's own text colour, used by ClrEol and ClrScr; the colour of
// the text written to the channel is the one its ANSI sequences set, and
// neither changes the other (as the CRT unit and the DOS console driver).
void TextColor(int color);       // 0-15 (+16 blink, as the CRT unit took)
void TextBackground(int color);  // 0-7
uint8_t TextAttr();              // the console's own text colour

// Resets the interpreter (cursor home, attribute 7, no pending sequence).
void ResetConsoleForTests();

}  // namespace pc
