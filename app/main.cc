// Program entry: loads the caller's line driver and the local display the
// sysop chose, runs the door, and leaves the host terminal as it was found.
#include "app/startup.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/int14.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"

int main(int argc, char** argv) {
  dos::OpenStandardFiles();
  dos::SetCommandLine(argc, argv);
  dos::InstallSignalHandlers();
  fossil::LoadDriverFromEnvironment();
  pc::StartLocalDisplay(dos::GetEnv("VX_FOSSIL") == "stdio");
  int code = dos::RunProgram(TavlinMain);
  fossil::FlushDriver();
  pc::ConsoleFlush();
  pc::StopLocalDisplay();
  return code;
}
