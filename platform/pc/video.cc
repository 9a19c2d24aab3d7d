// The 80x25 cell buffer of the local screen: every cell starts as a blank in
// light grey on black. Cells outside the screen read as blank and swallow
// writes, so a stray coordinate never touches memory outside the buffer.
// Runs of cells are clipped once and copied as memory, so scrolling and
// rectangle copies cost a few block moves rather than a check per cell.
#include "platform/pc/video.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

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

// The part of the run [index, index+count) that lies on the screen, as
// [*lo, *hi); empty when *lo >= *hi.
void Clip(int64_t index, int64_t count, int64_t* lo, int64_t* hi) {
  *lo = std::max<int64_t>(index, 0);
  *hi = count > 0 ? std::min<int64_t>(index + count, kCells) : *lo;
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
  std::fill(cells_, cells_ + kCells, Cell{' ', attr});
  ++generation_;
}

std::string VideoBuffer::LineText(int line) const {
  std::string text(kColumns, ' ');
  if (line < 1 || line > kLines) return text;
  const Cell* row = cells_ + (line - 1) * kColumns;
  for (int c = 0; c < kColumns; ++c) text[c] = static_cast<char>(row[c].ch);
  return text;
}

std::string VideoBuffer::LineAttrs(int line) const {
  std::string attrs(kColumns, static_cast<char>(Cell().attr));
  if (line < 1 || line > kLines) return attrs;
  const Cell* row = cells_ + (line - 1) * kColumns;
  for (int c = 0; c < kColumns; ++c) attrs[c] = static_cast<char>(row[c].attr);
  return attrs;
}

void VideoBuffer::ReadCells(int64_t index, Cell* out, int64_t count) const {
  if (count <= 0) return;
  int64_t lo, hi;
  Clip(index, count, &lo, &hi);
  if (lo >= hi) lo = hi = index + count;
  // Cells off the screen read as blank; byte by byte, since `out` may be a
  // byte buffer of the window layer.
  const Cell blank;
  for (int64_t i = 0; i < lo - index; ++i) out[i].ch = blank.ch, out[i].attr = blank.attr;
  if (hi > lo) std::memcpy(out + (lo - index), cells_ + lo, static_cast<size_t>(hi - lo) * sizeof(Cell));
  for (int64_t i = hi - index; i < count; ++i) out[i].ch = blank.ch, out[i].attr = blank.attr;
}

void VideoBuffer::WriteCells(int64_t index, const Cell* in, int64_t count) {
  int64_t lo, hi;
  Clip(index, count, &lo, &hi);
  if (lo >= hi) return;
  std::memmove(cells_ + lo, in + (lo - index), static_cast<size_t>(hi - lo) * sizeof(Cell));
  ++generation_;
}

void VideoBuffer::WriteChars(int64_t index, const uint8_t* chars, int64_t count) {
  int64_t lo, hi;
  Clip(index, count, &lo, &hi);
  if (lo >= hi) return;
  for (int64_t i = lo; i < hi; ++i) cells_[i].ch = chars[i - index];
  ++generation_;
}

void VideoBuffer::FillCells(int64_t index, int64_t count, Cell value) {
  int64_t lo, hi;
  Clip(index, count, &lo, &hi);
  if (lo >= hi) return;
  std::fill(cells_ + lo, cells_ + hi, value);
  ++generation_;
}

void VideoBuffer::MoveLinesUp(int left, int top, int right, int bottom) {
  left = std::max(left, 1);
  right = std::min(right, kColumns);
  top = std::max(top, 1);
  bottom = std::min(bottom, kLines);
  if (left > right || top >= bottom) return;
  const int width = right - left + 1;
  Cell* first = cells_ + (top - 1) * kColumns + (left - 1);
  if (width == kColumns) {
    // Whole lines are contiguous: one move.
    std::memmove(first, first + kColumns, static_cast<size_t>(bottom - top) * kColumns * sizeof(Cell));
  } else {
    for (Cell* row = first; row < first + (bottom - top) * kColumns; row += kColumns) {
      std::memcpy(row, row + kColumns, static_cast<size_t>(width) * sizeof(Cell));
    }
  }
  ++generation_;
}

VideoBuffer& Video() {
  static VideoBuffer video;
  return video;
}

}  // namespace pc
