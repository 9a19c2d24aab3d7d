// The window layer over the local screen's video buffer: cells addressed as
// video memory (two bytes a cell, 160 a line, running on from line to line),
// rectangles copied through one buffer sized to them, frames, boxes, the
// exploding box, and the window-error code with its messages.
//
// There is no display retrace to wait for: the buffer is ordinary memory,
// so RetraceWait changes nothing here and cells are written at once.
#include "kit/console/window.h"

#include <algorithm>
#include <new>

#include "kit/bbs/door_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/exit.h"
#include "platform/dos/wait.h"
#include "platform/pc/video.h"

uint16_t LastWinError = 0;
bool WinErrorReport = false;

namespace {

// A rectangle buffer larger than this is "insufficient memory": the screen
// holds 4000 bytes, so only nonsense coordinates ask for more.
constexpr int64_t kMaxBlockBytes = int64_t{1} << 24;

// The linear cell index of a video-memory byte offset (offsets the layer
// makes are even; an odd one addresses the cell its byte lies in).
int64_t CellIndex(int64_t offset) { return offset >= 0 ? offset / 2 : -((1 - offset) / 2); }

pc::Cell* AsCells(uint8_t* bytes) { return reinterpret_cast<pc::Cell*>(bytes); }
const pc::Cell* AsCells(const uint8_t* bytes) { return reinterpret_cast<const pc::Cell*>(bytes); }

int64_t LinearOffset(int column, int line) {
  return (static_cast<int64_t>(line) - 1) * 160 + (static_cast<int64_t>(column) - 1) * 2;
}

// Frame characters by style: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
struct FrameChars {
  char tl, tr, bl, br, h, v;
};

FrameChars FrameFor(int style) {
  switch (style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
    case 2:
      return {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
    case 3:
      return {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'};
    case 4:
      return {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'};
    default: {
      const char c = static_cast<char>(style & 0xFF);
      return {c, c, c, c, c, c};
    }
  }
}

}  // namespace

uint16_t CellAddress(int column, int line) { return static_cast<uint16_t>(LinearOffset(column, line)); }

// Cell and byte buffers share one layout (character, attribute), so the
// copies below are block moves of the part that lies on the screen.
void VideoToMemory(uint16_t source, uint8_t* destination, int count) {
  pc::Video().ReadCells(source / 2, AsCells(destination), count);
}

void MemoryToVideo(const uint8_t* source, uint16_t destination, int count) {
  pc::Video().WriteCells(destination / 2, AsCells(source), count);
}

void VideoWrite(int column, int line, uint8_t attr, const std::string& text) {
  pc::Video().FillCells(CellIndex(LinearOffset(column, line)), static_cast<int64_t>(text.size()),
                        pc::Cell{' ', attr});
  VideoWriteChars(column, line, text);
}

void VideoWriteChars(int column, int line, const std::string& text) {
  pc::Video().WriteChars(CellIndex(LinearOffset(column, line)),
                         reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int64_t>(text.size()));
}

std::string RepeatChar(int count, char c) {
  if (count <= 0) return std::string();
  if (count > 80) return std::string(1, c);
  return std::string(static_cast<size_t>(count), c);
}

uint8_t MakeAttr(int foreground, int background) {
  return static_cast<uint8_t>(background * 16 + foreground);
}

void GetBlock(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer) {
  const int w = x2 - x1 + 1;
  if (y1 > y2 || w <= 0) return;
  const size_t need = static_cast<size_t>(w) * static_cast<size_t>(y2 - y1 + 1) * 2;
  if (buffer.size() < need) buffer.resize(need);
  for (int l = y1; l <= y2; ++l) {
    uint8_t* row = buffer.data() + static_cast<size_t>(l - y1) * static_cast<size_t>(w) * 2;
    pc::Video().ReadCells(CellIndex(LinearOffset(x1, l)), AsCells(row), w);
  }
}

void PutBlock(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& buffer) {
  const int w = x2 - x1 + 1;
  if (y1 > y2 || w <= 0) return;
  for (int l = y1; l <= y2; ++l) {
    const size_t at = static_cast<size_t>(l - y1) * static_cast<size_t>(w) * 2;
    if (at + static_cast<size_t>(w) * 2 > buffer.size()) return;  // a short buffer puts what it has
    pc::Video().WriteCells(CellIndex(LinearOffset(x1, l)), AsCells(buffer.data() + at), w);
  }
}

void MoveBlock(int x1, int y1, int x2, int y2, int new_x, int new_y) {
  LastWinError = 0;
  const int64_t w = static_cast<int64_t>(x2) - x1 + 1;
  const int64_t h = static_cast<int64_t>(y2) - y1 + 1;
  if (w <= 0 || h <= 0) return;  // an empty rectangle moves nothing
  const int64_t size = w * h * 2;
  std::vector<uint8_t> buffer;
  try {
    if (size > kMaxBlockBytes) throw std::bad_alloc();
    buffer.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    WinError(9);
    return;
  }
  // The whole rectangle is taken before any of it is put back, so source
  // and destination may overlap.
  GetBlock(x1, y1, x2, y2, buffer);
  PutBlock(new_x, new_y, new_x + x2 - x1, new_y + y2 - y1, buffer);
}

void ScrollBlock(int x1, int y1, int x2, int y2) {
  LastWinError = 0;
  if (x1 >= 1 && x1 <= x2 && x2 <= 80 && y1 >= 1 && y1 < y2 && y2 <= 25) {
    // On the screen, moving each line up over the one above it is the same
    // as taking the whole rectangle first: no buffer needed.
    pc::Video().MoveLinesUp(x1, y1, x2, y2);
    VideoWriteChars(x1, y2, RepeatChar(x2 - x1 + 1, ' '));
    return;
  }
  MoveBlock(x1, y1 + 1, x2, y2, x1, y1);
  VideoWriteChars(x1, y2, RepeatChar(x2 - x1 + 1, ' '));
}

void FillBlock(int x1, int y1, int x2, int y2, int foreground, int background) {
  if (x2 > 80) x2 = 80;
  const uint8_t attr = MakeAttr(foreground, background);
  for (int line = y1; line <= y2; ++line) VideoWrite(x1, line, attr, RepeatChar(x2 - x1 + 1, ' '));
}

void DrawFrame(int x1, int y1, int x2, int y2, int foreground, int background, int style) {
  const FrameChars f = FrameFor(style);
  const uint8_t attr = MakeAttr(foreground, background);
  VideoWrite(x1, y1, attr, std::string(1, f.tl));
  VideoWrite(x1 + 1, y1, attr, RepeatChar(x2 - x1 - 1, f.h));
  VideoWrite(x2, y1, attr, std::string(1, f.tr));
  for (int line = y1 + 1; line <= y2 - 1; ++line) {
    VideoWrite(x1, line, attr, std::string(1, f.v));
    VideoWrite(x2, line, attr, std::string(1, f.v));
  }
  VideoWrite(x1, y2, attr, std::string(1, f.bl));
  VideoWrite(x1 + 1, y2, attr, RepeatChar(x2 - x1 - 1, f.h));
  VideoWrite(x2, y2, attr, std::string(1, f.br));
}

void DrawBox(int x1, int y1, int x2, int y2, int foreground, int background, int style) {
  DrawFrame(x1, y1, x2, y2, foreground, background, style);
  FillBlock(x1 + 1, y1 + 1, x2 - 1, y2 - 1, foreground, background);
}

int ExplodeStepMs(int32_t window_delay) {
  // The setting counted loop passes on a PC of its day; a twentieth of it in
  // milliseconds keeps the default (100) at 5 ms a step: the box visibly
  // grows, with no pause one would notice.
  return window_delay > 0 ? static_cast<int>(std::min<int32_t>(window_delay / 20, 1000)) : 0;
}

void ExplodeBox(int x1, int y1, int x2, int y2, int foreground, int background, int style) {
  const int step = 2 * (y2 - y1 + 1) > (x2 - x1 + 1) ? 2 : 1;
  int right = x1 + (x2 - x1) / 2 + 2;
  int left = right - 3;
  int bottom = y1 + (y2 - y1) / 2 + 2;
  int top = bottom - 3;
  if (x2 - x1 < 3) {
    left = x1;
    right = x2;
  }
  if (y2 - y1 < 3) {
    top = y1;
    bottom = y2;
  }
  const int pause = ExplodeStepMs(Door.WindowDelay);
  do {
    DrawBox(left, top, right, bottom, foreground, background, style);
    left = x1 + step > left ? x1 : left - step;
    if (top > y1) --top;
    right = right + step > x2 ? x2 : right + step;
    if (bottom + 1 <= y2) ++bottom;
    if (pause > 0) dos::Delay(pause);
  } while (!(left == x1 && top == y1 && right == x2 && bottom == y2));
  DrawBox(x1, y1, x2, y2, foreground, background, style);
}

std::string WinErrorMessage(int code) {
  switch (code) {
    case 1:
      return "Max screens exceeded";
    case 2:
      return "Max Windows Exceeded";
    case 3:
      return "Insufficient memory to create screen";
    case 4:
      return "Screen not saved cannot activate.";
    case 5:
      return "Screen has not been created - cannot activate";
    case 6:
      return "Screen has not been created - cannot dispose";
    case 7:
      return "Screen has not been created - cannot restore";
    case 8:
      return "Screen does not exist cannot clear";
    case 9:
      return "Insufficient memory for Screen Copy/Move";
    case 10:
      return "Visible screen must be active for Window operations";
    case 11:
      return "Visible screen must be active for Message operations";
    case 13:
      return "Can only save 25 screen lines - check CONST SavedLines";
    default:
      // Code 12 has no message of its own and reads as any unknown code.
      return "?) -- Utterly confused";
  }
}

void WinError(int code) {
  LastWinError = static_cast<uint16_t>(code);
  if (!WinErrorReport) return;
  const std::string line = "Fatal Error (Win -- " + WinErrorMessage(code) + "\r\n";
  for (char c : line) LocalChannelWrite(static_cast<uint8_t>(c));
  dos::Delay(5000);
  dos::Halt(0);
}
