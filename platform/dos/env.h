// Environment variables, the command line and the current directory.
#pragma once

#include <string>
#include <vector>

namespace dos {

// Value of an environment variable; empty when unset.
std::string GetEnv(const std::string& name);

void SetCommandLine(int argc, char** argv);
void SetCommandLineForTests(const std::vector<std::string>& params);
int ParamCount();
std::string ParamStr(int index);  // 1..ParamCount(); empty outside

// The current directory as a host path; false when it cannot be read.
bool GetCurrentDir(std::string* dir);
// Changes the current directory to a DOS-style or native path text. An empty
// text changes nothing; a drive alone ("C:") changes to that drive's current
// directory: the present one when it lies under the drive's mapped
// directory, otherwise the mapped directory itself. False when it cannot be
// entered (an unmapped drive included).
bool ChangeDir(const std::string& dir);

}  // namespace dos
