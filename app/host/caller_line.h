// The caller's line, chosen once the drop file is read, and the local
// display and keyboard chosen after it. One precedence: the command line
// (--socket, --connect), then the environment (VX_FOSSIL), then TAVLIN.CFG
// (which names no transport), then the drop file's own comm fields.
#pragma once

#include <string>
#include <vector>

#include "app/host/options.h"
#include "kit/bbs/door_state.h"

enum class LineSource {
  kNone,           // nothing names a line: the drop file's port decides, as always
  kSocketOption,   // --socket=N: telnet on N
  kConnectOption,  // --connect=ADDRESS: the connect-back socket
  kEnvironment,    // VX_FOSSIL, whatever its value
  kDropTelnet,     // DOOR32.SYS comm type 2 with a connected socket handle
  kDropSerial,     // DOOR32.SYS comm type 1 with an open serial line handle
  kDropStdio,      // BBSDEV.DRP comm type stdio: the caller on standard input and output
  kUnusable,       // a handle that cannot be taken: the call ends on "Fossil not Found"
};

struct LineChoice {
  LineSource source = LineSource::kNone;
  int fd = -1;                     // the descriptor of --socket or of the drop file
  std::string name;                // the VX_FOSSIL value or the --connect address
  bool remote = false;             // the call is remote whatever the drop file's port says
  std::vector<std::string> notes;  // local lines saying why a handle was not taken
  // The line under "Fossil not Found Error" when the call ends there: what
  // to change (the option or the BBS's handle); empty: the default, which
  // names VX_FOSSIL.
  std::string advice;
};

// The choice for these options, this VX_FOSSIL value, whether this is a
// new-style call (NewStyleCall: only then does a transport given to the
// door make a drop file that says local a remote call) and what the drop file
// said (its comm type and handle, the type's name for a line this system has
// no driver for, and whether it made the call local). Looks
// at the descriptors it names (a socket must be connected, a serial handle
// an open terminal) but changes nothing.
LineChoice ChooseCallerLine(const Options& options, const std::string& vx_fossil, bool new_style,
                            DropComm comm, int handle, bool drop_says_local,
                            const std::string& comm_name = "");

// Chooses the line for this call, loads its driver, makes the call remote
// where the choice says so, then starts the local display and keyboard (when
// nothing started them yet) so that none of them is the caller's line.
void StartCallerLine();

// For a way out before StartCallerLine ran: starts the local display from
// what the options and the environment name, so the early lines and the
// exit message are shown and none of it goes out on the caller's line.
void StartLocalDisplayBeforeExit();

// The line under "Fossil not Found Error" for the line StartCallerLine
// chose: what to change for an unusable --socket or drop-file handle,
// otherwise the VX_FOSSIL values.
std::string FossilNotFoundAdvice();

// After the port is opened: a local line with the reason the driver could
// not set up its line (a connect-back that found nobody), if any.
void ReportLineProblem();

// The kind of line the caller is on, in a word: "local", "stdio",
// "socket", "telnet", "serial", "tcp", or "com" for a port the drop file
// names with no line given to the door.
std::string CallerLineKind();
