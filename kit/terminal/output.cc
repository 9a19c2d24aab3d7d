// Text output and colour: caller text goes to the port one character at a
// time and is echoed on the local channel; colours are ANSI sequences sent
// only to ANSI callers, with a cache so runs in one colour send none; caller
// output polls for stop keys after every character.
#include "kit/terminal/output.h"

#include <algorithm>

#include "kit/bbs/door_state.h"
#include "kit/console/window.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "platform/dos/exit.h"
#include "platform/dos/signals.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/local_display.h"

const uint8_t AnsiColorMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kFormFeed = 12;

uint8_t UpCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// Hands each byte of the working text of a routine that may append CR LF to
// `emit`, which returns false to stop: the text cut at 255, so a text of 254
// or 255 characters loses part or all of its line end. Walked in place, as
// every line sent passes here.
template <typename Emit>
void ForEachWorkingChar(const std::string& text, bool add_line_end, Emit emit) {
  const size_t body = std::min<size_t>(text.size(), 255);
  for (size_t i = 0; i < body; ++i) {
    if (!emit(static_cast<uint8_t>(text[i]))) return;
  }
  if (!add_line_end) return;
  static constexpr uint8_t kLineEnd[2] = {'\r', '\n'};
  const size_t room = std::min<size_t>(255 - body, 2);
  for (size_t i = 0; i < room; ++i) {
    if (!emit(kLineEnd[i])) return;
  }
}

// Sends a byte to the caller and/or the local channel as the echo rules for
// caller text say: in local mode only the local channel, BEL included;
// otherwise the port, and the local channel when snooping (BEL excepted).
void EmitCallerChar(uint8_t c) {
  if (Door.LocalMode) {
    LocalChannelWrite(c);
    return;
  }
  SendChar(c);
  if (Door.SnoopOn && c != kBel) LocalChannelWrite(c);
}

// One stop-key poll after a character of caller text. Returns true when a
// stop key was read and the rest of the text is to be skipped.
bool PollStopKey() {
  bool read = false;
  uint8_t key = 0;
  if (!Door.LocalMode && CharWaiting()) {
    key = UpCase(ReadRawKey());
    read = true;
  } else if (pc::KeyPressed()) {
    key = pc::ReadKey();
    if (key == 0) {
      // An extended key is tested by its scan code.
      Door.ExtendedKey = true;
      key = pc::KeyPressed() ? pc::ReadKey() : 0;
    }
    key = UpCase(key);
    read = true;
  }
  if (!read) return false;
  Door.StackedKey = key;
  if (Door.StopKeys.test(key)) {
    Door.OutputStopped = true;
    if (Door.DropStopKey) Door.StackedKey = 0;
    return true;
  }
  Door.OutputStopped = false;
  Door.StackedKey = 0;
  return false;
}

std::string* g_local_record = nullptr;

}  // namespace

void RecordLocalChannelForTests(std::string* sink) { g_local_record = sink; }

void LocalChannelWrite(uint8_t c) {
  // A SIGHUP or SIGTERM from the BBS ends the door even in the middle of a
  // long local display; during the exit procedure the flag reads as 0.
  if (dos::PendingTermination()) dos::Halt(1);
  if (g_local_record) g_local_record->push_back(static_cast<char>(c));
  pc::ConsoleWrite(c);
}

std::string ColorSequence(uint8_t background, uint8_t foreground, uint8_t blink) {
  char bold = '0';
  if (foreground > 7) {
    foreground = static_cast<uint8_t>(foreground - 8);
    bold = '1';
  }
  std::string seq = "\x1B[";
  if (blink == 1) {
    seq += bold;
    seq += ";5";
  } else {
    seq += "0;";
    seq += bold;
  }
  // Colours out of range keep to the eight the map knows.
  seq += ";3";
  seq += static_cast<char>('0' + AnsiColorMap[foreground & 7]);
  seq += ";4";
  seq += static_cast<char>('0' + AnsiColorMap[background & 7]);
  seq += 'm';
  return seq;
}

void SetColor(uint8_t background, uint8_t foreground, uint8_t blink) {
  if (!Door.AnsiGraphics) return;
  for (char ch : ColorSequence(background, foreground, blink)) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (!Door.LocalMode) SendChar(c);
    LocalChannelWrite(c);
  }
}

void WriteText(const std::string& text, const std::string& mode, uint8_t background,
               uint8_t foreground, uint8_t blink) {
  const bool add_line_end = mode.compare(0, 5, "CrLf") == 0;
  CheckTime();
  Color wanted;
  wanted.background = background;
  wanted.foreground = foreground;
  wanted.blink = blink;
  if (wanted != Door.CurrentColor) {
    Door.CurrentColor = wanted;
    CheckTime();
    SetColor(background, foreground, blink);
  }
  ForEachWorkingChar(text, add_line_end, [](uint8_t c) {
    EmitCallerChar(c);
    return !(Door.StopKeysOn && PollStopKey());
  });
  CheckTime();
}

void Print(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text) {
  if (Door.StopKeysOn && Door.OutputStopped) return;
  WriteText(text, "NoCrLf", background, foreground, blink);
}

void PrintLn(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text) {
  if (Door.StopKeysOn && Door.OutputStopped) return;
  WriteText(text, "CrLf", background, foreground, blink);
  if (Door.StatusLineOn) LocalScrollCheck();
}

void LocalWrite(const std::string& text, bool add_line_end, uint8_t background,
                uint8_t foreground, uint8_t blink) {
  const Color saved = Door.CurrentColor;
  SetColor(background, foreground, blink);
  ForEachWorkingChar(text, add_line_end, [](uint8_t c) {
    LocalChannelWrite(c);
    return true;
  });
  // Back to the colour the caller's text is in.
  SetColor(saved.background, saved.foreground, saved.blink);
}

void LocalPrint(uint8_t background, uint8_t foreground, uint8_t blink, const std::string& text) {
  SetColor(background, foreground, blink);
  LocalWrite(text, false, background, foreground, blink);
}

void LocalPrintLn(uint8_t background, uint8_t foreground, uint8_t blink,
                  const std::string& text) {
  SetColor(background, foreground, blink);
  LocalWrite(text, true, background, foreground, blink);
  if (Door.StatusLineOn) LocalScrollCheck();
}

void CopyToStandardErrorWhereUnseen(const std::string& text) {
  pc::WriteUnseenNote(text);
}

void SysopNotice(const std::string& text) {
  LocalPrintLn(0, 15, 0, text);
  CopyToStandardErrorWhereUnseen(text);
}

void NewLine() {
  if (!Door.LocalMode) {
    SendChar('\r');
    SendChar('\n');
  }
  if (Door.SnoopOn || Door.LocalMode) {
    LocalChannelWrite('\r');
    LocalChannelWrite('\n');
  }
  if (Door.StatusLineOn) LocalScrollCheck();
}

namespace {

// Clears the caller's screen in black (black background, `foreground`) and
// homes the cursor. The colour goes whatever the cache says: a display file
// may have left the caller's terminal in colours the cache never saw, and a
// terminal that erases in the current background would clear in them.
void SendCallerClear(uint8_t foreground) {
  if (Door.LocalMode) return;
  for (char ch : ColorSequence(0, foreground, 0) + "\x1B[2J\x1B[H") {
    SendChar(static_cast<uint8_t>(ch));
  }
}

// The caller's clear in black with the colour cache kept true on both
// screens: the local channel gets the colour when the cache differs (as
// SetColor gives it, snooping or not), and ESC [2J when `clear_local`.
void ClearInBlack(uint8_t foreground, bool clear_local) {
  const Color black{0, foreground, 0};
  if (black != Door.CurrentColor) {
    for (char ch : ColorSequence(0, foreground, 0)) LocalChannelWrite(static_cast<uint8_t>(ch));
  }
  if (clear_local) {
    for (char ch : std::string("\x1B[2J")) LocalChannelWrite(static_cast<uint8_t>(ch));
  }
  SendCallerClear(foreground);
  Door.CurrentColor = black;
}

}  // namespace

void AnsiClearScreen(uint8_t foreground) {
  CheckTime();
  // The local channel gets what it always got: ESC [2J as caller text is
  // echoed.
  ClearInBlack(foreground, Door.SnoopOn || Door.LocalMode);
}

void ClearScreen() {
  pc::TextColor(7);
  pc::TextBackground(0);
  if (!Door.StatusLineOn) {
    if (Door.AnsiGraphics) {
      if (Door.StopKeysOn && Door.OutputStopped) return;
      AnsiClearScreen(15);
    } else {
      pc::ClrScr();
      SendChar(kFormFeed);
    }
    return;
  }
  // The status lines stay: only the local text area, lines 1-23, is cleared.
  // The caller's whole screen is cleared: with a form feed when it has no
  // ANSI, otherwise in black. The cache then holds the clear's colour, and
  // the local channel is given that colour too (a colour, no clear), so text
  // that follows in it looks the same on both screens.
  if (!Door.LocalMode) {
    if (Door.AnsiGraphics) {
      ClearInBlack(7, false);
    } else {
      SendChar(kFormFeed);
    }
  }
  if (Door.SnoopOn) {
    for (int line = 1; line <= 23; ++line) {
      pc::GotoXY(1, line);
      pc::ClrEol();
    }
  }
  pc::GotoXY(1, 1);
}

void BackErase(uint8_t c) {
  if (!Door.LocalMode) {
    CheckTime();
    SendChar(kBackspace);
    SendChar(c);
    SendChar(kBackspace);
  }
  LocalChannelWrite(kBackspace);
  LocalChannelWrite(c);
  LocalChannelWrite(kBackspace);
}

void LocalScrollCheck() {
  if (pc::WhereY() < 24) return;
  const int column = pc::WhereX();
  ScrollBlock(1, 1, 80, 23);
  pc::GotoXY(column, 23);
}
