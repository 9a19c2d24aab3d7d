// The usage log (Log = PATH in TAVLIN.CFG): one line for each thing a call
// does (it starts, a topic is opened and left, a sub-catalogue entered, a
// search made, it ends), appended to a file that doors on many nodes may
// share. The file is opened when the first line of a call is written, so a
// log renamed away (rotated) is taken up again by the next call. A log that
// cannot be opened or written is noted once (the debug log, and standard
// error where no local console is shown) and then left alone: it never
// ends, slows or changes the call.
//
// app/log/ includes app/library/ and app/door/; the door reaches it only
// through the UsageEvents the start-up hands it.
#pragma once

#include <cstdint>
#include <string>

#include "app/library/library.h"

// Starts the log of this call when the configuration names one, and hands
// the door its events. Without a Log setting nothing is written, ever.
void StartUsageLog(const Configuration& config);
bool UsageLogOn();

// The call starts: the node, the caller (or what stands for the caller with
// Log-names = off), the drop file's format, the line, the character set,
// the screen rows and the minutes granted, from DoorState and these.
void LogCallStart(const std::string& line_kind, const std::string& charset);

// The call ends with exit code `code`; the process ends with `status`
// (they differ for codes 7 and 8, which end with 0). Written from the exit
// procedure before the exit message: raises nothing and never ends the
// program, whatever the file does.
void LogCallEnd(int code, int status, bool run_time_error, bool caller_left);

// What stands for the caller in the log: the name, or with names kept out
// the drop file's user record number ("#12") or else a short hash of the
// name ("h:" and 12 hex digits), the same for the same name in any case.
std::string LoggedCaller(const std::string& name, const std::string& record, bool names);

// The word a call-end line gives for how the call ended.
std::string EndReason(int code, bool run_time_error, bool caller_left);

// Test support: the log is stopped and forgotten (Usage is null again).
void StopUsageLog();
