// Frame-to-frame rendering for the host terminal. The terminal is driven with
// absolute cursor moves only (it runs with line wrap off), so its state after
// a frame is known: the cursor at the console's cursor, the colours unknown.
// Every frame therefore starts its colours afresh with a full SGR.
#include "platform/pc/renderer.h"

#include <algorithm>
#include <cstdio>

#include "platform/pc/cp437.h"

namespace pc {
namespace {

// ANSI colour digit of each PC colour number.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// A run of unchanged cells shorter than this is redrawn instead of skipped
// with a cursor move, which would cost more bytes.
constexpr int kMaxRedrawGap = 4;

void AppendCursorMove(std::string& out, int column, int line) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1B[%d;%dH", line, column);
  out += buf;
}

bool Same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

}  // namespace

Frame Frame::FromVideo(const VideoBuffer& video, int cursor_column, int cursor_line) {
  Frame f;
  video.ReadCells(0, f.cells.data(), kCells);
  f.cursor_column = std::min(kColumns, std::max(1, cursor_column));
  f.cursor_line = std::min(kLines, std::max(1, cursor_line));
  return f;
}

std::string AttrSequence(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  std::string seq = "\x1B[0;";
  seq += fg >= 8 ? '9' : '3';
  seq += kAnsiDigit[fg & 7];
  seq += ";4";
  seq += kAnsiDigit[bg];
  if (attr & 0x80) seq += ";5";
  seq += 'm';
  return seq;
}

std::string RenderFrame(const Frame* last, const Frame& next, HostSize size) {
  const int lines = std::min(kLines, std::max(0, size.lines));
  const int columns = std::min(kColumns, std::max(0, size.columns));
  std::string out;
  int attr = -1;  // colours of the terminal unknown at the start of a frame
  bool drew = false;
  for (int line = 1; line <= lines; ++line) {
    int at = 0;  // the terminal's cursor column on this line when known, else 0
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = next.At(column, line);
      if (last && Same(last->At(column, line), cell)) continue;
      if (!drew) {
        out += "\x1B[?25l";  // no cursor flicker while cells are drawn
        drew = true;
      }
      if (at > 0 && column > at && column - at <= kMaxRedrawGap) {
        // Redraw the short unchanged gap rather than move over it.
        for (int c = at; c < column; ++c) {
          const Cell& gap = next.At(c, line);
          if (gap.attr != attr) {
            attr = gap.attr;
            out += AttrSequence(gap.attr);
          }
          out += Cp437ToUtf8(gap.ch);
        }
      } else if (at != column) {
        AppendCursorMove(out, column, line);
      }
      if (cell.attr != attr) {
        attr = cell.attr;
        out += AttrSequence(cell.attr);
      }
      out += Cp437ToUtf8(cell.ch);
      // After the last column the cursor stays put (wrap is off): unknown.
      at = column < columns ? column + 1 : 0;
    }
  }
  const bool cursor_moved =
      !last || last->cursor_column != next.cursor_column || last->cursor_line != next.cursor_line;
  if (drew || cursor_moved) {
    AppendCursorMove(out, std::min(next.cursor_column, std::max(1, columns)),
                     std::min(next.cursor_line, std::max(1, lines)));
  }
  if (drew) out += "\x1B[?25h";
  return out;
}

}  // namespace pc
