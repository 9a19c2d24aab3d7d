// The kit's exit handler: puts the BBS's exit-information file back in its
// own layout, optionally closes the port, resets the local colours, and
// hands over to the application's exit hook.
#include "kit/bbs/shutdown.h"

#include "kit/bbs/conversions.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/output.h"
#include "platform/pc/console.h"

void KitExitHandler() {
  if (Door.IsRA004 && Door.ReadExitInfo) ConvertRaToRa004();
  if (Door.IsQBBS && Door.ReadExitInfo) ConvertRaToQbbs();
  if (!Door.KeepFossil) {
    LocalPrintLn(0, 15, 0, "\xFE De-initializing FOSSIL");
    ClosePort();
  }
  pc::ConsoleWrite("\x1B[0m");
  pc::ConsoleFlush();
  if (Door.UserExitHook) Door.UserExitHook();
}
