// Exit codes, their messages and the run-time error report.
#pragma once

#include <cstdint>
#include <string>

void ExitReport();
void ExitMessage(uint8_t code);
std::string ErrorText(int16_t number);
// The run-time error's description ("File not found"); the number itself when unknown.
std::string ErrorDescription(int16_t number);
std::string HexWord(uint16_t value);
