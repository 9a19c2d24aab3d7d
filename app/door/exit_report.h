// Exit codes, their messages and the run-time error report.
#pragma once

#include <cstdint>
#include <string>

void ExitReport();
// Reports a run-time error the exit procedure raised (dos::SetExitFaultProc),
// where the exit message goes and in PROG_ERR.LOG, after the report of the
// run-time error the call ended with, if that was still to be shown.
void ExitFaultReport(int number, uint16_t segment, uint16_t offset);
void ExitMessage(uint8_t code);
std::string ErrorText(int16_t number);
// The run-time error's description ("File not found"); the number itself when unknown.
std::string ErrorDescription(int16_t number);
std::string HexWord(uint16_t value);
