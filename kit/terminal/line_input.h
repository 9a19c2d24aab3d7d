// Line input and prompts: InputLine, PromptKey and the caller's ANSI cursor.
#pragma once

#include <cstdint>
#include <string>

std::string InputLine(const std::string& mask, int16_t case_mode, int16_t maximum);
// The same, taking the characters 128-255 as typed characters too (the
// letters of code page 437, for a word to search), whatever ControlCharsOn.
std::string InputLine(const std::string& mask, int16_t case_mode, int16_t maximum,
                      bool take_high_chars);
void PromptKey(const std::string& prompt, uint8_t foreground);
void AnsiGotoXY(int row, int column);
