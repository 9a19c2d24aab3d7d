// The 80x25 text screen of character/attribute cells: the video memory the
// window layer writes directly and the console driver writes through.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace pc {

constexpr int kColumns = 80;
constexpr int kLines = 25;
constexpr int kCells = kColumns * kLines;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};
// Cells are laid out as in video memory (character byte, then attribute), so
// runs of cells and byte buffers of the window layer copy as plain memory.
static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable<Cell>::value, "cell is two bytes");

class VideoBuffer {
 public:
  VideoBuffer();
  // Column and line from 1. Out-of-screen cells read as blank and ignore writes.
  Cell& At(int column, int line);
  const Cell& At(int column, int line) const;
  // Linear cell index 0..1999 (line-1)*80 + (column-1), as video offsets / 2.
  Cell& AtIndex(int index);
  void Clear(uint8_t attr = 0x07);
  // Text of one line (80 characters, CP437 bytes) and its attributes.
  std::string LineText(int line) const;
  std::string LineAttrs(int line) const;
  // Incremented on every change; the renderer uses it to skip idle frames.
  uint64_t generation() const { return generation_; }

  // Runs of cells by linear index, clipped to the screen: cells before 0 or
  // from kCells on read as blank (a default Cell) and swallow writes.
  void ReadCells(int64_t index, Cell* out, int64_t count) const;
  void WriteCells(int64_t index, const Cell* in, int64_t count);
  // Sets the characters of a run, keeping the attributes.
  void WriteChars(int64_t index, const uint8_t* chars, int64_t count);
  void FillCells(int64_t index, int64_t count, Cell value);
  // Moves lines top+1..bottom of columns left..right up by one line and
  // leaves line `bottom` as it was; the rectangle must lie on the screen.
  void MoveLinesUp(int left, int top, int right, int bottom);

  // The cells in linear order for hot loops: the caller keeps its indexes
  // inside 0..kCells-1. The mutable form counts as a change.
  const Cell* Cells() const { return cells_; }
  Cell* MutableCells() {
    ++generation_;
    return cells_;
  }

 private:
  Cell cells_[kCells];
  uint64_t generation_ = 0;
};

// The one screen of the local console.
VideoBuffer& Video();

}  // namespace pc
