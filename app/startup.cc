// The help door's start-up sequence, its main loop and its ending. This is
// where the pieces are wired together: the search's key goes to the menu,
// the library's character set to ShowFile, the usage log's events to the
// door.
#include "app/startup.h"

#include "app/door/door.h"
#include "app/door/exit_report.h"
#include "app/door/menu.h"
#include "app/door/viewer.h"
#include "app/find/find.h"
#include "app/host/caller_line.h"
#include "app/host/drop_file_setup.h"
#include "app/host/host.h"
#include "app/host/options.h"
#include "app/host/parameters.h"
#include "app/library/catalogue.h"
#include "app/library/config.h"
#include "app/library/library.h"
#include "app/library/library_charset.h"
#include "app/log/usage_log.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/node_lock.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/show_file.h"
#include "kit/terminal/caller_terminal.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/output.h"
#include "kit/terminal/startup.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"

// The caller's speed: the number at the start of the speed text, up to its
// first blank or comma (SpeedOfBaudText); 0 when there is none. Kept
// unsigned, so 38400 stays positive; a speed beyond 16 bits (57600 is the
// last that fits, 115200 does not) is held as 65535 rather than wrapped to a
// slow line.
uint16_t SpeedFromBaudText(const std::string& baud) {
  const int32_t value = SpeedOfBaudText(baud);
  if (value < 0) return 0;
  if (value > 0xFFFF) return 0xFFFF;
  return static_cast<uint16_t>(value);
}

// The exit procedure's last step: the usage log's end of the call (which
// raises nothing), then the exit message or error report. Codes 7 and 8 end
// the process with 0 inside their message. A door that found the node held
// by another writes no file at all, the usage log included: it took no call.
void EndOfCall() {
  const int code = dos::ExitCode();
  const bool run_time_error = dos::ErrorLocationSet();
  const int status = !run_time_error && (code == 7 || code == 8) ? 0 : code & 0xFF;
  if (run_time_error || code != kNodeBusyExitCode) {
    LogCallEnd(code, status, run_time_error, LeaveFlag);
  }
  ExitReport();
}

void StartUp() {
  Door.UserExitHook = EndOfCall;
  dos::SetExitFaultProc(ExitFaultReport);
  Door.ProgramTitle = "Tavlin v1.3";
  Door.ShowSysopInfo = false;
  AddSearchToMenu();
  // Topics shown through ShowFile are read in the library's character set.
  ShowFileReadsUtf8 = LibraryFileIsUtf8;

  const bool complete = ReadConfiguration();
  StartUsageLog(Config);
  if (!complete) dos::Halt(8);
  ReadCallersDropFile();
  StartCallerLine();
  ConnectSpeed = SpeedFromBaudText(Door.BaudText);
  Door.StatusLineOn = true;

  if (OpenPort()) {
    LocalPrintLn(0, 15, 0, "\xFE Fossil Initialized!");
    ReportLineProblem();
  } else {
    // The one message a sysop sees who has not told the door where the
    // caller is (or gave it a line it could not take: then what to change);
    // on standard error too where the local console is not shown.
    const std::string lines[] = {"\xFE Fossil not Found Error", FossilNotFoundAdvice()};
    LocalPrintLn(0, 15, 1, lines[0]);
    LocalPrintLn(0, 7, 0, lines[1]);
    for (const std::string& line : lines) CopyToStandardErrorWhereUnseen(line);
    dos::Halt(0);
  }
  SetCallerCharset(
      ChosenCharset(CommandOptions.Charset, dos::GetEnv("VX_CHARSET"), Config.Charset));
  LogCallStart(CallerLineKind(), CallerCharsetName());

  ParseParameters();
  ClearScreen();
  PrintLn(0, 14, 0, Door.ProgramTitle);
  PrintLn(0, 15, 0, "Online help for the callers of this board");
  PrintLn(0, 15, 0, "Pick a topic from the menu, read it, and come back for more");
  PrintLn(0, 15, 0, "Press [E] at the menu to return to the BBS");
  NewLine();
  ClearScreen();
  if (!StartTopic.empty()) ShowTopic(StartTopic);
  LoadCatalogue(CatalogueName);
}

void TavlinMain() {
  KitStartup();
  StartUp();
  if (!LeaveFlag) {
    FirstShown = 1;
    while (!LeaveFlag) TopicMenu();
  }
  ClearScreen();
  Print(0, 2, 0, "Returning to ");
  PrintLn(0, 7, 0, Door.BbsName);
  NewLine();
  Door.SysopKeysOn = false;
  dos::Halt(0);
}
