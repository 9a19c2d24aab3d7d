// The debug log VX_Debug.Log in the current directory: appended to and
// closed again for every line, only while the log is switched on.
#include "kit/terminal/debug_log.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/file_utils.h"
#include "kit/terminal/startup.h"
#include "platform/dos/files.h"

void DebugLog(const std::string& text) {
  if (!Door.DebugLogOn) return;
  const std::string name = "VX_Debug.Log";
  std::unique_ptr<dos::TextWriter> log =
      FileExists(name) ? dos::TextWriter::Append(name) : dos::TextWriter::Create(name);
  log->WriteLine(DateString() + "  " + TimeString() + "   " + text);
  log->Close();
}
