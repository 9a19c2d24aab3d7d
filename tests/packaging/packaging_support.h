// What the packaging tests share: running a shell command as the sysop would
// (make in the source tree, dpkg-deb, man), listing an installed tree, and
// the files of the sample library as the source tree holds them.
#pragma once

#include <set>
#include <string>

namespace packaging {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the command did not exit
  std::string out;  // standard output
  std::string err;  // standard error
  std::string Describe(const std::string& command) const;
};

// Runs the command with /bin/sh, with the make variables of an enclosing
// make (which runs the tests) removed, so a nested make starts afresh. A
// command still running after `seconds` is killed (status 124 or 137), so
// a door that waits for a key fails the test instead of hanging it.
CommandResult RunCommand(const std::string& command, int seconds = 900);

// `make TARGET` in the source tree on this build tree (BUILD=...), with
// further variable settings.
std::string MakeCommand(const std::string& target, const std::string& variables);

// Every regular file below `dir`, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& dir);

// The first line of the file VERSION at the root of the source tree.
std::string SourceVersion();

// The sample library's files (relative to examples/help) in the source tree.
std::set<std::string> SampleHelpFiles();

// The width and height in a PNG file's header; false when it is not a PNG.
bool PngSize(const std::string& path, int* width, int* height);

std::string ReadFile(const std::string& path);

// The door's typical call (menu, a topic, back, leave) made with `binary` on
// a fresh BBS tree; an empty text when it went as it should, else what went
// wrong.
std::string TypicalCallFails(const std::string& binary);

}  // namespace packaging
