// Environment variables, the command line, the current directory and the
// standard descriptors the process was started with.
#pragma once

#include <string>
#include <vector>

namespace dos {

// Value of an environment variable; empty when unset.
std::string GetEnv(const std::string& name);

void SetCommandLine(int argc, char** argv);
// The arguments ParamStr answers: the program's own (after the options were
// taken out), or a test's.
void SetCommandLine(const std::vector<std::string>& params);
void SetCommandLineForTests(const std::vector<std::string>& params);
int ParamCount();
std::string ParamStr(int index);  // 1..ParamCount(); empty outside

// The host path of the running program; empty when it cannot be told.
std::string ProgramPath();

// The current directory as a host path; false when it cannot be read.
bool GetCurrentDir(std::string* dir);
// Changes the current directory to a DOS-style or native path text. An empty
// text changes nothing; a drive alone ("C:") changes to that drive's current
// directory: the present one when it lies under the drive's mapped
// directory, otherwise the mapped directory itself. False when it cannot be
// entered (an unmapped drive included).
bool ChangeDir(const std::string& dir);

// Opens /dev/null on any of descriptors 0, 1 and 2 that the parent left
// closed, so that no file the door opens later takes the number of standard
// output and receives the local screen's bytes. Run first thing in main.
void OpenStandardFiles();

// The door's process id: tells one call's lines from another's in a log
// doors on many nodes share.
int ProcessId();

}  // namespace dos
