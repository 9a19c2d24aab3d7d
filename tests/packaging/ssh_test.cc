// The ssh help line's wrapper as make install puts it: a session's call on
// a pty (what sshd gives a ForceCommand with a terminal) with the ssh user's
// name in the viewer header, its BBSDEV.DRP in a private directory that is
// gone when the door has ended, and two sessions at once on two nodes with
// two drop files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "packaging/install_support.h"
#include "packaging/packaging_support.h"
#include "support/temp_dir.h"

namespace packaging {
namespace {

// One make install with the default prefix for the suite.
class Ssh : public DefaultInstall {
 protected:
  static std::string Installed() {
    return ReadFile(stage_->path() + "/usr/local/lib/tavlin/tavlin-ssh");
  }
  // The installed wrapper, starting the built door instead of the one
  // installed under /usr/local/bin.
  static std::string WrapperCopy(const TempDir& dir, const std::string& door = TAVLIN_BINARY) {
    std::string text = Installed();
    const std::string installed = "door=/usr/local/bin/tavlin\n";
    const size_t at = text.find(installed);
    if (at != std::string::npos) text.replace(at, installed.size(), "door=" + door + "\n");
    dir.Write("tavlin-ssh", text);
    return dir.File("tavlin-ssh");
  }
};

std::vector<std::string> Entries(const std::string& dir) {
  CommandResult r = RunCommand("cd '" + dir + "' && find . -mindepth 1 | LC_ALL=C sort");
  std::vector<std::string> out;
  size_t start = 0;
  while (start < r.out.size()) {
    size_t end = r.out.find('\n', start);
    out.push_back(r.out.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The lines of a drop file, without their CR LF.
std::vector<std::string> DropLines(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST_F(Ssh, TheWrapperIsInstalledForTheInstalledDoor) {
  struct stat st;
  ASSERT_EQ(stat((stage_->path() + "/usr/local/lib/tavlin/tavlin-ssh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_NE(Installed().find("\ndoor=/usr/local/bin/tavlin\n"), std::string::npos) << Installed();
  EXPECT_NE(Installed().find("ForceCommand /usr/local/lib/tavlin/tavlin-ssh"), std::string::npos);
}

struct Session {
  std::unique_ptr<e2e::Door> door;
};

e2e::DoorOptions SessionOptions(const std::string& wrapper, const e2e::BbsFixture& bbs,
                                const std::string& tmp, const std::string& user) {
  e2e::DoorOptions options;
  options.line = e2e::DoorOptions::Line::kPty;  // sshd's pty: the session's stdio
  options.set_fossil = false;
  options.local = "";
  options.rows = 24;
  options.binary = "/bin/sh";
  options.args = {wrapper};
  options.env = {{"USER", user}, {"TMPDIR", tmp}, {"TAVLIN_DOOR_DIR", bbs.root()}};
  return options;
}

TEST_F(Ssh, ASessionsCallWithItsOwnDropFileRemovedAfterwards) {
  TempDir scripts(false), tmp(false);
  const std::string wrapper = WrapperCopy(scripts);
  e2e::BbsFixture bbs;
  bbs.WriteStandardSet(e2e::DorinfoFile());

  e2e::Door door(bbs, SessionOptions(wrapper, bbs, tmp.path(), "night.owl"));
  ASSERT_TRUE(door.RunSteps({{"[M] for more choices", ""}})) << door.Describe();
  // While the call runs: one private directory (mode 0700) with the drop file.
  const std::vector<std::string> during = Entries(tmp.path());
  ASSERT_EQ(during.size(), 2u) << testing::PrintToString(during);
  const std::string drop = tmp.path() + "/" + during[1].substr(2);
  struct stat st;
  ASSERT_EQ(stat((tmp.path() + "/" + during[0].substr(2)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::vector<std::string> lines = DropLines(drop);
  ASSERT_EQ(lines.size(), 19u) << ReadFile(drop);
  EXPECT_EQ(lines[0], "1.0");
  EXPECT_EQ(lines[1], "stdio");
  EXPECT_EQ(lines[3], "night.owl");
  EXPECT_EQ(lines[17], "1");  // the first node nobody holds
  EXPECT_EQ(lines[18], "N");

  ASSERT_TRUE(door.RunSteps({{"", "2"}, {"Topic number 2 ", "\r"}, {"[T] for Topics", ""}}))
      << door.Describe();
  const std::string header = door.caller().screen().RowTrimmed(1);
  // The door writes names in proper case.
  EXPECT_EQ(header.compare(0, 24, "Night.owl at 38400 baud "), 0) << header;
  // TAVLIN_MINUTES' default of an hour (one less across a minute change).
  EXPECT_TRUE(header.find("Time:  60") != std::string::npos ||
              header.find("Time:  59") != std::string::npos)
      << header;
  ASSERT_TRUE(door.RunSteps(
      {{"", "T"}, {"[M] for more choices", "E"}, {"Are you sure", "Y"}, {"Returning to ", ""}}))
      << door.Describe();
  const e2e::ExitStatus status = door.WaitExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << door.Describe();
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{}) << "the drop file stayed";
}

TEST_F(Ssh, TwoSessionsAtOnceHaveTwoNodesAndTwoDropFiles) {
  TempDir scripts(false), tmp(false);
  const std::string wrapper = WrapperCopy(scripts);
  e2e::BbsFixture bbs;
  bbs.WriteStandardSet(e2e::DorinfoFile());

  e2e::Door first(bbs, SessionOptions(wrapper, bbs, tmp.path(), "first.caller"));
  ASSERT_TRUE(first.RunSteps({{"[M] for more choices", ""}})) << first.Describe();
  e2e::Door second(bbs, SessionOptions(wrapper, bbs, tmp.path(), "second.caller"));
  ASSERT_TRUE(second.RunSteps({{"[M] for more choices", ""}})) << second.Describe();

  std::vector<std::string> nodes, names;
  for (const std::string& entry : Entries(tmp.path())) {
    if (entry.find("BBSDEV.DRP") == std::string::npos) continue;
    const std::vector<std::string> lines = DropLines(tmp.path() + "/" + entry.substr(2));
    ASSERT_EQ(lines.size(), 19u);
    names.push_back(lines[3]);
    nodes.push_back(lines[17]);
  }
  ASSERT_EQ(nodes.size(), 2u) << testing::PrintToString(Entries(tmp.path()));
  EXPECT_NE(nodes[0], nodes[1]);
  EXPECT_NE(names[0], names[1]);

  // The first leaves; its node is free for the next session.
  ASSERT_TRUE(first.RunSteps({{"", "E"}, {"Are you sure", "Y"}, {"Returning to ", ""}}));
  EXPECT_EQ(first.WaitExit().code, 0) << first.Describe();
  e2e::Door third(bbs, SessionOptions(wrapper, bbs, tmp.path(), "third.caller"));
  ASSERT_TRUE(third.RunSteps({{"[M] for more choices", ""}})) << third.Describe();
  for (const std::string& entry : Entries(tmp.path())) {
    if (entry.find("BBSDEV.DRP") == std::string::npos) continue;
    const std::vector<std::string> lines = DropLines(tmp.path() + "/" + entry.substr(2));
    if (lines.size() == 19 && lines[3] == "third.caller") {
      EXPECT_EQ(lines[17], "1");
    }
  }
  for (e2e::Door* door : {&second, &third}) {
    ASSERT_TRUE(door->RunSteps({{"", "E"}, {"Are you sure", "Y"}, {"Returning to ", ""}}));
    EXPECT_EQ(door->WaitExit().code, 0) << door->Describe();
  }
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{});
}

// A stand-in for the door that keeps the drop file it was given in $OUT,
// says so on its standard error and ends with 7: what the wrapper does
// around a door, without a call.
std::string FakeDoor(const TempDir& dir) {
  dir.Write(
      "door",
      "#!/bin/sh\n"
      "for a; do case $a in --dropfile=*) cp \"${a#--dropfile=}\" \"$OUT/drop\";; esac; done\n"
      "echo \"the door ran in $(pwd)\" >&2\n"
      "exit 7\n");
  chmod(dir.File("door").c_str(), 0755);
  return dir.File("door");
}

// The ssh user's name and the command a client asks for are the caller's to
// choose: neither changes a line of the drop file, a path or a command.
TEST_F(Ssh, WhatTheCallerChoosesStaysInItsField) {
  const struct {
    const char* what;
    const char* user;  // printf format of the name
    const char* line4;
  } cases[] = {
      {"CR LF in the name", "a\\r\\nb", "a  b"},
      {"drop-file lines in the name", "x\\nsocket\\n7", "x socket 7"},
      {"a terminal control in the name", "\\033]0;t\\007owl", " ]0;t owl"},
      {"a path in the name", "../../etc/passwd", "../../etc/passwd"},
      {"quotes and commands in the name", "\"$(touch $OUT/pwned)`touch $OUT/pwned`;x",
       "\"$(touch $OUT/pwned)`touch $OUT/pwned`;x"},
  };
  TempDir scripts(false), tmp(false), out(false), door_dir(false);
  const std::string wrapper = WrapperCopy(scripts, FakeDoor(scripts));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command =
        "USER=\"$(printf '" + std::string(c.user) + "')\" SSH_ORIGINAL_COMMAND='; touch " +
        out.File("pwned") + "' OUT='" + out.path() + "' TMPDIR='" + tmp.path() +
        "' TAVLIN_DOOR_DIR='" + door_dir.path() + "' sh '" + wrapper + "' </dev/null";
    const CommandResult r = RunCommand(command, 60);
    EXPECT_EQ(r.status, 7) << r.Describe(command);
    const std::vector<std::string> lines = DropLines(out.File("drop"));
    ASSERT_EQ(lines.size(), 19u) << ReadFile(out.File("drop"));
    EXPECT_EQ(lines[1], "stdio");
    EXPECT_EQ(lines[3], c.line4);
    EXPECT_EQ(lines[16], "10");
    EXPECT_EQ(lines[17], "1");
    for (const std::string& line : lines)
      for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F);
    EXPECT_FALSE(out.Exists("pwned"));
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{});
  }
}

// What the door (or the wrapper) has to say reaches the session, where the
// caller and the sysop trying the account see it.
TEST_F(Ssh, StandardErrorReachesTheSession) {
  TempDir scripts(false), tmp(false), out(false), door_dir(false);
  const std::string wrapper = WrapperCopy(scripts, FakeDoor(scripts));
  const std::string env = "USER=owl OUT='" + out.path() + "' TMPDIR='" + tmp.path() +
                          "' TAVLIN_NODE_LOCKS='" + tmp.File("nodes") + "' ";
  const std::string ran = env + "TAVLIN_DOOR_DIR='" + door_dir.path() + "' sh '" + wrapper + "'";
  const CommandResult r = RunCommand(ran + " </dev/null", 60);
  EXPECT_EQ(r.status, 7) << r.Describe(ran);
  EXPECT_EQ(r.err, "the door ran in " + door_dir.path() + "\n") << r.Describe(ran);

  const std::string none =
      env + "TAVLIN_DOOR_DIR='" + door_dir.File("gone") + "' sh '" + wrapper + "'";
  const CommandResult n = RunCommand(none + " </dev/null", 60);
  EXPECT_EQ(n.status, 69) << n.Describe(none);
  EXPECT_EQ(n.err, "tavlin-ssh: no door directory " + door_dir.File("gone") + "\n")
      << n.Describe(none);
}

// Sessions of several accounts share the node locks: a lock file another
// account created (root's, 0644, for a session run as nobody; read-only
// for a test that is not root) is a free node for this one.
TEST_F(Ssh, ALockFileAnotherAccountCreatedIsAFreeNode) {
  TempDir scripts(false), tmp(false), out(false), door_dir(false), locks(false);
  const std::string wrapper = WrapperCopy(scripts, FakeDoor(scripts));
  const bool root = geteuid() == 0;
  locks.Write("node1.lock", "");
  ASSERT_EQ(chmod(locks.File("node1.lock").c_str(), root ? 0644 : 0444), 0);
  for (const std::string& dir : {scripts.path(), door_dir.path()}) chmod(dir.c_str(), 0755);
  for (const std::string& dir : {tmp.path(), out.path(), locks.path()}) chmod(dir.c_str(), 0777);
  chmod(wrapper.c_str(), 0755);
  const std::string command =
      std::string(root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
      "env USER=owl OUT='" + out.path() + "' TMPDIR='" + tmp.path() + "' TAVLIN_DOOR_DIR='" +
      door_dir.path() + "' TAVLIN_NODE_LOCKS='" + locks.path() + "' sh '" + wrapper +
      "' </dev/null";
  const CommandResult r = RunCommand(command, 60);
  EXPECT_EQ(r.status, 7) << r.Describe(command);
  const std::vector<std::string> lines = DropLines(out.File("drop"));
  ASSERT_EQ(lines.size(), 19u) << r.Describe(command);
  EXPECT_EQ(lines[17], "1");
}

// A hang-up or a kill while the door runs: the wrapper ends with the
// signal's status once the door has ended, and its directory is gone. The
// stand-in door says it is up on one FIFO and ends when told on another, so
// the signal arrives while it runs, with no waiting on the clock.
TEST_F(Ssh, ASignalLeavesNoDropFileBehind) {
  TempDir scripts(false), tmp(false), out(false), door_dir(false);
  scripts.Write("door",
                "#!/bin/sh\n"
                "echo up >\"$OUT/up\"\n"
                "read go <\"$OUT/go\"\n"
                "exit 1\n");
  chmod(scripts.File("door").c_str(), 0755);
  const std::string wrapper = WrapperCopy(scripts, scripts.File("door"));
  for (const auto& signal : {std::make_pair("HUP", 129), std::make_pair("TERM", 143)}) {
    SCOPED_TRACE(signal.first);
    const std::string command =
        "cd '" + out.path() + "' && rm -f up go && mkfifo up go || exit 1; USER=owl OUT='" +
        out.path() + "' TMPDIR='" + tmp.path() + "' TAVLIN_DOOR_DIR='" + door_dir.path() +
        "' sh '" + wrapper + "' </dev/null & w=$!; read up <up; ls '" + tmp.path() + "'; kill -" +
        signal.first + " $w; echo go >go; wait $w; echo status=$?";
    const CommandResult r = RunCommand(command, 60);
    EXPECT_NE(r.out.find("tavlin-ssh."), std::string::npos) << r.Describe(command);
    EXPECT_NE(r.out.find("status=" + std::to_string(signal.second) + "\n"), std::string::npos)
        << r.Describe(command);
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{}) << r.Describe(command);
  }
}

}  // namespace
}  // namespace packaging
