// The exit mechanism: Halt and run-time errors unwind as exceptions to
// RunProgram, which runs the exit procedure exactly once.
#include "platform/dos/exit.h"

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/dos/signals.h"

namespace dos {
namespace {

int g_exit_code = 0;
uint16_t g_error_segment = 0;
uint16_t g_error_offset = 0;
FileInHand g_error_file;
ExitProc g_exit_proc = nullptr;
ExitProc g_before_exit_proc = nullptr;
ExitFaultProc g_exit_fault_proc = nullptr;

}  // namespace

void Halt(int code) {
  throw HaltRequest{code};
}

void RunError(int number, uint16_t segment, uint16_t offset) {
  // A location of 0:0 would read as an ordinary exit; keep it non-zero.
  if (segment == 0 && offset == 0) offset = 1;
  throw RunTimeFault{number, segment, offset, CurrentFileInHand()};
}

uint16_t SourceFileNumber(const char* file) {
  // A 16-bit FNV-1a hash of the base name: the same source file gives the same
  // number in every run and every build tree, so two PROG_ERR.LOG reports of
  // one fault show the same location. Never 0, so a location is never taken
  // for an ordinary exit.
  const char* base = std::strrchr(file, '/');
  const char* name = base ? base + 1 : file;
  uint32_t hash = 2166136261u;
  for (const char* p = name; *p != '\0'; ++p) {
    hash ^= static_cast<uint8_t>(*p);
    hash *= 16777619u;
  }
  uint16_t folded = static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
  return folded == 0 ? 1 : folded;
}

int ExitCode() {
  return g_exit_code;
}
uint16_t ErrorSegment() {
  return g_error_segment;
}
uint16_t ErrorOffset() {
  return g_error_offset;
}
void ClearErrorLocation() {
  g_error_segment = g_error_offset = 0;
}
bool ErrorLocationSet() {
  return g_error_segment != 0 || g_error_offset != 0;
}
const FileInHand& ErrorFile() {
  return g_error_file;
}

void SetExitProc(ExitProc proc) {
  g_exit_proc = proc;
}

void SetBeforeExitProc(ExitProc proc) {
  g_before_exit_proc = proc;
}

void SetExitFaultProc(ExitFaultProc proc) {
  g_exit_fault_proc = proc;
}

namespace {

// Records how the body ended: the exit code and, for a run-time error, its location.
void RecordEnd(int code, uint16_t segment, uint16_t offset, const FileInHand& file = {}) {
  g_exit_code = code;
  g_error_file = file;
  g_error_segment = segment;
  g_error_offset = offset;
}

// A run-time error raised by the exit procedure: the status is the first
// run-time error's (a normal end or a halt gives way to it), and the fault
// is reported once.
void ExitFault(int number, uint16_t segment, uint16_t offset) {
  if (!ErrorLocationSet()) RecordEnd(number, segment, offset);
  ExitFaultProc report = g_exit_fault_proc;
  g_exit_fault_proc = nullptr;
  if (!report) return;
  try {
    report(number, segment, offset);
  } catch (...) {
    // The report is all that is left to do; a fault in it changes nothing.
  }
}

}  // namespace

int RunProgram(void (*body)()) {
  try {
    body();
    RecordEnd(0, 0, 0);
  } catch (const HaltRequest& h) {
    RecordEnd(h.code, 0, 0);
  } catch (const RunTimeFault& f) {
    RecordEnd(f.number, f.segment, f.offset, f.file);
  } catch (const std::bad_alloc&) {
    RecordEnd(203, SourceFileNumber(__FILE__), static_cast<uint16_t>(__LINE__));
  } catch (const std::out_of_range&) {
    // An index or position past the end of a text or table: the range check.
    RecordEnd(201, SourceFileNumber(__FILE__), static_cast<uint16_t>(__LINE__));
  } catch (const std::length_error&) {
    RecordEnd(201, SourceFileNumber(__FILE__), static_cast<uint16_t>(__LINE__));
  } catch (...) {
    RecordEnd(204, SourceFileNumber(__FILE__), static_cast<uint16_t>(__LINE__));
  }

  // The exit procedure runs once; whatever it raises ends the program there.
  ExitProc proc = g_exit_proc;
  ExitProc before = g_before_exit_proc;
  g_exit_proc = nullptr;
  g_before_exit_proc = nullptr;
  SetExiting(true);
  if (proc || before) {
    try {
      if (before) before();
      if (proc) proc();
    } catch (const HaltRequest& h) {
      g_exit_code = h.code;
    } catch (const RunTimeFault& f) {
      ExitFault(f.number, f.segment, f.offset);
    } catch (...) {
      ExitFault(204, SourceFileNumber(__FILE__), static_cast<uint16_t>(__LINE__));
    }
  }
  SetExiting(false);
  return g_exit_code & 0xFF;
}

void ResetExitStateForTests() {
  g_exit_code = 0;
  g_error_segment = g_error_offset = 0;
  g_error_file = FileInHand();
  g_exit_proc = nullptr;
  g_before_exit_proc = nullptr;
  g_exit_fault_proc = nullptr;
}

}  // namespace dos
