// Commands, installed trees and the sample library for the packaging tests.
#include "packaging/packaging_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "e2e/e2e_checks.h"
#include "e2e/harness.h"
#include "support/temp_dir.h"

namespace packaging {

std::string CommandResult::Describe(const std::string& command) const {
  return "command: " + command + "\nstatus: " + std::to_string(status) + "\nstdout:\n" + out +
         "\nstderr:\n" + err;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// must tell the two apart have to check the content. Binary mode keeps CR LF and other bytes as
// they are.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CommandResult RunCommand(const std::string& command, int seconds) {
  TempDir capture(false);
  const std::string out = capture.File("out"), err = capture.File("err");
  // The command goes into a script file instead of onto the command line, so its own quotes need
  // no second level of escaping.
  capture.Write("command", command);
  // Input comes from /dev/null, so a command that reads it sees end of file at once unless it sets
  // up its own pipe.
  const std::string full = "unset MAKEFLAGS MFLAGS MAKELEVEL MAKEOVERRIDES; timeout -k 5 " +
                           std::to_string(seconds) + " sh '" + capture.File("command") + "' >'" +
                           out + "' 2>'" + err + "' </dev/null";
  CommandResult r;
  int raw = system(full.c_str());
  // When system() fails or its shell dies by a signal, status keeps its initial -1.
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// Both arguments are pasted in unquoted: a target may carry flags ("-n install"), and values in
// `variables` need their own quotes.
std::string MakeCommand(const std::string& target, const std::string& variables) {
  return std::string("make -C '") + TAVLIN_SOURCE_DIR + "' " + target + " BUILD='" +
         TAVLIN_BUILD_DIR + "' JOBS=4 " + variables;
}

// The exit status is not looked at: a directory that cannot be entered gives an empty set.
std::set<std::string> FilesBelow(const std::string& dir) {
  std::set<std::string> files;
  CommandResult r = RunCommand("cd '" + dir + "' && find . -type f");
  size_t start = 0;
  while (start < r.out.size()) {
    size_t end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    std::string line = r.out.substr(start, end - start);
    // "./bin/tavlin" is stored as "bin/tavlin".
    if (line.compare(0, 2, "./") == 0) files.insert(line.substr(2));
    start = end + 1;
  }
  return files;
}

std::string SourceVersion() {
  std::string v = ReadFile(std::string(TAVLIN_SOURCE_DIR) + "/VERSION");
  return v.substr(0, v.find('\n'));
}

std::set<std::string> SampleHelpFiles() {
  return FilesBelow(std::string(TAVLIN_SOURCE_DIR) + "/examples/help");
}

bool PngSize(const std::string& path, int* width, int* height) {
  const std::string b = ReadFile(path);
  // 24 bytes reach just past the height: signature 0-7, chunk length 8-11, "IHDR" 12-15, width
  // 16-19, height 20-23. On false the outputs stay untouched.
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
    return false;
  // Big-endian, so 00 00 02 80 gives 2 * 256 + 128 = 640. Without the casts a signed char 0x80
  // would extend its sign over the higher bytes.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(b[at]) << 24) |
           (static_cast<unsigned char>(b[at + 1]) << 16) |
           (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]);
  };
  *width = static_cast<int>(be32(16));
  *height = static_cast<int>(be32(20));
  return true;
}

std::string TypicalCallFails(const std::string& binary) {
  e2e::BbsFixture bbs;
  bbs.WriteStandardSet(e2e::DorinfoFile());
  e2e::DoorOptions options;
  options.binary = binary;
  e2e::Door door(bbs, options);
  if (!door.RunSteps(e2e::TypicalCall())) return "the call did not go through\n" + door.Describe();
  e2e::ExitStatus status = door.WaitExit();
  if (!e2e::EndedWith(door, status, 0, 0))
    return "the door did not end normally\n" + door.Describe();
  // The screen is checked only after the door has exited.
  if (!door.caller().screen().Contains("Returning to HARBOUR LIGHTS BBS"))
    return "no goodbye on the caller's screen\n" + door.caller().screen().Dump();
  return "";
}

}  // namespace packaging
