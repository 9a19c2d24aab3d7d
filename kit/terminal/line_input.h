// Line input and prompts: InputLine, PromptKey and the caller's ANSI cursor.
#pragma once

#include <cstdint>
#include <string>

std::string InputLine(const std::string& mask, int16_t case_mode, int16_t maximum);
void PromptKey(const std::string& prompt, uint8_t foreground);
void AnsiGotoXY(int row, int column);
