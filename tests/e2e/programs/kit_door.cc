// A door built on the kit alone, with the multi-node watch switched on that
// the help door leaves off: it reads the drop files from the directory named
// as its first parameter, opens the port, greets the caller and waits for
// keys until something ends it. The end-to-end tests run it to see the RAXIT
// semaphore end a call through the whole exit path.
#include "app/door/exit_report.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/file_utils.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"
#include "kit/terminal/startup.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/int14.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"

namespace {

void KitDoorMain() {
  KitStartup();
  Door.UserExitHook = ExitReport;
  Door.ProgramTitle = "Kit door";
  Door.ShowSysopInfo = false;
  Door.CheckRaxit = true;
  GetDorinfo("1", NormalizeDir(dos::ParamStr(1)));
  Door.StatusLineOn = true;
  if (!OpenPort()) dos::Halt(0);
  PrintLn(0, 15, 0, "Kit door ready, press Q to leave");
  for (;;) {
    uint8_t key = GetKey();
    if (key == 'Q' || key == 'q') break;
  }
  PrintLn(0, 15, 0, "Bye");
  dos::Halt(0);
}

}  // namespace

int main(int argc, char** argv) {
  dos::SetCommandLine(argc, argv);
  dos::InstallSignalHandlers();
  fossil::LoadDriverFromEnvironment();
  pc::StartLocalDisplay(dos::GetEnv("VX_FOSSIL") == "stdio");
  int code = dos::RunProgram(KitDoorMain);
  fossil::FlushDriver();
  pc::ConsoleFlush();
  pc::StopLocalDisplay();
  return code;
}
