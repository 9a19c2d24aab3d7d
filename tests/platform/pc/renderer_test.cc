// The host-terminal renderer, checked through a small model terminal that
// accepts only the sequences the renderer may send and fails on any other
// control: a frame and its diffs must rebuild the frame exactly, and no
// content byte may reach the terminal as a control.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/renderer.h"

namespace {

// PC colour number of each ANSI digit.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct ModelTerminal {
  struct Glyph {
    uint32_t cp = ' ';
    int attr = 0x07;
  };
  // A test may lower these to model a smaller terminal. The grid keeps its stride of 80
  // regardless, so a cell is always at (line - 1) * 80 + (col - 1).
  int columns = 80, lines = 25;
  std::vector<Glyph> grid = std::vector<Glyph>(80 * 25);
  int col = 1, line = 1, attr = 0x07;
  std::string error;  // the first thing the renderer must never send

  // Keeps the first failure only, since later ones may just follow from it.
  void Fail(const std::string& what) {
    if (error.empty()) error = what;
  }

  // Applies parameters left to right to a PC attribute: blink in bit 7, background in bits 4 to 6,
  // bright in bit 3, foreground in bits 0 to 2. For 0;97;41 the value goes 0x07, 0x0F, 0x4F.
  void Sgr(const std::vector<int>& params) {
    for (int p : params) {
      if (p == 0) {
        attr = 0x07;
      } else if (p >= 30 && p <= 37) {
        attr = (attr & 0xF0) | kPcOfAnsi[p - 30];
      } else if (p >= 90 && p <= 97) {
        attr = (attr & 0xF0) | 8 | kPcOfAnsi[p - 90];
      } else if (p >= 40 && p <= 47) {
        // The mask 0x8F keeps blink as well as the foreground, so 5 may come before or after the
        // background.
        attr = (attr & 0x8F) | (kPcOfAnsi[p - 40] << 4);
      } else if (p == 5) {
        attr |= 0x80;
      } else {
        Fail("SGR " + std::to_string(p));
      }
    }
  }

  // Parsing starts afresh on each call, so a sequence or glyph split between two calls counts as
  // cut.
  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const uint8_t b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return Fail("ESC not followed by [");
        size_t j = i + 2;
        std::string body;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) body += bytes[j++];
        if (j >= bytes.size()) return Fail("cut sequence");
        const char final_byte = bytes[j];
        i = j + 1;
        const std::string mode = body + final_byte;
        // Matched whole before the number parser, which would reject the '?'. The model tracks
        // neither cursor visibility nor wrap mode.
        if (mode == "?25l" || mode == "?25h" || mode == "?7l" || mode == "?7h") continue;
        std::vector<int> params;
        int v = 0;
        bool any = false;
        for (char c : body) {
          if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            any = true;
          } else if (c == ';') {
            params.push_back(any ? v : 0);
            v = 0;
            any = false;
          } else {
            return Fail("parameter byte " + std::string(1, c));
          }
        }
        // The last parameter has no ';' after it. Pushing it unconditionally also means params is
        // never empty, which the params[0] test for 'J' relies on.
        params.push_back(any ? v : 0);
        if (final_byte == 'H') {
          line = params.size() > 0 && params[0] > 0 ? params[0] : 1;
          col = params.size() > 1 && params[1] > 0 ? params[1] : 1;
          if (line > lines || col > columns) Fail("move outside the terminal");
        } else if (final_byte == 'm') {
          Sgr(params);
        } else if (final_byte == 'J' && params[0] == 2) {
          for (Glyph& g : grid) g = Glyph();
        } else {
          return Fail(std::string("final ") + final_byte);
        }
        continue;
      }
      // A glyph in UTF-8.
      uint32_t cp;
      int len;
      if (b < 0x80) {
        cp = b;
        len = 1;
      } else if ((b & 0xE0) == 0xC0) {
        // The lead byte gives the length. A stray continuation byte or a four-byte lead falls
        // through to the failure below.
        cp = b & 0x1F;
        len = 2;
      } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        len = 3;
      } else {
        return Fail("bad UTF-8");
      }
      if (i + len > bytes.size()) return Fail("cut UTF-8");
      // Each continuation byte adds six bits: E2 96 A0 goes 0x02, 0x96, 0x25A0.
      for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
      i += len;
      // Tested on the decoded value, so a C1 control in two bytes, such as C2 9B, is caught too.
      if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return Fail("control " + std::to_string(cp));
      if (col > columns) return Fail("write past the last column");
      grid[(line - 1) * 80 + (col - 1)] = Glyph{cp, attr};
      // After the last column the cursor rests at columns + 1, a place no frame cursor matches, so
      // the renderer must send a move before it writes again or ends the frame.
      if (col < columns) ++col; else col = columns + 1;  // no wrap: nothing may be written there
    }
  }

  // The model shows the frame (within its size).
  ::testing::AssertionResult Shows(const pc::Frame& f) const {
    if (!error.empty()) return ::testing::AssertionFailure() << "renderer sent: " << error;
    for (int l = 1; l <= lines; ++l) {
      for (int c = 1; c <= columns; ++c) {
        const Glyph& g = grid[(l - 1) * 80 + (c - 1)];
        const pc::Cell& cell = f.At(c, l);
        // The attribute must match even where the glyph is blank, because the background still
        // shows.
        if (g.cp != pc::Cp437ToUnicode(cell.ch) || g.attr != cell.attr) {
          return ::testing::AssertionFailure() << "cell " << c << "," << l;
        }
      }
    }
    if (col != f.cursor_column || line != f.cursor_line) {
      return ::testing::AssertionFailure() << "cursor " << col << "," << line;
    }
    return ::testing::AssertionSuccess();
  }
};

pc::Frame BlankFrame() {
  pc::Frame f;
  for (pc::Cell& c : f.cells) c = pc::Cell();
  return f;
}

TEST(RendererTest, EveryByteShowsAsItsGlyphAndNoneAsAControl) {
  pc::Frame f = BlankFrame();
  // Using i for both fields covers all 256 attributes along with all 256 characters.
  for (int i = 0; i < 256; ++i) f.cells[i] = pc::Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  // A caller's name that would retitle an xterm and ring its bell.
  const std::string hostile = "\x1B]0;owned\x07\x1B[2J\x9B" "31m\x0D\x0A\x08\x7F";
  for (size_t i = 0; i < hostile.size(); ++i) f.cells[400 + i] = pc::Cell{static_cast<uint8_t>(hostile[i]), 0x1F};
  ModelTerminal t;
  t.Feed(pc::RenderFrame(nullptr, f));
  EXPECT_TRUE(t.Shows(f));
}

TEST(RendererTest, AnUnchangedFrameSendsNothing) {
  pc::Frame f = BlankFrame();
  f.cells[5] = pc::Cell{'x', 0x1E};
  EXPECT_EQ(pc::RenderFrame(&f, f), "");
}

TEST(RendererTest, OneChangedCellSendsOnlyThatCell) {
  pc::Frame a = BlankFrame();
  pc::Frame b = a;
  b.At(1, 1);
  b.cells[(12 - 1) * 80 + (40 - 1)] = pc::Cell{'Q', 0x4F};
  EXPECT_EQ(pc::RenderFrame(&a, b), "\x1B[?25l\x1B[12;40H\x1B[0;97;41mQ\x1B[1;1H\x1B[?25h");
}

TEST(RendererTest, CursorMoveAloneSendsOnlyTheMove) {
  pc::Frame a = BlankFrame();
  pc::Frame b = a;
  b.cursor_column = 7;
  b.cursor_line = 3;
  // With no cell to draw, there is no colour sequence and no hiding of the cursor.
  EXPECT_EQ(pc::RenderFrame(&a, b), "\x1B[3;7H");
}

TEST(RendererTest, AttributeSequences) {
  EXPECT_EQ(pc::AttrSequence(0x07), "\x1B[0;37;40m");
  EXPECT_EQ(pc::AttrSequence(0x0F), "\x1B[0;97;40m");
  EXPECT_EQ(pc::AttrSequence(0x70), "\x1B[0;30;47m");
  // 0x9E is blink, background 1 and foreground 14: PC blue 1 is ANSI 4, and 14 is bright 6, ANSI
  // 3, hence 93;44;5.
  EXPECT_EQ(pc::AttrSequence(0x9E), "\x1B[0;93;44;5m");
}

TEST(RendererTest, DiffsOfRandomFramesRebuildEachFrame) {
  // The fixed seed gives the same frames on every run.
  std::mt19937 rng(99);
  ModelTerminal t;
  pc::Frame last = BlankFrame();
  t.Feed(pc::RenderFrame(nullptr, last));
  ASSERT_TRUE(t.Shows(last));
  for (int round = 0; round < 300; ++round) {
    pc::Frame next = last;
    // Scattered changes, runs and gaps of every small width, the last column included.
    const int changes = static_cast<int>(rng() % 40);
    for (int k = 0; k < changes; ++k) {
      const int at = static_cast<int>(rng() % (80 * 25));
      const int run = static_cast<int>(rng() % 6) + 1;
      // Runs go by cell index, so one may pass from column 80 to the next line's first column.
      for (int r = 0; r < run && at + r < 80 * 25; ++r) {
        // About two thirds of the cells keep 0x07, which mixes stretches of one attribute with
        // sudden changes.
        next.cells[at + r] = pc::Cell{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 0x07)};
      }
    }
    next.cursor_column = static_cast<int>(rng() % 80) + 1;
    next.cursor_line = static_cast<int>(rng() % 25) + 1;
    t.Feed(pc::RenderFrame(&last, next));
    ASSERT_TRUE(t.Shows(next)) << "round " << round;
    // The next diff must start from the frame the model now shows.
    last = next;
  }
}

TEST(RendererTest, ASmallTerminalGetsNothingOutsideItself) {
  pc::Frame f = BlankFrame();
  for (pc::Cell& c : f.cells) c = pc::Cell{'#', 0x02};
  f.cursor_column = 60;
  f.cursor_line = 20;
  ModelTerminal t;
  t.columns = 40;
  t.lines = 10;
  t.Feed(pc::RenderFrame(nullptr, f, pc::HostSize{40, 10}));
  // Shows would not do here: it wants the frame's own cursor, 60,20, which this terminal cannot
  // reach.
  EXPECT_EQ(t.error, "");
  EXPECT_EQ(t.grid[9 * 80 + 39].cp, static_cast<uint32_t>('#'));
  EXPECT_EQ(t.col, 40);  // the cursor is held inside the terminal
  EXPECT_EQ(t.line, 10);
}

TEST(Cp437Test, GlyphsAreNeverControlsAndMapBack) {
  for (int b = 0; b < 256; ++b) {
    const uint32_t cp = pc::Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_FALSE(cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) << b;
    // NUL is left out because it shares the blank glyph with the space, which maps back to 0x20.
    if (b != 0) {
      EXPECT_EQ(pc::UnicodeToCp437(cp), b) << b;
    }
  }
  EXPECT_EQ(pc::UnicodeToCp437(' '), 0x20);  // the blank is the space, not NUL
  EXPECT_EQ(pc::UnicodeToCp437(0x25A0), 0xFE);
  EXPECT_EQ(pc::UnicodeToCp437(0x4E00), -1);
  EXPECT_EQ(pc::Cp437ToUtf8(0xFE), "\xE2\x96\xA0");
}

}  // namespace
