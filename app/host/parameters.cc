// The door's own arguments: the catalogue and start topic named on the
// command line, and the DEBUG display for the sysop.
#include "app/host/parameters.h"

#include <cstdint>
#include <string>

#include "app/door/door.h"
#include "app/host/host.h"
#include "app/library/library.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/output.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/pc/keyboard.h"

namespace {

constexpr uint8_t kEnter = 13;
// How long one wait for the sysop's Enter blocks before it looks again.
constexpr int kKeyWaitMs = 60000;

}  // namespace

bool TakeParameter(const std::string& param, Text<8>* catalogue, Text<80>* topic) {
  const std::string upper = UpperText(param);
  const bool is_debug = upper == "DEBUG";
  const std::string tail = upper.size() > 3 ? upper.substr(upper.size() - 3) : upper;
  if (tail == "DAT") {
    const size_t dot = param.find('.');
    *catalogue = dot == std::string::npos ? std::string() : param.substr(0, dot);
  } else if (!is_debug) {
    *topic = param;
  }
  return is_debug;
}

void ParseParameters() {
  StartTopic = "";
  CatalogueName = "";
  LeaveFlag = false;
  for (int i = 1; i <= dos::ParamCount(); ++i) {
    // DEBUG is shown at once; it names neither a catalogue nor a topic.
    if (TakeParameter(dos::ParamStr(i), &CatalogueName, &StartTopic)) ShowDebugInfo();
  }
}

void ShowDebugInfo() {
  ClearScreen();
  LocalPrintLn(0, 7, 0, "Names of Files & Descriptions: ");
  for (int i = 1; i <= Catalogue.EntryCount && i <= kMaxEntries; ++i) {
    LocalPrintLn(0, 14, 0,
                 TrimRight(Catalogue.EntryName[i]) + " - " +
                     TrimRight(Catalogue.EntryDescription[i]));
  }
  NewLine();
  LocalPrintLn(0, 7, 0, "DORINFO Path: " + Config.DorinfoPath);
  LocalPrintLn(0, 7, 0, "Path to TAVLIN.DAT: " + Config.CataloguePath);
  LocalPrintLn(0, 7, 0, "TextFiles Path: " + Config.TextPath);
  LocalPrintLn(0, 7, 0, "Menu Header Text: " + Config.MenuHeader);
  NewLine();
  LocalPrint(0, 7, 0, "Press [Enter] to continue:");

  // Straight from the local keyboard: no time or carrier checks run here. The
  // wait blocks in the kernel until a key (or a signal) arrives. With no local
  // keyboard (none was found, or the key script has ended) nobody can press
  // Enter, so the door goes on at once.
  for (;;) {
    if (!pc::KeyboardAvailable()) break;
    if (pc::KeyPressed()) {
      if (pc::ReadKey() == kEnter) break;
      continue;
    }
    // A hang-up or termination from the BBS ends the door as a lost carrier
    // would, instead of leaving this wait spinning on the wake-up.
    if (dos::PendingTermination()) dos::Halt(1);
    // Only the keyboard is watched: the caller's keys are not read here, so
    // they stay pending and must not wake this wait again and again.
    pc::WaitForKey(kKeyWaitMs);
  }
}
