// Exit codes, their messages, and the seven-line run-time error report that
// goes to standard output and PROG_ERR.LOG, with a line after it naming the
// file the error came from.
#include "app/door/exit_report.h"

#include <memory>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/startup.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/file_in_hand.h"
#include "platform/dos/files.h"
#include "platform/pc/local_display.h"
#include "platform/pc/standard_error_text.h"

namespace {

void WriteStdoutLine(const std::string& line) {
  std::string bytes = line + "\r\n";
  pc::WriteExitText(bytes.data(), static_cast<int>(bytes.size()));
}

std::string Description(int16_t number) {
  struct Entry {
    int number;
    const char* text;
  };
  static const Entry kDescriptions[] = {
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {6, "Bad file handle"},
      {12, "Bad file access code"},
      {15, "Bad drive number"},
      {16, "Can't remove current dir"},
      {17, "Can't rename across drives"},
      {100, "Disk read error, read past eof on Typed File"},
      {101, "Disk write error"},
      {102, "File not assigned"},
      {103, "File not open"},
      {104, "File not open for input"},
      {105, "File not open for output"},
      {106, "Bad numeric format"},
      {150, "Disk is write-protected"},
      {151, "Unknown diskette unit"},
      {152, "Drive not ready"},
      {153, "Unknown command"},
      {154, "CRC error in data"},
      {155, "Bad drive request structure length"},
      {156, "Disk seek error"},
      {157, "Unknown diskette type"},
      {158, "Sector not found"},
      {159, "Printer out of paper"},
      {160, "Device write fault"},
      {161, "Device read fault"},
      {162, "Hardware failure"},
      {200, "Division by zero"},
      {201, "Range check"},
      {202, "Stack overflow"},
      {203, "Heap overflow (Not enough memory to run)"},
      {204, "Bad pointer operation"},
      {205, "Floating point overflow"},
      {206, "Floating point underflow"},
      {207, "Bad floating point operation"},
  };
  for (const Entry& e : kDescriptions) {
    if (e.number == number) return e.text;
  }
  return IntToText(number);
}

// ExitReport is writing the report of the run-time error the call ended
// with; a fault that leaves it keeps it set.
bool g_reporting = false;

std::vector<std::string> ReportLines(int16_t code, uint16_t segment, uint16_t offset) {
  return {
      "Date : " + DateString() + " At " + TimeString(),
      "Run-time error occurred",
      "Exitcode = " + IntToText(code),
      ErrorText(code),
      "Address of error:",
      "  Segment: " + HexWord(segment),
      "  Offset:  " + HexWord(offset),
  };
}

// The line after the report: where the error came from and how to learn
// more.
std::string WhereToLookLine(const dos::FileInHand& file) {
  const std::string advice = "run 'tavlin --check' in the door directory for more";
  if (file.path.empty()) return "\xFE Run 'tavlin --check' in the door directory for more";
  pc::KeepHostText(file.path);
  std::string where = "\xFE The error came from " + file.path;
  if (file.line > 0) where += ", line " + IntToText(file.line);
  return where + ": " + advice;
}

std::string LogFailureLine(int number) {
  std::string dir;
  if (!dos::GetCurrentDir(&dir)) dir = ".";
  pc::KeepHostText(dir);
  return "\xFE PROG_ERR.LOG cannot be written in " + dir + " (" +
         Description(static_cast<int16_t>(number)) +
         "): the door directory must be writable by the door's user";
}

// The seven lines where the exit message goes, the line naming the file the
// error came from, then the seven lines appended to PROG_ERR.LOG.
void ReportRunTimeError(int16_t code, uint16_t segment, uint16_t offset,
                        const dos::FileInHand& file) {
  const std::vector<std::string> lines = ReportLines(code, segment, offset);
  // The report reaches standard output first, so that a log that cannot be
  // written still leaves the sysop the report on the console.
  for (const std::string& line : lines) WriteStdoutLine(line);
  WriteStdoutLine(WhereToLookLine(file));
  // PROG_ERR.LOG that cannot be written (a door directory the door's user
  // may not write, a full disk) is said so, with the report on standard
  // error for the host's log; the exit code stays the error's own.
  std::string failure;
  try {
    const std::string log_name = "PROG_ERR.LOG";
    std::unique_ptr<dos::TextWriter> log = FileExists(log_name)
                                               ? dos::TextWriter::Append(log_name)
                                               : dos::TextWriter::Create(log_name);
    for (const std::string& line : lines) log->WriteLine(line);
    log->Close();
  } catch (const dos::RunTimeFault& fault) {
    failure = LogFailureLine(fault.number);
  }
  if (failure.empty()) return;
  WriteStdoutLine(failure);
  std::string copy;
  for (const std::string& line : lines) copy += line + "\r\n";
  copy += failure + "\r\n";
  pc::CopyExitTextToStandardError(copy.data(), static_cast<int>(copy.size()));
}

}  // namespace

std::string ErrorText(int16_t number) {
  const char* label;
  if (number >= 1 && number <= 99) {
    label = "DOS ERROR      :";
  } else if (number >= 100 && number <= 149) {
    label = "I/O ERROR      :";
  } else if (number >= 150 && number <= 199) {
    label = "CRITICAL ERROR :";
  } else if (number >= 200 && number <= 249) {
    label = "FATAL ERROR    :";
  } else {
    label = "UNKNOWN ERROR  :";
  }
  return label + Description(number);
}

std::string HexWord(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string r(4, '0');
  for (int i = 3; i >= 0; --i) {
    r[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  return r;
}

void ExitMessage(uint8_t code) {
  static const char* const kMessages[] = {
      "\xFE Normal Termination",
      "\xFE Carrier Lost",
      "\xFE Time Limit Exceeded",
      "\xFE User has fallen asleep at Keyboard",
      "\xFE Dorinfo1.Def file not found",
      "\xFE Exitinfo.BBS File not found",
      "\xFE Directory read/Change error",
      "\xFE CTS Timeout",
      "\xFE Configuration or Data File Error",
  };
  if (code > 8) return;
  WriteStdoutLine(kMessages[code]);
  // What the kit could say of the failure (a drop file's path and format).
  if (!Door.ExitNote.empty()) WriteStdoutLine(Door.ExitNote);
  if (code == 7 || code == 8) dos::Halt(0);
}

void ExitReport() {
  if (!dos::ErrorLocationSet()) {
    ExitMessage(static_cast<uint8_t>(dos::ExitCode() & 0xFF));
    return;
  }
  g_reporting = true;
  ReportRunTimeError(static_cast<int16_t>(dos::ExitCode()), dos::ErrorSegment(),
                     dos::ErrorOffset(), dos::ErrorFile());
  g_reporting = false;
  dos::ClearErrorLocation();
}

void ExitFaultReport(int number, uint16_t segment, uint16_t offset) {
  // A log that could not be written while the report was: the report is on
  // the console already, and the fault is no news of the call.
  if (g_reporting) {
    g_reporting = false;
    return;
  }
  // The exit procedure stopped before the exit message: the run-time error
  // the call ended with (the status) is reported now, then the fault itself
  // where it is another.
  const bool first_pending = dos::ErrorLocationSet();
  const bool same = first_pending && dos::ExitCode() == number &&
                    dos::ErrorSegment() == segment && dos::ErrorOffset() == offset;
  if (first_pending) {
    try {
      ExitReport();
    } catch (const dos::RunTimeFault&) {
      g_reporting = false;  // a log that cannot be written: the report is on the console
    }
  }
  if (!same) ReportRunTimeError(static_cast<int16_t>(number), segment, offset, {});
}

std::string ErrorDescription(int16_t number) {
  return Description(number);
}
