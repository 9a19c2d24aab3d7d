// The 80x25 cell buffer of the local screen: every cell starts as a blank in
// light grey on black. Cells outside the screen read as blank and swallow
// writes, so a stray coordinate never touches memory outside the buffer.
#include "platform/pc/video.h"

namespace pc {
namespace {

constexpr int kCells = kColumns * kLines;

// What an out-of-screen access gets: reset before every use so a write
// through it never shows up in a later read.
Cell& Scratch() {
  static Cell scratch;
  scratch = Cell();
  return scratch;
}

bool OnScreen(int column, int line) {
  return column >= 1 && column <= kColumns && line >= 1 && line <= kLines;
}

}  // namespace

VideoBuffer::VideoBuffer() { Clear(); }

Cell& VideoBuffer::At(int column, int line) {
  if (!OnScreen(column, line)) return Scratch();
  ++generation_;
  return cells_[(line - 1) * kColumns + (column - 1)];
}

const Cell& VideoBuffer::At(int column, int line) const {
  if (!OnScreen(column, line)) return Scratch();
  return cells_[(line - 1) * kColumns + (column - 1)];
}

Cell& VideoBuffer::AtIndex(int index) {
  if (index < 0 || index >= kCells) return Scratch();
  ++generation_;
  return cells_[index];
}

void VideoBuffer::Clear(uint8_t attr) {
  for (Cell& cell : cells_) cell = Cell{' ', attr};
  ++generation_;
}

std::string VideoBuffer::LineText(int line) const {
  std::string text;
  text.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(At(column, line).ch);
  return text;
}

std::string VideoBuffer::LineAttrs(int line) const {
  std::string attrs;
  attrs.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    attrs += static_cast<char>(At(column, line).attr);
  }
  return attrs;
}

VideoBuffer& Video() {
  static VideoBuffer video;
  return video;
}

}  // namespace pc
