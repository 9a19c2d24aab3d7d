// Each host entry of the README's "Setting it up on your BBS", end to end:
// the door is started exactly as the README line says (the line is read
// from README.md itself), with the host's macros filled in the way the host
// fills them, the drop file the host writes and the caller's line the way
// the host hands it over. Each is a full call to exit code 0 with the
// caller's name and time left from the drop file in the viewer header.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/transport_support.h"

namespace e2e {
namespace {

std::string Readme() {
  std::ifstream in(std::string(TAVLIN_SOURCE_DIR) + "/README.md", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The README line that holds `marker`, whole.
std::string ReadmeLine(const std::string& marker) {
  const std::string text = Readme();
  const size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  const size_t start = text.rfind('\n', at) + 1;
  const size_t end = text.find('\n', at);
  return text.substr(start, end - start);
}

// Words split at blanks; a double-quoted part is one word without its quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The strings of a one-line hjson list: [ "a", "b" ].
std::vector<std::string> ListStrings(const std::string& line) {
  std::vector<std::string> out;
  for (size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at)) {
    const size_t end = line.find('"', at + 1);
    out.push_back(line.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

enum class Form {
  kCommand,  // the command starts at `start` in the line
  kHjson,    // a "cmd:" line and an "args:" list
  kInetd,    // an inetd.conf line: program in field 6, its argv from field 7
};

struct HostCase {
  const char* what;
  Form form;
  const char* marker;  // finds the README line (kHjson: the args line)
  const char* start;   // kCommand: where the command begins; kHjson: the cmd line
  DoorOptions::Line line;
  Door32File door32;
  const char* file;  // where the host writes it, relative to the BBS root
  std::vector<std::pair<std::string, std::string>> macros;  // {ROOT} is the BBS root
  std::vector<std::pair<std::string, std::string>> env;
  // The line gives the door --charset=auto: it asks the caller's terminal.
  bool asks_charset = false;
};

Door32File HostDoor32(const char* comm_type, const char* handle, const char* line_end) {
  Door32File f;
  f.comm_type = comm_type;
  f.handle = handle;
  f.line_end = line_end;
  f.node = "3";
  return f;
}

// The stand-alone set-up: the README's own DOOR32.SYS for every caller.
Door32File GuestDoor32() {
  Door32File f;
  f.comm_type = "0";
  f.handle = "0";
  f.record = "0";
  f.real_name = "Guest";
  f.alias = "Guest";
  f.security = "10";
  f.minutes = "60";
  return f;
}

class HostSetup : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostSetup, TheReadmeLineRunsAFullCall) {
  const HostCase& c = GetParam();
  BbsFixture bbs;
  bbs.WriteStandardSet(DorinfoFile());
  bbs.Remove("bbs/DORINFO1.DEF");
  bbs.Remove("bbs/EXITINFO.BBS");
  bbs.MakeDir("node3");
  bbs.Write(c.file, c.door32.Text());

  std::vector<std::pair<std::string, std::string>> subs = {
      {"/usr/local/bin/tavlin", TAVLIN_BINARY}};
  for (const auto& m : c.macros)
    subs.push_back({m.first, Replaced(m.second, {{"{ROOT}", bbs.root()}})});

  const std::string line = ReadmeLine(c.marker);
  ASSERT_FALSE(line.empty()) << "README.md has no line with " << c.marker;
  std::vector<std::string> argv;
  switch (c.form) {
    case Form::kCommand:
      ASSERT_NE(line.find(c.start), std::string::npos) << line;
      argv = Words(Replaced(line.substr(line.find(c.start)), subs));
      break;
    case Form::kHjson: {
      const std::string cmd = ReadmeLine(c.start);
      ASSERT_FALSE(cmd.empty()) << "README.md has no line with " << c.start;
      argv = {Replaced(cmd.substr(cmd.find(':') + 2), subs)};
      for (const std::string& a : ListStrings(line)) argv.push_back(Replaced(a, subs));
      break;
    }
    case Form::kInetd: {
      std::vector<std::string> fields = Words(Replaced(line, subs));
      ASSERT_GT(fields.size(), 7u) << line;
      argv = {fields[5]};
      argv.insert(argv.end(), fields.begin() + 7, fields.end());
      break;
    }
  }

  DoorOptions options;
  options.line = c.line;
  options.set_fossil = false;
  // A 24-line terminal, so the menu pages as on the drop file's screen
  // (DOOR32.SYS gives no length; a pty's own size is taken then).
  options.rows = 24;
  options.local = "";
  options.env = c.env;
  options.binary = argv[0];
  options.args.assign(argv.begin() + 1, argv.end());
  Door door(bbs, options);
  EXPECT_TRUE(RunViewerCall(door, c.door32.alias, c.door32.minutes)) << door.Describe();
  ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << "\n" << door.Describe();
  EXPECT_FALSE(HasText(door.caller().received(), "Normal Termination")) << door.Describe();
  EXPECT_EQ(HasText(door.caller().received(), "\xC3\xA9\x1B[6n"), c.asks_charset)
      << door.Describe();
}

const std::vector<std::pair<std::string, std::string>> kSynchronet = {
    {"%f", "{ROOT}/node3/DOOR32.SYS"}, {"%#", "3"}, {"%h", "3"}};
const std::vector<std::pair<std::string, std::string>> kEnigma = {
    {"{dropFilePath}", "{ROOT}/node3/door32.sys"}, {"{node}", "3"}, {"{srvPort}", "{port}"}};
// socat's own process becomes the door with nofork once ",fork" is left
// out, so the test sees the door's exit code; everything else is the line.
const std::vector<std::pair<std::string, std::string>> kStandAlone = {
    {"/srv/bbs/help/DOOR32.SYS", "{ROOT}/bbs/DOOR32.SYS"},
    {"/srv/bbs/doors/tavlin", "{ROOT}"},
    {"2323", "{port}"},
    {",fork", ""}};

INSTANTIATE_TEST_SUITE_P(
    Readme, HostSetup,
    ::testing::Values(HostCase{"SynchronetSocket",
                               Form::kCommand,
                               "--dropfile=%f --node=%# --socket=%h",
                               "/usr/local/bin/tavlin",
                               DoorOptions::Line::kInherited,
                               HostDoor32("2", "3", "\n"),
                               "node3/DOOR32.SYS",
                               kSynchronet,
                               {{"SBBSNNUM", "3"}}},
                      // Standard I/O: comm type 0 and LF line ends, as Synchronet writes
                      // DOOR32.SYS for native stdio programs.
                      HostCase{"SynchronetStdio",
                               Form::kCommand,
                               "env VX_FOSSIL=stdio /usr/local/bin/tavlin",
                               "env ",
                               DoorOptions::Line::kPty,
                               HostDoor32("0", "-1", "\n"),
                               "node3/DOOR32.SYS",
                               kSynchronet,
                               {{"SBBSNNUM", "3"}}},
                      // Socket mode: the test listens, passes the port, accepts.
                      HostCase{"EnigmaSocket",
                               Form::kHjson,
                               "--connect={srvPort}",
                               "    cmd: /usr/local/bin/tavlin",
                               DoorOptions::Line::kListen,
                               HostDoor32("2", "-1", "\r\n"),
                               "node3/door32.sys",
                               kEnigma,
                               {}},
                      HostCase{"EnigmaStdio",
                               Form::kHjson,
                               "\"VX_FOSSIL=stdio\", \"/usr/local/bin/tavlin\"",
                               "    cmd: /usr/bin/env",
                               DoorOptions::Line::kPty,
                               HostDoor32("0", "-1", "\r\n"),
                               "node3/door32.sys",
                               kEnigma,
                               {}},
                      HostCase{"Mystic",
                               Form::kCommand,
                               "Data: /usr/local/bin/tavlin",
                               "/usr/local/bin/tavlin",
                               DoorOptions::Line::kInherited,
                               HostDoor32("2", "3", "\r\n"),
                               "node3/DOOR32.SYS",
                               {{"%P", "{ROOT}/node3/"}, {"%N", "3"}},
                               {}},
                      HostCase{"Wwiv",
                               Form::kCommand,
                               "Command: /usr/local/bin/tavlin",
                               "/usr/local/bin/tavlin",
                               DoorOptions::Line::kInherited,
                               HostDoor32("2", "3", "\r\n"),
                               "node3/door32.sys",
                               {{"%E", "{ROOT}/node3/door32.sys"}, {"%N", "3"}},
                               {}},
                      HostCase{"Socat",
                               Form::kCommand,
                               "socat TCP-LISTEN:2323",
                               "socat ",
                               DoorOptions::Line::kDial,
                               GuestDoor32(),
                               "bbs/DOOR32.SYS",
                               kStandAlone,
                               {},
                               true},
                      HostCase{"Inetd",
                               Form::kInetd,
                               "2323 stream tcp nowait",
                               "",
                               DoorOptions::Line::kInetd,
                               GuestDoor32(),
                               "bbs/DOOR32.SYS",
                               kStandAlone,
                               {},
                               true}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace e2e
