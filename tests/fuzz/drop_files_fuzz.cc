// Fuzz target of the drop-file reader: any bytes as DORINFO1.DEF or as
// DOOR.SYS (the first input byte chooses), read by GetDorinfo beside a sound
// EXITINFO.BBS. The reader may end the door with an exit code or a run-time
// error, but must never crash, and every text it stores must fit its field.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_files.h"
#include "platform/dos/exit.h"
#include "platform/pc/local_display.h"

namespace {

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/tavlin-drop-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
  static const uint8_t record[kExitInfoSize] = {};
  WriteFile("EXITINFO.BBS", record, sizeof record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  SetUpOnce();
  const bool door_sys = data[0] & 1;
  unlink("DORINFO1.DEF");
  unlink("DOOR.SYS");
  WriteFile(door_sys ? "DOOR.SYS" : "DORINFO1.DEF", data + 1, size - 1);

  Door = DoorState();
  Door.UseDoorSys = door_sys;
  Door.ShowSysopInfo = false;
  try {
    GetDorinfo("1", "");
  } catch (const dos::HaltRequest&) {
  } catch (const dos::RunTimeFault&) {
  }
  if (Door.UserName.size() > 35 || Door.UserFirstName.size() > 35 ||
      Door.UserLastName.size() > 35 || Door.BaudText.size() > 35 || Door.SysopName.size() > 35 ||
      Door.UserCity.size() > 255 || Door.BbsName.size() > 255)
    abort();
  if (!Door.LocalMode && Door.ComPort > 3 && !door_sys) abort();  // DORINFO names COM1-COM4 only
  return 0;
}
