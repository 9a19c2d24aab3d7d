// Fuzz target of the display-file interpreter: any bytes as a display file,
// shown by ShowFile under settings the first input byte chooses (ANSI or
// not, exit information read or not, status lines, snoop, paging style, stop
// keys), with the exit-information record made of the input too. The caller
// answers every wait from the fake driver and the clock is a fake that jumps
// to the next deadline, so nothing blocks. ShowFile may end the door with an
// exit code, but must never crash, never look outside a line, and never send
// more than each character's piece allows.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/console/show_file.h"
#include "kit/console/status_line.h"
#include "kit/terminal/keys.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"

namespace {

dos::FakeClock* g_clock = nullptr;
std::string g_dir;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(g_dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void SetUpOnce() {
  if (g_clock) return;
  char tmpl[] = "/tmp/tavlin-show-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  g_clock = new dos::FakeClock({2024, 3, 14}, {12, 0, 30, 0});
  dos::SetClock(g_clock);
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  SetUpOnce();
  const uint8_t mode = data[0];
  const uint8_t colors = data[1];
  data += 2;
  size -= 2;

  // The exit-information record: the input's first bytes, the rest zero.
  uint8_t record[kExitInfoSize] = {};
  std::memcpy(record, data, size < kExitInfoSize ? size : kExitInfoSize);
  WriteFile("EXITINFO.BBS", record, sizeof record);
  WriteFile("FUZZ.ASC", data, size);
  WriteFile("FUZZ.ANS", data, size);

  g_clock->Set({2024, 3, 14}, {12, 0, 30, 0});
  Door = DoorState();
  Door.LocalMode = false;
  Door.FossilActive = true;  // the port is open, as after OpenPort
  Door.TimeLeft = 100;
  Door.UserName = "JOHN SMITH";
  Door.UserCity = "SPRINGFIELD";
  Door.BaudText = "38400 BAUD";
  Door.BbsDirectory = g_dir + "/";
  Door.AnsiGraphics = mode & 1;
  Door.ReadExitInfo = mode & 2;
  Door.StatusLineOn = mode & 4;
  Door.SnoopOn = mode & 8;
  Door.StatusPage = static_cast<uint8_t>(1 + (mode >> 6) % 3);
  Door.LastTick = static_cast<uint16_t>((60 * 0 + 30) / 5);
  Door.LastMinute = 12 * 60;
  BuildStatusTexts();
  if (mode & 16) {
    KeySet keys;
    keys.set('S');
    EnableStopKeys(mode & 32, keys);
  }

  fossil::FakeDriver& driver = fossil::LoadFakeDriver();
  driver.record_calls = false;
  // Enter answers every Ctrl-A and every pause (a Y for "More? (Y,n) ").
  driver.Type(std::string(size + 8, '\r'));
  pc::ResetKeyboardForTests();
  pc::ResetConsoleForTests();
  pc::Video().Clear();
  ForgetStatusBarForTests();

  bool returned = false;
  try {
    ShowFile(static_cast<uint8_t>(colors & 0x1F), static_cast<uint8_t>((colors >> 5) & 3),
             static_cast<uint8_t>(7 + (colors >> 7)), "fuzz", g_dir);
    returned = true;
  } catch (const dos::HaltRequest&) {
  } catch (const dos::RunTimeFault&) {
  }

  // Every character of the file turns into at most one piece of 80
  // characters and a line end; clears, colours and prompts add a bounded
  // amount per character or line.
  const size_t bound = (size + 1) * (80 + 2 + 64) + 4096;
  if (driver.sent.size() > bound) abort();
  if (returned && Door.StatusLineOn && pc::WhereY() > 23) abort();
  fossil::LoadDriver(nullptr);
  return 0;
}
