// tavlin --check: the help-library checker. Run in the door's directory like
// the door, it reads TAVLIN.CFG, every catalogue the door can reach and every
// topic file a caller could be shown, with the door's own readers and
// without a word on the console, and reports what a caller or the door
// would trip over, one problem a line as "FILE:LINE: message". It needs no
// caller, drop file or local display, and writes no file.
#pragma once

#include <string>
#include <vector>

// Exit statuses of the check.
constexpr int kCheckClean = 0;
constexpr int kCheckProblems = 1;
constexpr int kCheckCouldNotRun = 2;

// Checks the library with the door's arguments (a catalogue NAME.DAT to
// start from, a start topic; DEBUG is ignored). The report, its summary line
// last, goes to *out; what kept the check from running goes to *error.
// Returns one of the statuses above.
int RunLibraryCheck(const std::vector<std::string>& args, std::string* out, std::string* error);
