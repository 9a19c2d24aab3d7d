// The systemd units of a stand-alone help line as make install puts them:
// what they say (the installed door, telnet on the connection, the door
// directory the only writable place), systemd's own verdict on them, and a
// full call made through the service's command line under
// systemd-socket-activate, with Debian's telnet in a private tmux pane as
// the caller.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/tmux_pane.h"
#include "packaging/install_support.h"
#include "packaging/packaging_support.h"
#include "support/temp_dir.h"

extern char** environ;

namespace packaging {
namespace {

const char kUnitDir[] = "/usr/local/lib/systemd/system";

// The value of `Key=` in a unit file ("" when it has none).
std::string UnitValue(const std::string& unit, const std::string& key) {
  const std::string wanted = "\n" + key + "=";
  const size_t at = ("\n" + unit).find(wanted);
  if (at == std::string::npos) return "";
  const size_t start = at + wanted.size() - 1;
  return unit.substr(start, unit.find('\n', start) - start);
}

// Words split at blanks (the units' command lines quote nothing).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = line.find(' ', at);
    const std::string word = line.substr(at, end == std::string::npos ? end : end - at);
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

// One make install with the default prefix for the suite.
class Systemd : public DefaultInstall {
 protected:
  static std::string Unit(const std::string& name) {
    return ReadFile(stage_->path() + kUnitDir + "/" + name);
  }
  static std::string StagedDoor() { return stage_->path() + "/usr/local/bin/tavlin"; }

  // The units with the door, its directory and the drop file where this
  // test has them, in `dir`.
  static void WriteUnitCopies(const std::string& dir, const std::string& door_dir,
                              const std::string& drop_file) {
    const std::vector<std::pair<std::string, std::string>> subs = {
        {"/usr/local/bin/tavlin", StagedDoor()},
        {"/srv/bbs/doors/tavlin", door_dir},
        {"/srv/bbs/help/DOOR32.SYS", drop_file}};
    for (const char* name : {"tavlin.socket", "tavlin@.service"}) {
      std::ofstream(dir + "/" + name, std::ios::binary) << e2e::Replaced(Unit(name), subs);
    }
  }
};

TEST_F(Systemd, UnitsRunTheInstalledDoorOnTheConnection) {
  const std::string socket = Unit("tavlin.socket");
  const std::string service = Unit("tavlin@.service");
  ASSERT_FALSE(socket.empty() || service.empty()) << "no units below " << kUnitDir;
  EXPECT_EQ(UnitValue(socket, "Accept"), "yes");
  EXPECT_EQ(UnitValue(socket, "ListenStream"), "2323");
  const std::vector<std::pair<const char*, const char*>> lines = {
      {"ExecStart",
       "/usr/local/bin/tavlin --dropfile=/srv/bbs/help/DOOR32.SYS --socket=0 --charset=auto"},
      {"StandardInput", "socket"},
      {"StandardOutput", "socket"},
      {"StandardError", "journal"},
      {"Environment", "LC_CTYPE=C.UTF-8"},
      {"User", "tavlin"},
      {"WorkingDirectory", "/srv/bbs/doors/tavlin"},
      {"NoNewPrivileges", "yes"},
      {"ProtectSystem", "strict"},
      {"ReadWritePaths", "/srv/bbs/doors/tavlin"},
      {"PrivateTmp", "yes"},
  };
  for (const auto& line : lines)
    EXPECT_EQ(UnitValue(service, line.first), line.second) << line.first;
  // Installed, never enabled: no link in a .wants directory anywhere.
  for (const std::string& f : FilesBelow(stage_->path()))
    EXPECT_EQ(f.find(".wants/"), std::string::npos) << f;
}

TEST_F(Systemd, UnitsPassSystemdAnalyzeVerify) {
  TempDir units(false);
  TempDir door_dir(false);
  WriteUnitCopies(units.path(), door_dir.path(), door_dir.File("DOOR32.SYS"));
  // The manual page the units name is looked up where the install put it.
  const std::string verify =
      "MANPATH='" + stage_->path() + "/usr/local/share/man' systemd-analyze verify --man=yes '" +
      units.File("tavlin.socket") + "' '" + units.File("tavlin@.service") + "'";
  CommandResult good = RunCommand(verify, 60);
  EXPECT_EQ(good.status, 0) << good.Describe(verify);
  EXPECT_EQ(good.err, "") << good.Describe(verify);

  // The same check finds a unit that names no door, so the verdict above
  // means something.
  units.Write("tavlin@.service", e2e::Replaced(ReadFile(units.File("tavlin@.service")),
                                               {{StagedDoor(), units.File("no-such-door")}}));
  CommandResult bad = RunCommand(verify, 60);
  EXPECT_NE(bad.status, 0) << bad.Describe(verify);
  EXPECT_NE(bad.err.find("no-such-door"), std::string::npos) << bad.Describe(verify);
}

// A process of this test, with its standard error on a pipe the test reads.
class Spawned {
 public:
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    err_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env;
    // The locale is the test's to give.
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.compare(0, 5, "LANG=") != 0 && entry.compare(0, 3, "LC_") != 0)
        env.push_back(entry);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    const int r = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (r != 0) pid_ = -1;
    return r == 0;
  }
  ~Spawned() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  // Reads standard error until it holds `text` (true) or it ends or the
  // time is up (false); every wait blocks in poll.
  bool WaitForError(const std::string& text, int timeout_ms = e2e::kDefaultTimeoutMs) {
    for (int waited = 0; err_text_.find(text) == std::string::npos;) {
      pollfd p{err_, POLLIN, 0};
      const int slice = 100;
      if (waited >= timeout_ms) return false;
      if (poll(&p, 1, slice) == 0) {
        waited += slice;
        continue;
      }
      char buf[4096];
      const ssize_t n = read(err_, buf, sizeof buf);
      if (n <= 0) return false;
      err_text_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  const std::string& err_text() const { return err_text_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string err_text_;
};

// A loopback port nobody listened on a moment ago.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (s >= 0) close(s);
  return port;
}

// The service's own command line, run where it would run (its working
// directory), for every connection systemd-socket-activate accepts, with
// the connection on standard input and output as the socket unit gives it.
TEST_F(Systemd, ServiceCommandLineTakesATelnetCall) {
  if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  TempDir bbs(false);
  const std::string door_dir = bbs.File("door");
  CommandResult copy = RunCommand("cp -R '" + stage_->path() +
                                  "/usr/local/share/doc/tavlin/examples' '" + door_dir + "'");
  ASSERT_EQ(copy.status, 0) << copy.err;
  // The README's one DOOR32.SYS for every caller of the help line.
  bbs.Write(
      "DOOR32.SYS",
      "0\r\n0\r\n38400\r\nHarbour Lights BBS\r\n0\r\nGuest\r\nGuest\r\n10\r\n60\r\n1\r\n1\r\n");
  TempDir units(false);
  WriteUnitCopies(units.path(), door_dir, bbs.File("DOOR32.SYS"));
  const std::string service = ReadFile(units.File("tavlin@.service"));
  const std::string exec = UnitValue(service, "ExecStart");
  const std::string cwd = UnitValue(service, "WorkingDirectory");
  ASSERT_EQ(exec.compare(0, StagedDoor().size(), StagedDoor()), 0) << exec;

  std::unique_ptr<Spawned> activate;
  int port = -1;
  // Another program may take the port between the look and the listen: a
  // few tries.
  for (int attempt = 0; attempt < 5 && port < 0; ++attempt) {
    const int candidate = FreePort();
    std::vector<std::string> argv = {"systemd-socket-activate", "--accept", "--inetd", "-l",
                                     "127.0.0.1:" + std::to_string(candidate)};
    // The unit's environment, as systemd gives it to the service (the
    // test's own locale is not passed on).
    const std::string environment = UnitValue(service, "Environment");
    if (!environment.empty()) argv.push_back("--setenv=" + environment);
    for (const char* w : {"env", "-C"}) argv.push_back(w);
    argv.push_back(cwd);
    for (const std::string& w : Words(exec)) argv.push_back(w);
    activate.reset(new Spawned());
    ASSERT_TRUE(activate->Start(argv, {})) << "systemd-socket-activate";
    if (activate->WaitForError("Listening on")) port = candidate;
  }
  ASSERT_GT(port, 0) << activate->err_text();

  e2e::Tmux pane;
  ASSERT_TRUE(pane.Start(
      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 telnet 127.0.0.1 " + std::to_string(port) + "; sleep 600",
      80, 25))
      << pane.start_error();
  ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump() << activate->err_text();
  // --charset=auto found a UTF-8 terminal: the sample's ANSI topic has its
  // box characters.
  pane.Keys("13");
  ASSERT_TRUE(pane.WaitFor("(8,↑)Up, (2,↓)Down")) << pane.Dump();
  EXPECT_NE(pane.Dump().find("░▒▓ ANSI graphics ▓▒░"), std::string::npos) << pane.Dump();
  pane.Keys("T");
  ASSERT_TRUE(pane.WaitFor("[M] for more choices")) << pane.Dump();
  pane.Keys("E");
  ASSERT_TRUE(pane.WaitFor("Are you sure")) << pane.Dump();
  pane.Keys("Y");
  EXPECT_TRUE(pane.WaitFor("Returning to Harbour Lights BBS")) << pane.Dump();
  EXPECT_TRUE(pane.WaitFor("Connection closed by foreign host")) << pane.Dump();
  ASSERT_TRUE(activate->WaitForError("died with code")) << activate->err_text();
  EXPECT_NE(activate->err_text().find("died with code 0"), std::string::npos)
      << activate->err_text();
  // The exit message went to standard error (the journal under systemd),
  // not to the caller.
  // In UTF-8 for the journal, whatever locale the machine has.
  EXPECT_NE(activate->err_text().find("\xE2\x96\xA0 Normal Termination\n"), std::string::npos)
      << activate->err_text();
}

}  // namespace
}  // namespace packaging
