// The lock on the node's drop-file directory and the clean-up it makes safe.
#include "kit/bbs/node_lock.h"

#include <vector>

#include "kit/terminal/debug_log.h"
#include "kit/terminal/output.h"
#include "platform/dos/dir_lock.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/signals.h"
#include "platform/pc/standard_error_text.h"

void LockNodeDirectory(const std::string& directory) {
  const std::string shown = directory.empty() ? std::string(".") : directory;
  std::string why;
  bool already_held = false;
  switch (dos::LockDirectory(directory, kNodeLockWaitMs, &why, &already_held)) {
    case dos::DirLockResult::kLocked:
      if (already_held) return;  // taken and swept earlier in this call
      break;
    case dos::DirLockResult::kUnavailable:
      DebugLog("No lock on " + shown + " (" + why + "): going on without one");
      return;
    case dos::DirLockResult::kBusy: {
      // A hang-up or SIGTERM during the wait: a lost carrier, nothing touched.
      if (dos::PendingTermination()) dos::Halt(1);
      pc::KeepHostText(shown);  // the file system's bytes, as they are on standard error
      const std::string line = "\xFE Another door still holds the node directory " + shown;
      SysopNotice(line);
      dos::Halt(kNodeBusyExitCode);
    }
  }
  // Under the lock no other door writes here: a temporary file of the
  // record's replacements is a killed door's, and goes.
  for (const std::string& name : dos::RemoveReplacementLeftovers(
           directory, {"EXITINFO.BBS", "EXITINFO.RA0", "EXITINFO.QCK"})) {
    DebugLog("Removed " + name + ", left by a door that was killed");
  }
}
