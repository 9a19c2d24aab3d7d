// Line input and prompts: InputLine (an edited line with a length limit,
// echoed or masked on both screens), PromptKey (a prompt wiped after any key)
// and AnsiGotoXY (the caller's cursor by ANSI sequence). All echo goes out in
// CurrentColor, so none of these changes the colour.
#include "kit/terminal/line_input.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/text.h"
#include "kit/console/status_line.h"
#include "kit/terminal/escape_keys.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/output.h"

namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
// The line buffer holds 255 characters including the CR that Enter adds.
constexpr int16_t kLongestLine = 254;

enum class KeyClass { kIgnored, kControl, kErase, kEnter, kTyped };

// What a key does in the line editor.
KeyClass Classify(uint8_t key) {
  if (key == 0) return KeyClass::kIgnored;
  if (key == kEnter) return KeyClass::kEnter;
  if (key == 8 || key == 16 || key == 127) return KeyClass::kErase;
  if ((key >= 1 && key <= 6) || key == 9 || key == 14 || key == 15 || (key >= 17 && key <= 28) ||
      key >= 128) {
    return KeyClass::kControl;
  }
  return KeyClass::kTyped;  // 7, 10, 11, 12, 29-126
}

void PrintInCurrentColor(const std::string& text) {
  const Color c = Door.CurrentColor;
  Print(c.background, c.foreground, c.blink, text);
}

}  // namespace

std::string InputLine(const std::string& mask, int16_t case_mode, int16_t maximum) {
  return InputLine(mask, case_mode, maximum, false);
}

std::string InputLine(const std::string& mask, int16_t case_mode, int16_t maximum,
                      bool take_high_chars) {
  // A maximum the buffer cannot hold would echo characters that are never
  // stored; keep it within the buffer.
  if (maximum < 0 || maximum > kLongestLine) maximum = kLongestLine;
  std::string line;
  for (;;) {
    uint8_t key = GetKey();
    while (Door.ExtendedKey) key = GetKey();
    // A cursor key (or any escape sequence) is dropped whole, so none of
    // its bytes is typed; the key after a lone ESC is a key of its own.
    if (key == kEsc && !Door.ControlCharsOn) {
      ReadEscapeSequence();
      continue;
    }

    KeyClass kind = Classify(key);
    if (kind == KeyClass::kControl) {
      const bool typed = Door.ControlCharsOn || (take_high_chars && key >= 128);
      kind = typed ? KeyClass::kTyped : KeyClass::kIgnored;
    }
    if (kind == KeyClass::kIgnored) continue;
    if (kind == KeyClass::kEnter) break;
    if (kind == KeyClass::kErase) {
      if (!line.empty()) {
        line.pop_back();
        BackErase(' ');
      }
      continue;
    }

    if (case_mode == 1 && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    if (static_cast<int16_t>(line.size()) == maximum) {
      PrintInCurrentColor(std::string(1, static_cast<char>(kBel)));
      continue;
    }
    line += static_cast<char>(key);
    PrintInCurrentColor(mask.empty() ? std::string(1, static_cast<char>(key)) : mask.substr(0, 1));
  }
  NewLine();
  if (Door.StatusLineOn) UpdateStatusLine();
  return line;
}

void PromptKey(const std::string& prompt, uint8_t foreground) {
  const std::string shown = Cut255(prompt);
  Print(0, foreground, 0, shown);
  // A cursor key ends the prompt on its ESC; the rest of it is dropped by
  // the next key read instead of turning into keys.
  if (GetKey() == kEsc) TakeEscapeAlone();
  for (size_t i = 0; i < shown.size(); ++i) BackErase(' ');
}

void AnsiGotoXY(int row, int column) {
  if (row > 25 || column > 80 || !Door.AnsiGraphics) return;
  // Negative positions name no place on the screen and are not sent.
  if (row < 0 || column < 0) return;
  PrintInCurrentColor("\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}
