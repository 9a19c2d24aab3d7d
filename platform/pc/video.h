// The 80x25 text screen of character/attribute cells: the video memory the
// window layer writes directly and the console driver writes through.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

constexpr int kColumns = 80;
constexpr int kLines = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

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
  void Touch() { ++generation_; }

 private:
  Cell cells_[kLines * kColumns];
  uint64_t generation_ = 0;
};

// The one screen of the local console.
VideoBuffer& Video();

}  // namespace pc
