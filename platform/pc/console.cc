// Stub: filled in below.
#include "platform/pc/console.h"
namespace pc {
void ConsoleWrite(uint8_t) {}
void ConsoleWrite(const std::string&) {}
void ConsoleFlush() {}
void GotoXY(int, int) {}
int WhereX() { return 1; }
int WhereY() { return 1; }
void ClrEol() {}
void ClrScr() {}
void TextColor(int) {}
void TextBackground(int) {}
uint8_t TextAttr() { return 7; }
void ResetConsoleForTests() {}
}  // namespace pc
