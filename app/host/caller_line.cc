// The choice of the caller's line and of the local display after it.
#include "app/host/caller_line.h"

#include <memory>

#include "kit/bbs/text_utils.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/output.h"
#include "platform/dos/env.h"
#include "platform/fossil/fd_driver.h"
#include "platform/fossil/handle_check.h"
#include "platform/fossil/int14.h"
#include "platform/pc/local_display.h"

namespace {

// The advice of the line chosen for this call.
std::string g_advice;

std::string Number(int n) {
  return std::to_string(n);
}

// The line the local display must keep away from, with what is known so far.
pc::CallerLine DisplayLine(const LineChoice& choice) {
  // DisplayLine gathers descriptors from the choice, from the VX_FOSSIL name and from the loaded
  // driver. The same number may go into the list more than once, since nothing here removes
  // duplicates.
  pc::CallerLine line;
  line.on_stdio = (choice.source == LineSource::kEnvironment && choice.name == "stdio") ||
                  choice.source == LineSource::kDropStdio;
  line.no_display = Door.DropNoLocalDisplay;
  // A choice marked kUnusable still carries its descriptor, so a refused handle is kept away from
  // the display as well.
  if (choice.fd >= 0) line.fds.push_back(choice.fd);
  if (choice.source == LineSource::kEnvironment) {
    const int named = fossil::DescriptorNamed(choice.name);
    if (named >= 0) line.fds.push_back(named);
  }
  // A --connect choice has no descriptor of its own (fd stays -1), so only the loaded driver can
  // name one. This is why StartCallerLine loads the driver before it calls DisplayLine.
  if (fossil::Driver* driver = fossil::LoadedDriver()) {
    for (int fd : driver->LineFds()) line.fds.push_back(fd);
  }
  switch (choice.source) {
    case LineSource::kSocketOption:
    case LineSource::kConnectOption:
    case LineSource::kDropTelnet:
    case LineSource::kDropSerial:
    case LineSource::kDropStdio:
    case LineSource::kUnusable:
      line.quiet = true;
      break;
    case LineSource::kEnvironment:
      // A value shorter than four characters, such as "tcp", simply compares unequal here.
      line.quiet = choice.name.compare(0, 4, "tcp:") == 0;
      break;
    case LineSource::kNone:
      break;
  }
  return line;
}

// The kind of line StartCallerLine set up, for CallerLineKind.
LineSource g_source = LineSource::kNone;
std::string g_name;

}  // namespace

// The first source that is given decides, and one that fails its check does not fall through to
// the next. With --socket=7 not connected, the result is kUnusable even when VX_FOSSIL or the drop
// file names a line.
LineChoice ChooseCallerLine(const Options& options, const std::string& vx_fossil, bool new_style,
                            DropComm comm, int handle, bool drop_says_local,
                            const std::string& comm_name) {
  LineChoice choice;
  // Descriptor 0 counts as given; only a negative value means the option is absent.
  if (options.SocketFd >= 0) {
    choice.fd = options.SocketFd;
    if (fossil::IsConnectedSocket(choice.fd)) {
      choice.source = LineSource::kSocketOption;
    } else {
      choice.source = LineSource::kUnusable;
      choice.notes = {"\xFE --socket=" + Number(choice.fd) + " is not a connected socket",
                      "\xFE Give the descriptor the BBS passes the caller's socket on"};
      choice.advice = "  Change --socket=" + Number(choice.fd) +
                      " to the descriptor of the caller's connected socket";
    }
  } else if (!options.Connect.empty()) {
    // The address is not tried here. A connection that fails shows up later, through the driver's
    // Problem() in ReportLineProblem.
    choice.source = LineSource::kConnectOption;
    choice.name = options.Connect;
  } else if (!vx_fossil.empty()) {
    choice.source = LineSource::kEnvironment;
    choice.name = vx_fossil;
  } else if (comm == DropComm::kTelnet) {
    choice.fd = handle;
    if (fossil::IsConnectedSocket(handle)) {
      choice.source = LineSource::kDropTelnet;
    } else {
      choice.source = LineSource::kUnusable;
      // Without a type name the number stands in: an empty comm_name and handle 9 give "comm type
      // 2, handle 9 is not a connected socket".
      choice.notes = {
          "\xFE Drop file: comm type " + (comm_name.empty() ? "2" : comm_name) + ", handle " +
              Number(handle) + " is not a connected socket",
          "\xFE Set --socket=N, --connect=ADDRESS or VX_FOSSIL for the caller's line"};
      choice.advice =
          "  Have the BBS write the caller's socket in the drop file, or give --socket=N";
    }
  } else if (comm == DropComm::kSerial) {
    choice.fd = handle;
    if (fossil::IsOpenTerminal(handle)) {
      choice.source = LineSource::kDropSerial;
    } else {
      choice.source = LineSource::kUnusable;
      choice.notes = {
          "\xFE Drop file: comm type " + (comm_name.empty() ? "1" : comm_name) + ", handle " +
              Number(handle) + " is not an open serial line",
          "\xFE Set VX_FOSSIL=serial, --socket=N or --connect=ADDRESS"};
      choice.advice = "  Have the BBS write the caller's open serial line in the drop file";
    }
  } else if (comm == DropComm::kStdio) {
    choice.source = LineSource::kDropStdio;
  } else if (comm == DropComm::kOther) {
    choice.source = LineSource::kUnusable;
    // The advice stays empty here, so FossilNotFoundAdvice gives its general line about VX_FOSSIL.
    choice.notes = {
        "\xFE Drop file: comm type " + comm_name + " is not available on this system",
        "\xFE Set --socket=N, --connect=ADDRESS or VX_FOSSIL for the caller's line"};
  }
  switch (choice.source) {
    case LineSource::kNone:
      break;
    case LineSource::kDropTelnet:
    case LineSource::kDropSerial:
    case LineSource::kDropStdio:
    case LineSource::kUnusable:
      // An unusable line also makes the call remote, even if the drop file said local. Otherwise a
      // caller whose handle was refused would be treated as sitting at the local keyboard.
      choice.remote = true;
      break;
    case LineSource::kSocketOption:
    case LineSource::kConnectOption:
    case LineSource::kEnvironment:
      // A transport given to the door itself: a drop file that says local
      // is a remote call on it, but only in a new-style call, so an
      // existing set-up means what it meant.
      choice.remote = new_style || !drop_says_local;
      break;
  }
  return choice;
}

// The order matters: Door.LocalMode is an input to the choice before it is changed below, the
// driver is loaded before the display asks for its descriptors, and the notes come last so that
// the local display is there to show them.
void StartCallerLine() {
  const LineChoice choice =
      ChooseCallerLine(CommandOptions, dos::GetEnv("VX_FOSSIL"), NewStyleCall(CommandOptions),
                       Door.DropCommType, Door.DropCommHandle, Door.LocalMode, Door.DropCommName);
  g_source = choice.source;
  g_name = choice.name;
  std::unique_ptr<fossil::Driver> driver;
  bool load = true;
  switch (choice.source) {
    case LineSource::kNone:
      load = false;  // whatever is loaded (nothing, in a real run) stays
      break;
    case LineSource::kSocketOption:
    case LineSource::kDropTelnet:
      driver = fossil::MakeTelnetDriver(choice.fd);
      break;
    case LineSource::kDropSerial:
      driver = fossil::MakeSerialDriverOn(choice.fd);
      break;
    case LineSource::kConnectOption:
      driver = fossil::MakeConnectDriver(choice.name);
      break;
    case LineSource::kEnvironment:
      driver = fossil::DriverNamed(choice.name);
      break;
    case LineSource::kDropStdio:
      driver = fossil::DriverNamed("stdio");
      break;
    // The driver stays null but load stays true, so LoadDriver is still called, with nothing to
    // load.
    case LineSource::kUnusable:
      break;
  }
  if (load) {
    // Taken before the move below, which leaves driver null.
    const bool loaded = driver != nullptr;
    fossil::LoadDriver(std::move(driver));
    // The kit asked for flow control at start-up, before any driver was
    // there; the driver now loaded gets the call.
    if (loaded && !Door.OutBuffOn) SetFlowControl();
  }
  // This only ever clears LocalMode; when the choice is not remote, what the drop file said
  // stands.
  if (choice.remote) Door.LocalMode = false;
  // Assigned even when empty, so advice from an earlier choice cannot linger.
  g_advice = choice.advice;
  if (!pc::LocalDisplayStarted()) pc::StartLocalDisplay(DisplayLine(choice));
  for (const std::string& note : choice.notes) SysopNotice(note);
}

// Follows the same precedence as ChooseCallerLine, but checks no descriptor and loads no driver,
// as the result serves only to keep the display off the line.
void StartLocalDisplayBeforeExit() {
  if (pc::LocalDisplayStarted()) return;
  LineChoice known;
  const std::string vx_fossil = dos::GetEnv("VX_FOSSIL");
  if (CommandOptions.SocketFd >= 0) {
    known.source = LineSource::kSocketOption;
    known.fd = CommandOptions.SocketFd;
  } else if (!CommandOptions.Connect.empty()) {
    // The address is left out because DisplayLine reads the name only for VX_FOSSIL.
    known.source = LineSource::kConnectOption;
  } else if (!vx_fossil.empty()) {
    known.source = LineSource::kEnvironment;
    known.name = vx_fossil;
  }
  // The drop file's type counts only when neither an option nor VX_FOSSIL named a line.
  if (known.source == LineSource::kNone && Door.DropCommType == DropComm::kStdio)
    known.source = LineSource::kDropStdio;
  pc::CallerLine line = DisplayLine(known);
  // The drop file that may name a handle was not read: in a new-style call
  // standard output that is no terminal may be the caller's.
  if (NewStyleCall(CommandOptions)) line.quiet = true;
  pc::StartLocalDisplay(line);
}

std::string FossilNotFoundAdvice() {
  if (!g_advice.empty()) return g_advice;
  return "  Set VX_FOSSIL to the line: stdio, socket:N, telnet:N, serial or tcp:ADDR";
}

void ReportLineProblem() {
  fossil::Driver* driver = fossil::LoadedDriver();
  if (!driver || Door.LocalMode) return;
  const std::string problem = driver->Problem();
  if (!problem.empty()) SysopNotice("\xFE " + problem);
}

std::string CallerLineKind() {
  if (Door.LocalMode) return "local";
  switch (g_source) {
    case LineSource::kSocketOption:
    case LineSource::kDropTelnet:
      return "telnet";
    case LineSource::kDropSerial:
      return "serial";
    case LineSource::kDropStdio:
      return "stdio";
    case LineSource::kConnectOption:
      return "tcp";
    case LineSource::kEnvironment: {
      // "socket:5" gives "socket"; "stdio" has no colon, so find returns npos and the whole value
      // is taken; ":5" gives an empty kind and so "none".
      const std::string kind = LowerText(g_name.substr(0, g_name.find(':')));
      return kind.empty() ? "none" : kind;
    }
    case LineSource::kNone:
    case LineSource::kUnusable:
      break;
  }
  // Reached when no line was named and when the one named was unusable.
  return "com";
}
