// The local console driver: the bytes of the local channel go through the
// ANSI parser into the video buffer at the console's cursor, as the DOS
// console driver showed them, and the CRT-style console operations act on
// the same cursor and cells. As on the PC there are two colours: the one the
// channel's ANSI sequences set (the DOS console driver's, used by the text
// and the erases written to the channel) and the console's own text colour
// (the CRT unit's, set by TextColor/TextBackground and used by ClrEol and
// ClrScr); neither changes the other. Each byte is also handed to the local
// display, which shows it on the target the sysop chose.
#include "platform/pc/console.h"

#include <algorithm>

#include "platform/pc/ansi_parser.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"

namespace pc {
namespace {

// PC colour of each ANSI colour digit (the inverse of black, red, green,
// yellow, blue, magenta, cyan, white in PC order).
constexpr uint8_t kPcColorOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class Console : public AnsiListener {
 public:
  Console() : video_(Video()), parser_(this) {}

  void Reset() {
    parser_.Reset();
    column_ = line_ = 1;
    saved_column_ = saved_line_ = 1;
    SetAttr(0x07);
    text_attr_ = 0x07;
    wrap_ = true;
  }

  void Write(uint8_t byte) {
    // A glyph outside a sequence needs no trip through the parser's table:
    // every byte from the space up shows as itself in the ground state.
    if (byte >= 0x20 && !parser_.InSequence()) {
      Print(byte);
    } else {
      parser_.Feed(byte);
    }
  }

  // --- the parser's pieces ---
  void Print(uint8_t byte) override {
    // The cursor is always on the screen (every move clamps or refuses), so
    // the cell is written without a bounds check.
    video_.MutableCells()[(line_ - 1) * kColumns + (column_ - 1)] = Cell{byte, AnsiAttr()};
    if (column_ < kColumns) {
      ++column_;
    } else if (wrap_) {
      column_ = 1;
      LineFeed();
    }
  }

  void Execute(uint8_t control) override {
    switch (control) {
      case 7:
        RingLocalBell();
        break;
      case 8:  // backspace moves left, erasing nothing, and stops at column 1
        if (column_ > 1) --column_;
        break;
      case 9: {  // blanks up to the next tab stop (columns 9, 17, ... 73, then the next line)
        int blanks = 8 - (column_ - 1) % 8;
        for (int i = 0; i < blanks; ++i) Print(' ');
        break;
      }
      case 10:
        LineFeed();
        break;
      case 13:
        column_ = 1;
        break;
    }
  }

  void Csi(const CsiCommand& c) override {
    if (c.private_marker != 0) {
      // ESC[?7h / ESC[=7h and their l forms switch line wrap; other modes
      // (video modes, cursor keys) mean nothing here.
      if ((c.final_byte == 'h' || c.final_byte == 'l') && c.Param(0, 0) == 7 && c.intermediate == 0) {
        wrap_ = c.final_byte == 'h';
      }
      return;
    }
    if (c.intermediate != 0) return;
    const int n = std::max(1, c.Param(0, 1));
    switch (c.final_byte) {
      case 'H':
      case 'f':
        line_ = Clamp(c.Param(0, 1), kLines);
        column_ = Clamp(c.Param(1, 1), kColumns);
        break;
      case 'A':
        line_ = std::max(1, line_ - n);
        break;
      case 'B':
        line_ = std::min(kLines, line_ + n);
        break;
      case 'C':
        column_ = std::min(kColumns, column_ + n);
        break;
      case 'D':
        column_ = std::max(1, column_ - n);
        break;
      case 'J':
        EraseDisplay(c.Param(0, 0));
        break;
      case 'K':
        EraseLine(c.Param(0, 0));
        break;
      case 'm':
        SelectGraphicRendition(c);
        break;
      case 's':
        saved_column_ = column_;
        saved_line_ = line_;
        break;
      case 'u':
        column_ = saved_column_;
        line_ = saved_line_;
        break;
      default:
        // Everything else is ignored, the device status report (ESC[6n)
        // among them: the console never answers a display file with keys.
        break;
    }
  }

  // --- the console operations, in the console's own text colour ---
  void GotoXY(int column, int line) {
    if (column < 1 || column > kColumns || line < 1 || line > kLines) return;
    column_ = column;
    line_ = line;
  }
  int WhereX() const { return column_; }
  int WhereY() const { return line_; }
  void ClrEol() { Blank(line_, column_, kColumns, text_attr_); }
  void ClrScr() { ClearScreen(text_attr_); }
  void TextColor(int color) {
    // The CRT unit took 16 and up (Blink = 128 added) as blinking.
    text_attr_ =
        static_cast<uint8_t>((text_attr_ & 0x70) | (color & 0x0F) | (color > 15 ? 0x80 : 0));
  }
  void TextBackground(int color) {
    text_attr_ = static_cast<uint8_t>((text_attr_ & 0x8F) | ((color & 0x07) << 4));
  }
  uint8_t TextAttr() const { return text_attr_; }

 private:
  // The colour the channel's ANSI sequences set.
  uint8_t AnsiAttr() const {
    uint8_t fg = foreground_, bg = background_;
    if (reverse_) std::swap(fg, bg);
    if (conceal_) fg = bg;
    return static_cast<uint8_t>((blink_ ? 0x80 : 0) | (bg << 4) | (bold_ ? 0x08 : 0) | fg);
  }

  void ClearScreen(uint8_t attr) {
    video_.Clear(attr);
    column_ = line_ = 1;
  }

  static int Clamp(int v, int top) { return std::min(top, std::max(1, v)); }

  void SetAttr(uint8_t attr) {
    foreground_ = attr & 0x07;
    bold_ = (attr & 0x08) != 0;
    background_ = (attr >> 4) & 0x07;
    blink_ = (attr & 0x80) != 0;
    reverse_ = conceal_ = false;
  }

  void LineFeed() {
    if (line_ < kLines) {
      ++line_;
      return;
    }
    video_.MoveLinesUp(1, 1, kColumns, kLines);
    Blank(kLines, 1, kColumns, AnsiAttr());
  }

  void Blank(int line, int from, int to, uint8_t attr) {
    if (line < 1 || line > kLines) return;
    from = std::max(from, 1);
    to = std::min(to, kColumns);
    if (from > to) return;
    video_.FillCells((line - 1) * kColumns + (from - 1), to - from + 1, Cell{' ', attr});
  }

  void EraseDisplay(int mode) {
    const uint8_t attr = AnsiAttr();
    switch (mode) {
      case 0:
        Blank(line_, column_, kColumns, attr);
        for (int l = line_ + 1; l <= kLines; ++l) Blank(l, 1, kColumns, attr);
        break;
      case 1:
        for (int l = 1; l < line_; ++l) Blank(l, 1, kColumns, attr);
        Blank(line_, 1, column_, attr);
        break;
      case 2:
        ClearScreen(attr);  // the DOS console homes the cursor after clearing
        break;
    }
  }

  void EraseLine(int mode) {
    const uint8_t attr = AnsiAttr();
    switch (mode) {
      case 0:
        Blank(line_, column_, kColumns, attr);
        break;
      case 1:
        Blank(line_, 1, column_, attr);
        break;
      case 2:
        Blank(line_, 1, kColumns, attr);
        break;
    }
  }

  void SelectGraphicRendition(const CsiCommand& c) {
    const int count = std::max(1, c.count);
    for (int i = 0; i < count; ++i) {
      const int p = c.Param(i, 0);
      if (p == 0) {
        SetAttr(0x07);
      } else if (p == 1) {
        bold_ = true;
      } else if (p == 5 || p == 6) {
        blink_ = true;
      } else if (p == 7) {
        reverse_ = true;
      } else if (p == 8) {
        conceal_ = true;
      } else if (p == 22) {
        bold_ = false;
      } else if (p == 25) {
        blink_ = false;
      } else if (p == 27) {
        reverse_ = false;
      } else if (p == 28) {
        conceal_ = false;
      } else if (p >= 30 && p <= 37) {
        foreground_ = kPcColorOfAnsi[p - 30];
      } else if (p == 39) {
        foreground_ = 7;
      } else if (p >= 40 && p <= 47) {
        background_ = kPcColorOfAnsi[p - 40];
      } else if (p == 49) {
        background_ = 0;
      }
      // Underline (4) shows only on a monochrome adapter; others are unknown.
    }
  }

  VideoBuffer& video_;
  AnsiParser parser_;
  int column_ = 1, line_ = 1;
  int saved_column_ = 1, saved_line_ = 1;
  // The channel's colour, as its ANSI sequences set it.
  uint8_t foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false, conceal_ = false;
  // The console's own text colour (PC attribute byte).
  uint8_t text_attr_ = 0x07;
  bool wrap_ = true;
};

Console& TheConsole() {
  static Console console;
  return console;
}

}  // namespace

void ConsoleWrite(uint8_t byte) {
  TheConsole().Write(byte);
  OnLocalChannelByte(byte);
}

void ConsoleWrite(const std::string& bytes) {
  for (char c : bytes) ConsoleWrite(static_cast<uint8_t>(c));
}

void ConsoleFlush() { PresentLocal(); }

void GotoXY(int column, int line) { TheConsole().GotoXY(column, line); }
int WhereX() { return TheConsole().WhereX(); }
int WhereY() { return TheConsole().WhereY(); }
void ClrEol() { TheConsole().ClrEol(); }
void ClrScr() { TheConsole().ClrScr(); }
void TextColor(int color) { TheConsole().TextColor(color); }
void TextBackground(int color) { TheConsole().TextBackground(color); }
uint8_t TextAttr() {
  return TheConsole().TextAttr();
}
void ResetConsoleForTests() { TheConsole().Reset(); }

}  // namespace pc
