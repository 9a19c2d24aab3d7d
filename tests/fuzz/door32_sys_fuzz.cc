// Fuzz target of the DOOR32.SYS reader: any bytes as DOOR32.SYS, read
// through the drop-file choice as --dropfile names it. The reader may end the
// door with an exit code or a run-time error, but must never crash; every
// text it stores fits its field, a comm type it could not read is never a
// local call, and the node stays within 1..999.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file_choice.h"
#include "platform/dos/exit.h"
#include "platform/pc/local_display.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/tavlin-door32-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  {
    std::ofstream out("DOOR32.SYS", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Door = DoorState();
  Door.ShowSysopInfo = false;
  DropFileRequest request;
  request.path = "DOOR32.SYS";
  try {
    ReadDropFile(request);
  } catch (const dos::HaltRequest&) {
    return 0;
  } catch (const dos::RunTimeFault&) {
    return 0;
  }
  if (Door.UserName.size() > 35 || Door.UserFirstName.size() > 35 ||
      Door.UserLastName.size() > 35 || Door.BaudText.size() > 35 || Door.BbsName.size() > 255 ||
      !Door.UserCity.empty())
    abort();
  if (Door.LocalMode != (Door.DropCommType == DropComm::kLocal)) abort();
  if (Door.DropCommHandle < -1) abort();
  const int node = std::stoi(Door.NodeNumber.str());
  if (node < 1 || node > 999 || Door.LineNumber.size() < 2) abort();
  if (Door.ReadExitInfo) abort();  // DOOR32.SYS never reads EXITINFO.BBS
  return 0;
}
