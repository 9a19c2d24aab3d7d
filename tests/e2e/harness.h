// Runs the built door as a BBS would: a temporary BBS tree (configuration,
// drop files, catalogue, topics), the door as a child process with the
// caller on a socketpair (or a pty), scripted local keys on a pipe, and the
// caller's screen read back through libvterm. Every wait polls with a
// deadline, so a hung door fails the test instead of hanging it; the child
// is always killed at the end.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/caller_screen.h"

namespace e2e {

constexpr int kDefaultTimeoutMs = 10000;

// Lines joined with CR LF after each one, as DOS text files are written.
std::string CrLfLines(const std::vector<std::string>& lines);

// `text` with every occurrence of each pair's first text replaced by its
// second, pair after pair (a placeholder in a unit file or a host's setup).
std::string Replaced(std::string text,
                     const std::vector<std::pair<std::string, std::string>>& subs);

// DORINFO1.DEF, line by line.
struct DorinfoFile {
  std::string bbs_name = "Harbour Lights BBS";
  std::string sysop_first = "SAM";
  std::string sysop_last = "SYSOP";
  std::string port = "COM1";  // "COM0" for a local run
  std::string speed = "38400 BAUD,N,8,1";
  std::string unused = "0";
  std::string caller_first = "JOHN";
  std::string caller_last = "SMITH";
  std::string city = "SPRINGFIELD";
  std::string graphics = "1";  // "0": no ANSI
  std::string security = "100";
  std::string minutes = "45";
  std::string Text() const;
};

// TAVLIN.CFG, line by line.
struct ConfigFile {
  std::string dorinfo_path;
  std::string catalogue_prefix;
  std::string topic_prefix;
  std::string menu_header = "Harbour Lights Help";
  std::string ignored;
  // Minimum scroll speed, then the colours of descriptions, prompts, topic
  // text, the header's underline and the header.
  std::vector<std::string> numbers = {"9600", "3", "14", "7", "9", "15"};
  std::string Text() const;
};

// Sizes of the three EXITINFO.BBS layouts.
constexpr size_t kExitInfoRa1 = 1493;
constexpr size_t kExitInfoRa004 = 476;
constexpr size_t kExitInfoQbbs = 644;

// An EXITINFO.BBS of the given size whose bytes differ from place to place
// (so a moved, dropped or zeroed byte shows), with valid length bytes in the
// text fields the conversions copy as values, and the given screen length.
std::string ExitInfoBytes(size_t size, int screen_length = 24, unsigned seed = 1);

struct Topic {
  std::string name;         // file name, at most 12 characters ("*NAME" for a sub-catalogue)
  std::string description;  // at most 65 characters
};
// One catalogue line: the name in columns 1-12, the description from 15.
std::string CatalogueLine(const Topic& topic);

// A temporary directory tree: the door's working directory, with bbs/ for the
// drop files and help/ for catalogues and topics. Removed at the end.
class BbsFixture {
 public:
  BbsFixture();
  // The tree inside `base` (which must exist) instead of /tmp.
  explicit BbsFixture(const std::string& base);
  ~BbsFixture();
  BbsFixture(const BbsFixture&) = delete;
  BbsFixture& operator=(const BbsFixture&) = delete;

  const std::string& root() const { return root_; }
  std::string BbsDir() const { return root_ + "/bbs/"; }
  std::string HelpDir() const { return root_ + "/help/"; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void Remove(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;
  // Names in a directory (relative to the root), sorted.
  std::vector<std::string> List(const std::string& relative_dir) const;

  // A configuration that points at bbs/ and help/.
  ConfigFile DefaultConfig() const;
  void WriteConfig(const ConfigFile& config) const { Write("TAVLIN.CFG", config.Text()); }
  void WriteDorinfo(const DorinfoFile& dorinfo) const { Write("bbs/DORINFO1.DEF", dorinfo.Text()); }
  void WriteExitInfo(const std::string& bytes) const { Write("bbs/EXITINFO.BBS", bytes); }
  void WriteCatalogue(const std::vector<Topic>& topics,
                      const std::string& file = "TAVLIN.DAT") const;
  void WriteTopic(const std::string& file, const std::string& text) const {
    Write("help/" + file, text);
  }
  // Everything a call needs: the default configuration, the DORINFO1.DEF
  // given, a 1493-byte EXITINFO.BBS, and a catalogue of `topics` topics named
  // TOPICn whose files hold `lines` numbered lines.
  void WriteStandardSet(const DorinfoFile& dorinfo, int topics = 18, int lines = 50) const;

 private:
  std::string root_;
};

// A text of numbered lines: "<prefix> line 1" ... each ended by CR LF.
std::string NumberedLines(const std::string& prefix, int count);

struct DoorOptions {
  // Where the caller is: none (a local run), on a socket the BBS already
  // speaks telnet on (VX_FOSSIL=socket:3), on a socket the door speaks telnet
  // on (VX_FOSSIL=telnet:3), or on the door's standard input and output
  // through a pty (VX_FOSSIL=stdio). Without VX_FOSSIL, where the test's
  // own arguments or drop file name the line: a TCP socket the door speaks
  // telnet on inherited as descriptor `inherited_fd` (kInherited), the same on
  // descriptors 0, 1 and 2 as inetd gives it (kInetd), a connect-back to a
  // port the harness listens on (kListen: raw bytes, accepted when the door
  // connects), or a port the door's command listens on and the harness
  // dials once it does (kDial, telnet). For kListen and kDial every "{port}"
  // in the arguments and environment values stands for the port.
  enum class Line { kNone, kSocket, kTelnet, kPty, kInherited, kInetd, kListen, kDial };
  Line line = Line::kSocket;
  int inherited_fd = 3;    // kInherited: the descriptor the door finds its caller on
  // kPty, kTelnet: set VX_FOSSIL=stdio or telnet:3 (false: the command or the
  // drop file names the line).
  bool set_fossil = true;
  // Standard output is a pipe of one page that nobody reads: local output
  // that waited for room would stall the door.
  bool stall_local_out = false;
  std::string local = "raw";  // VX_LOCAL; empty leaves it unset
  int rows = 25;              // the caller's terminal
  std::vector<std::string> args;
  // Set on top of the cleaned environment; without LANG or LC_* the door
  // runs under LANG=C.
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> prefix;  // run the door under this command (for example faketime)
  std::string local_keys;           // written to the key pipe at start
  bool close_local_keys = false;    // then close it (EOF: no more keys)
  // Send buffer of the door's end of a socket line; 0 keeps the system's.
  // The smallest value makes a caller that stops reading stall the door
  // after a few kilobytes.
  int door_send_buffer = 0;
  std::string binary = TAVLIN_BINARY;  // the program to run
  // Run the door as this user and group (when started as root), so that
  // file modes bind it as they bind a BBS's unprivileged door user.
  int run_as = -1;
  // With kSocket or kTelnet: this connected socket (not owned) is the door's
  // line, and the test's own client holds the other end; caller() then has
  // no line of its own.
  int line_fd = -1;
  // The caller's terminal answers the door's queries (a cursor-position
  // request); false: a terminal that never answers.
  bool answer_queries = true;
};

// One step of a scripted call: wait until the text arrives, then send keys.
struct Step {
  std::string wait_for;
  std::string send;
};
// The typical call of an ANSI caller on the standard set of 18 topics: the
// menu, the highlight moved down once, Enter, the viewer, T back to the
// menu, E and Y to leave.
std::vector<Step> TypicalCall();

struct ExitStatus {
  bool exited = false;  // ended with an exit code
  int code = -1;
  int signal = 0;  // killed by this signal
  bool timed_out = false;
  std::string Describe() const;
};

class Door;

// The caller's end of the line: every byte received goes into the screen.
class Caller {
 public:
  const CallerScreen& screen() const { return screen_; }
  // Everything received, in order (telnet commands removed on a telnet line).
  const std::string& received() const { return received_; }
  bool connected() const { return fd_ >= 0; }

  // Waits until the screen shows the text somewhere.
  bool WaitForText(const std::string& text, int timeout_ms = kDefaultTimeoutMs);
  // Waits until the text arrives in the byte stream after the previous match
  // of this call (so it finds a newly drawn copy, not one already seen).
  bool WaitForBytes(const std::string& text, int timeout_ms = kDefaultTimeoutMs);
  // Waits until the screen satisfies the predicate.
  bool WaitUntil(const std::function<bool(const CallerScreen&)>& done,
                 int timeout_ms = kDefaultTimeoutMs);
  // Sends bytes as the caller typed them (0xFF doubled on a telnet line).
  void Send(const std::string& bytes);
  // Drops the line: the door sees the carrier go.
  void Hangup();
  // Reads no further than `total` bytes of the line (counted from the start
  // of the call) until the cap is raised again: a caller that stops reading.
  void SetReadCap(size_t total) { read_cap_ = total; }
  bool AtReadCap() const { return received_.size() >= read_cap_; }

 private:
  friend class Door;
  Caller(Door* door, int rows, bool telnet) : door_(door), screen_(rows, 80), telnet_(telnet) {}
  void Receive(const char* data, size_t n);

  Door* door_;
  CallerScreen screen_;
  bool telnet_;
  int fd_ = -1;
  bool is_pty_ = false;
  std::string received_;
  size_t read_cap_ = static_cast<size_t>(-1);
  size_t matched_ = 0;
  // Telnet command decoding state.
  int telnet_state_ = 0;
};

class Door {
 public:
  Door(const BbsFixture& bbs, const DoorOptions& options = DoorOptions());
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  Caller& caller() { return *caller_; }
  const Caller& caller() const { return *caller_; }
  // Standard output and standard error as captured so far.
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  // Standard output read as the local console shows it (VX_LOCAL=raw).
  const CallerScreen& local_screen() const { return local_screen_; }

  bool WaitForOut(const std::string& text, int timeout_ms = kDefaultTimeoutMs);
  void SendLocalKeys(const std::string& keys);
  void CloseLocalKeys();

  // Waits for the door to end (reading all it still sends); kills it when
  // the deadline passes.
  ExitStatus WaitExit(int timeout_ms = kDefaultTimeoutMs);
  bool exited() const { return reaped_; }
  pid_t pid() const { return pid_; }
  // Sends a signal to the door, as the BBS does.
  void Signal(int sig);
  // True when no process is left in the door's process group (the door
  // runs in a group of its own): it left no orphan behind.
  bool ProcessGroupGone() const;
  // Runs the steps in order; stops early (false) when a text does not come
  // in time or the caller has reached its read cap.
  bool RunSteps(const std::vector<Step>& steps, int timeout_ms = kDefaultTimeoutMs);

  // The caller's screen, the captured output and the exit state: for the
  // message of a failing check.
  std::string Describe() const;

  // Polls every open descriptor until done() holds or the deadline passes;
  // answers done(). Returns early when the door has gone and nothing more
  // can arrive.
  bool Pump(const std::function<bool()>& done, int timeout_ms);

 private:
  void ReadFrom(int& fd, std::string* sink, bool is_caller);
  void Reap(bool block);
  // kListen: takes the door's connection when it comes; kDial: connects to
  // the door's port once it listens.
  void TakeConnection();

  pid_t pid_ = -1;
  int listen_fd_ = -1;  // kListen: where the door connects to
  int dial_port_ = 0;   // kDial: where the door listens
  int stalled_out_fd_ = -1;
  int pidfd_ = -1;
  int out_fd_ = -1, err_fd_ = -1, keys_fd_ = -1;
  int pty_slave_fd_ = -1;
  std::string out_, err_;
  std::unique_ptr<Caller> caller_;
  CallerScreen local_screen_{25, 80};
  bool reaped_ = false;
  ExitStatus status_;
  std::string start_error_;
  bool answer_queries_ = true;
};

// Checks that `text` occurs in `haystack`, with a readable failure message.
bool HasText(const std::string& haystack, const std::string& text);

}  // namespace e2e
