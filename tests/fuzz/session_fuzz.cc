// Fuzz target of a caller's keystrokes: any bytes typed into the topic menu
// and the viewer over a small help library (pages of topics, a
// sub-catalogue and its way back, a long ANSI topic, an empty one, a missing
// one, and one whose text is the input's too). The first byte chooses ANSI
// or not, the screen length (1 to 255, as EXITINFO.BBS may say) and the
// minutes left; the keys are the bytes up to the first 0xFF, the fuzzed
// topic what follows (of the keys, the first 24 are typed). When the keys
// run out the caller hangs up, or, in a quarter of the calls and in every
// call without keys, the fake clock jumps to each deadline, so the
// inactivity drop (after two minutes here) or the time limit ends the call
// without a real wait. The door may end with an exit code, but must never
// crash, never move the local cursor off the screen, and never raise a
// run-time error for anything the caller typed.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/door/door.h"
#include "app/door/menu.h"
#include "app/door/viewer.h"
#include "app/library/catalogue.h"
#include "app/library/library.h"
#include "kit/bbs/door_state.h"
#include "kit/console/status_line.h"
#include "kit/terminal/keys.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/fossil/fake_driver.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"

namespace {

constexpr size_t kMaxInput = 8192;
// Keys past this many are not typed: every key may redraw much of a
// screen, and two dozen reach every page, question and way back there is
// (over 30,000 runs from the seeds, 24 reached the edges of the menu, the
// viewer and the key reading that 32 did, as 32 did those of 64).
constexpr size_t kMaxKeys = 24;

// The scripted line, without a record of what is sent (a session sends
// hundreds of kilobytes) and answering the calls the door makes for every
// character (transmit, status, receive) itself; with hang_up_after_keys the
// caller hangs up once the door has read the last key, so the call ends at
// the next clock check instead of waiting for the inactivity drop.
class SessionDriver : public fossil::FakeDriver {
 public:
  void Call(fossil::Registers& regs) override {
    switch (regs.ah()) {
      case 0x01:
        regs.ax = 0x6000;  // taken; room for more
        return;
      case 0x03:
        regs.ax = static_cast<uint16_t>((incoming.empty() ? 0 : fossil::kStatusCharWaiting) |
                                        fossil::kStatusRoom |
                                        (carrier ? fossil::kStatusCarrier : 0));
        return;
      case 0x02:
        if (incoming.empty()) {
          regs.ax = 0;
        } else {
          regs.ax = incoming.front();
          incoming.pop_front();
        }
        if (hang_up_after_keys && incoming.empty()) carrier = false;
        return;
      default:
        FakeDriver::Call(regs);
    }
  }
  bool hang_up_after_keys = false;
};

dos::FakeClock* g_clock = nullptr;
std::string g_dir;

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(g_dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SetUpOnce() {
  if (g_clock) return;
  // The input's topic is written again for every input: in memory
  // (/dev/shm) where there is one, as a disk file system may flush a file
  // truncated and written again.
  char shm[] = "/dev/shm/tavlin-session-fuzz-XXXXXX";
  char tmp[] = "/tmp/tavlin-session-fuzz-XXXXXX";
  const char* dir = mkdtemp(shm);
  if (!dir) dir = mkdtemp(tmp);
  if (!dir) abort();
  g_dir = dir;
  g_clock = new dos::FakeClock({2024, 3, 14}, {12, 0, 30, 0});
  dos::SetClock(g_clock);
  pc::StartLocalDisplayWith(pc::LocalTarget::kNone);

  // Twelve topics: many pages on the short screens (one entry a page up to
  // eight lines, six on thirteen), one page from 24 lines on, and two-digit
  // numbers. Every topic more is drawn again on every page: with
  // thirty-five a run took a fifth longer.
  std::string main_dat =
      "FUZZ          The topic made of the input\r\n"
      "LONG          Four hundred lines of colour\r\n"
      "*SUB          A sub-catalogue\r\n"
      "EMPTY         Nothing in it\r\n"
      "GONE          Its file is missing\r\n";
  for (int i = 1; i <= 7; ++i) {
    const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
    main_dat += "T" + nn + "           Topic number " + nn + "\r\n";
    WriteFile("T" + nn + ".ASC", "Topic " + nn + "\r\n");
  }
  WriteFile("TAVLIN.DAT", main_dat);
  WriteFile("SUB.DAT",
            "*TAVLIN       Back to the main list\r\n"
            "LONG          The long one again\r\n"
            "T01           Topic one\r\n");
  std::string long_topic;
  for (int i = 1; i <= 400; ++i) {
    long_topic += "\x1B[1;3" + std::to_string(i % 8) + "mLine " + std::to_string(i) + "\x1B[0m";
    if (i % 37 == 0) long_topic += std::string(300, 'x');  // past the 255 kept
    long_topic += i % 5 ? "\r\n" : "\n";
  }
  WriteFile("LONG.ANS", long_topic);
  WriteFile("EMPTY.ASC", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  SetUpOnce();
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.find('\xFF');
  const std::string keys = rest.substr(0, std::min(split, kMaxKeys));
  WriteFile("FUZZ", split == std::string::npos ? std::string() : rest.substr(split + 1));

  // Five seconds before a minute: a wait for the drop (the bell at the next
  // minute, the drop at the one after) redraws the status line 13 times,
  // where from half past it did 18.
  g_clock->Set({2024, 3, 14}, {12, 0, 55, 0});
  dos::ClearPendingTerminationForTests();
  Door = DoorState();
  Door.LocalMode = false;
  Door.FossilActive = true;  // the port is open, as after OpenPort
  Door.AnsiGraphics = mode & 1;
  // Any length EXITINFO.BBS may give, the short and the absurd ones too.
  static const uint8_t kLengths[8] = {1, 3, 4, 7, 8, 13, 50, 255};
  Door.ScreenLength = mode & 2 ? 24 : kLengths[(mode >> 2) & 7];
  Door.TimeLeft = static_cast<int16_t>(mode & 32 ? 2 : 60);
  // Once the keys run out the wait for the inactivity drop redraws the
  // status line every five seconds of the clock: a drop after two minutes
  // (the bell at the first) instead of five keeps that cost small.
  Door.IdleLimit = 2;
  Door.StatusLineOn = (mode & 128) != 0;
  Door.ReadExitInfo = false;
  Door.UserName = "JOHN SMITH";
  Door.UserCity = "SPRINGFIELD";
  Door.BaudText = "38400 BAUD";
  Door.LastTick = static_cast<uint16_t>((60 * 0 + 55) / 5);
  Door.LastMinute = 12 * 60;
  for (int i = 0; i < 21; ++i) SysopKeyTable[i] = KeyTableEntry();
  for (int i = 0; i < 21; ++i) UserKeyTable[i] = KeyTableEntry();
  DisableStopKeys();
  BuildStatusTexts();

  Config = Configuration();
  Config.CataloguePath = g_dir + "/";
  Config.TextPath = g_dir + "/";
  Config.MenuHeader = "Help Topics";
  Config.MinScrollSpeed = mode & 64 ? 9600 : 0;
  Config.DescColor = 11;
  Config.PromptColor = 14;
  Config.ViewTextColor = 3;
  Config.UnderlineColor = 9;
  Config.HeaderColor = 12;
  Catalogue = CatalogueTable();
  Menu = MenuState();
  Viewer = ViewerState();
  LeaveFlag = false;
  FirstShown = 1;
  ConnectSpeed = 38400;

  auto loaded = std::make_unique<SessionDriver>();
  SessionDriver& driver = *loaded;
  fossil::LoadDriver(std::move(loaded));
  driver.record_calls = false;
  // Mode bit 7 turns on the status lines and the caller's text mirrored on
  // the local screen (the dearest parts of a redraw; the local side has the
  // ANSI target of its own). The call ends when the keys do, with the
  // driver's output buffer on (OUTBUFF=ON), so no character waits on a room
  // check first; but a call with bit 7 and an hour left (bit 5 clear), and
  // a call without keys, waits for the drop or the time limit, with a room
  // check before every character. The wait costs as much as ten keys, and
  // one call in four is enough to reach its paths.
  driver.hang_up_after_keys = (mode & (128 | 32)) != 128 && !keys.empty();
  Door.SnoopOn = (mode & 128) != 0;
  Door.OutBuffOn = driver.hang_up_after_keys;
  driver.Type(keys);
  pc::ResetKeyboardForTests();
  pc::ResetConsoleForTests();
  pc::Video().Clear();
  ForgetStatusBarForTests();

  try {
    LoadCatalogue("");
    TopicMenu();
  } catch (const dos::HaltRequest&) {
  } catch (const dos::RunTimeFault& f) {
    abort();  // every file of the library opens; a key never makes a fault
  }
  if (pc::WhereX() < 1 || pc::WhereX() > 80 || pc::WhereY() < 1 || pc::WhereY() > 25) abort();
  DisableStopKeys();
  fossil::LoadDriver(nullptr);
  return 0;
}
