// TAVLIN.CFG and the command line: the door's paths, menu header, scrolling
// speed and colours; the catalogue and start topic named on the command line;
// the DEBUG display for the sysop.
#include "app/config.h"

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/settings.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/output.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/signals.h"
#include "platform/pc/keyboard.h"

namespace {

constexpr size_t kConfigLineLength = 128;
constexpr int kBadNumericFormat = 106;
constexpr uint8_t kEnter = 13;
// How long one wait for the sysop's Enter blocks before it looks again.
constexpr int kKeyWaitMs = 60000;

// Reads one number token as a text file's Read of an integer does: every
// character of code 32 or less is skipped, line ends included; the token runs
// to the next such character; the rest of its line is then skipped. End of
// file before a token reads as 0; a token that does not convert is run-time
// error 106.
int32_t ReadNumber(dos::TextReader& file) {
  while (!file.Eof() && file.Peek() <= ' ') file.Get();
  if (file.Eof()) return 0;
  std::string token;
  while (!file.Eof() && file.Peek() > ' ') token += static_cast<char>(file.Get());
  int32_t value = 0;
  if (!ParseInteger(token, &value)) DOS_RUN_ERROR(kBadNumericFormat);
  file.ReadLine();
  return value;
}

uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

bool ReadConfiguration() {
  LocalPrintLn(0, 7, 0, "\xFE Getting Configuration");
  SetColor(0, 7, 0);
  Config.DorinfoPath = "";
  Config.CataloguePath = "";
  Config.TextPath = "";
  Config.MenuHeader = "";

  std::unique_ptr<dos::TextReader> file = dos::TextReader::Open("TAVLIN.CFG");
  Config.DorinfoPath = file->ReadLine(kConfigLineLength);
  Config.CataloguePath = file->ReadLine(kConfigLineLength);
  Config.TextPath = file->ReadLine(kConfigLineLength);
  Config.MenuHeader = file->ReadLine(kConfigLineLength);
  file->ReadLine(kConfigLineLength);  // line 5 is not used

  Config.MinScrollSpeed = static_cast<uint16_t>(ReadNumber(*file) & 0xFFFF);
  Config.DescColor = LowByte(ReadNumber(*file));
  Config.PromptColor = LowByte(ReadNumber(*file));
  Config.ViewTextColor = LowByte(ReadNumber(*file));
  Config.UnderlineColor = LowByte(ReadNumber(*file));
  Config.HeaderColor = LowByte(ReadNumber(*file));
  ReadSettings(*file, &Config);

  if (Config.MenuHeader.empty()) Config.MenuHeader = "Tavlin!";
  const bool complete = !Config.TextPath.empty() && !Config.CataloguePath.empty();
  file->Close();
  return complete;
}

void ParseParameters() {
  StartTopic = "";
  CatalogueName = "";
  LeaveFlag = false;
  for (int i = 1; i <= dos::ParamCount(); ++i) {
    const std::string param = dos::ParamStr(i);
    const std::string upper = UpperText(param);
    const bool is_debug = upper == "DEBUG";
    if (is_debug) ShowDebugInfo();
    const std::string tail = upper.size() > 3 ? upper.substr(upper.size() - 3) : upper;
    if (tail == "DAT") {
      const size_t dot = param.find('.');
      CatalogueName = dot == std::string::npos ? std::string() : param.substr(0, dot);
    } else if (!is_debug) {
      StartTopic = param;
    }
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
