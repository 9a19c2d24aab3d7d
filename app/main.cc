// Program entry: takes the options off the command line (answering --help
// and --version at once, and running --check and --stats before any of the
// door's start-up), runs the door (which chooses the caller's line and the local
// display once the drop file is read), and leaves the host terminal as it
// was found.
#include <cstdio>
#include <string>
#include <vector>

#include "app/check/library_check.h"
#include "app/host/caller_line.h"
#include "app/host/options.h"
#include "app/startup.h"
#include "app/stats/usage_stats.h"
#include "kit/bbs/door_state.h"
#include "kit/console/status_line.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/int14.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"

int main(int argc, char** argv) {
  dos::OpenStandardFiles();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  std::vector<std::string> rest;
  std::string error;
  if (!ParseOptions(args, &CommandOptions, &rest, &error)) {
    std::fprintf(stderr, "tavlin: %s\nTry 'tavlin --help' for more information.\n",
                 error.c_str());
    return kUsageExitStatus;
  }
  if (CommandOptions.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (CommandOptions.Version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (CommandOptions.Check) {
    // No driver, local display, signal handlers or drop file, and no exit
    // procedure: the check writes nothing but its report. SIGPIPE is
    // ignored, so a reader that has gone is a report that cannot be written.
    dos::IgnoreBrokenPipe();
    std::string report, why;
    int status = RunLibraryCheck(rest, &report, &why);
    std::fputs(report.c_str(), stdout);
    // A report that cannot be written (a full disk, a closed pipe) is a
    // check that did not run.
    if (std::fflush(stdout) != 0 && status != kCheckCouldNotRun) {
      why = "cannot write the report";
      status = kCheckCouldNotRun;
    }
    if (status == kCheckCouldNotRun) std::fprintf(stderr, "tavlin --check: %s\n", why.c_str());
    return status;
  }
  if (CommandOptions.Stats) {
    // As --check: nothing of the door starts, and only the report is written.
    dos::IgnoreBrokenPipe();
    std::string report, why;
    int status = RunUsageStats(rest, CommandOptions.Since, &report, &why);
    std::fputs(report.c_str(), stdout);
    if (std::fflush(stdout) != 0 && status != kStatsCouldNotRun) {
      why = "cannot write the report";
      status = kStatsCouldNotRun;
    }
    if (!why.empty()) std::fprintf(stderr, "tavlin --stats: %s\n", why.c_str());
    return status;
  }
  if (!TakeEnvironmentOptions(&CommandOptions, &error)) {
    std::fprintf(stderr, "tavlin: %s\nTry 'tavlin --help' for more information.\n", error.c_str());
    return kUsageExitStatus;
  }
  dos::SetCommandLine(rest);
  dos::InstallSignalHandlers();
  dos::SetBeforeExitProc(StartLocalDisplayBeforeExit);
  int code = dos::RunProgram(TavlinMain);
  fossil::FlushDriver();
  pc::ConsoleFlush();
  // The status lines describe a call that has ended: the sysop's terminal
  // keeps the exit message instead.
  if (Door.StatusLineOn) pc::LeaveLinesOffTheExitScreen(kStatusFirstLine);
  pc::StopLocalDisplay();
  return code;
}
