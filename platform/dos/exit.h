// The program's exit mechanism: halting with an exit code and fatal run-time
// errors unwind to main as exceptions, and RunProgram runs the installed exit
// procedure exactly once on every way out.
#pragma once

#include <cstdint>

#include "platform/dos/file_in_hand.h"

namespace dos {

// Thrown by Halt; carries the process exit code.
struct HaltRequest {
  int code;
};

// Thrown by RunError; a fatal run-time error with its number and location.
// The location is (source file number, line) of the place that raised it;
// `file` is the file being read when it was raised.
struct RunTimeFault {
  int number;
  uint16_t segment;
  uint16_t offset;
  FileInHand file = {};
};

[[noreturn]] void Halt(int code);
[[noreturn]] void RunError(int number, uint16_t segment, uint16_t offset);

// A stable small number for a source file name, used as the error "segment".
uint16_t SourceFileNumber(const char* file);

#define DOS_RUN_ERROR(n) \
  ::dos::RunError((n), ::dos::SourceFileNumber(__FILE__), static_cast<uint16_t>(__LINE__))

// Program end state, as the exit procedure finds it.
int ExitCode();
uint16_t ErrorSegment();
uint16_t ErrorOffset();
void ClearErrorLocation();
bool ErrorLocationSet();
// The file the run-time error that ended the program came from (path empty
// when none was being read, or for an ordinary exit).
const FileInHand& ErrorFile();

using ExitProc = void (*)();
// Installs the exit procedure; a previously installed one is not kept.
void SetExitProc(ExitProc proc);
// A step RunProgram runs on every way out just before the exit procedure,
// once (the program's entry uses it to bring up the local display when the
// door ends before it chose one). nullptr: none.
void SetBeforeExitProc(ExitProc proc);

// Called once when the exit procedure itself raises a run-time error, with
// that error (the end state then holds the status: see RunProgram), so that
// the fault is reported where the exit message would have gone. Whatever it
// raises is ignored. nullptr: none.
using ExitFaultProc = void (*)(int number, uint16_t segment, uint16_t offset);
void SetExitFaultProc(ExitFaultProc proc);

// Runs body; whatever way it ends (return = exit code 0, Halt, run-time error,
// std::bad_alloc as run-time error 203, std::out_of_range and
// std::length_error as 201, any other exception as 204), the exit procedure
// runs once.
// A Halt or run-time error raised inside the exit procedure ends the program
// at that point. A Halt gives its code; a run-time error gives its number
// and location unless the body already ended with a run-time error, whose
// number stays the status (the first error wins), and is then reported
// through the exit fault procedure. Returns the process exit code.
int RunProgram(void (*body)());

// Test support: forget the installed exit procedure and end state.
void ResetExitStateForTests();

}  // namespace dos
