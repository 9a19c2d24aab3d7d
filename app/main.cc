// Program entry: takes the options off the command line (answering --help
// and --version at once), loads the caller's line driver and the local
// display the sysop chose, runs the door, and leaves the host terminal as it
// was found.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/startup.h"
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
  if (!TakeEnvironmentOptions(&CommandOptions, &error)) {
    std::fprintf(stderr, "tavlin: %s\nTry 'tavlin --help' for more information.\n", error.c_str());
    return kUsageExitStatus;
  }
  dos::SetCommandLine(rest);
  dos::InstallSignalHandlers();
  fossil::LoadDriverFromEnvironment();
  pc::StartLocalDisplay(dos::GetEnv("VX_FOSSIL") == "stdio");
  int code = dos::RunProgram(TavlinMain);
  fossil::FlushDriver();
  pc::ConsoleFlush();
  pc::StopLocalDisplay();
  return code;
}
