// The host-terminal renderer: a pure function from the last frame shown and
// the new frame to the bytes that turn one into the other. Only changed cells
// are sent; CP437 glyphs become UTF-8 and PC attributes the 16 ANSI colours.
// No byte of a cell's content ever reaches the terminal as a control.
#pragma once

#include <array>
#include <string>

#include "platform/pc/video.h"

namespace pc {

struct Frame {
  std::array<Cell, kColumns * kLines> cells;
  int cursor_column = 1;  // 1-80
  int cursor_line = 1;    // 1-25
  const Cell& At(int column, int line) const { return cells[(line - 1) * kColumns + (column - 1)]; }
  static Frame FromVideo(const VideoBuffer& video, int cursor_column, int cursor_line);
};

// The host terminal's size: cells beyond it are not drawn.
struct HostSize {
  int columns = kColumns;
  int lines = kLines;
};

// The bytes that change the terminal from `last` to `next`; with no last
// frame (nullptr) every visible cell is drawn. Empty when nothing changed.
std::string RenderFrame(const Frame* last, const Frame& next, HostSize size = HostSize());

// The SGR sequence that selects a PC attribute: bright foregrounds as 90-97,
// the blink bit as 5.
std::string AttrSequence(uint8_t attr);

}  // namespace pc
