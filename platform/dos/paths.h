// DOS path texts become host paths only here, when a file is opened, tested or
// listed: "\" and "/" both separate, "X:" maps to the directory named by
// VX_DRIVE_X (unmapped: path not found), and each component that does not
// exist as written is matched case-blind (exact match first, then the first
// case-blind match in name order).
#pragma once

#include <string>

namespace dos {

// Resolves a DOS-style or native path text to a host path. Components that
// exist nowhere are kept as written (so a file can be created under its own
// name). Returns false when the text cannot be mapped at all (an unmapped
// drive letter); *error then holds the run-time error number (3). With
// exact_name the last component is kept as written even where another
// spelling of it exists (a file created under its own name beside it).
bool ResolvePath(const std::string& dos_path, std::string* host_path, int* error,
                 bool exact_name = false);

// True when the text starts with a drive letter and a colon ("C:").
bool HasDriveLetter(const std::string& path);
// Two names equal but for the case of A-Z: how the files layer matches
// a name to what is on disk.
bool SameCaseBlind(const std::string& a, const std::string& b);

// Splits a path text into directory (with its trailing separator), base name
// and extension (with its dot), as DOS FSplit does.
void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext);

}  // namespace dos
