// The window layer on the video buffer: cells running on from line to line,
// rectangles, scrolling, frames, boxes, the exploding box step by step, and
// the window-error code with its report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/console/window.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/wait.h"
#include "platform/pc/console.h"
#include "platform/pc/local_display.h"
#include "platform/pc/video.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Door = DoorState();
    dos::SetClock(&clock_);
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    pc::ResetConsoleForTests();
    pc::Video().Clear();
    LastWinError = 0;
    WinErrorReport = false;
  }
  void TearDown() override {
    WinErrorReport = false;
    RecordLocalChannelForTests(nullptr);
    dos::SetClock(nullptr);
  }
  static uint8_t Ch(int c, int l) { return pc::Video().At(c, l).ch; }
  static uint8_t Attr(int c, int l) { return pc::Video().At(c, l).attr; }
  // Marks every cell with a character and attribute derived from its place.
  static void Pattern() {
    for (int l = 1; l <= 25; ++l) {
      for (int c = 1; c <= 80; ++c) {
        pc::Video().At(c, l) = pc::Cell{static_cast<uint8_t>('A' + l - 1), static_cast<uint8_t>(l)};
      }
    }
  }
  dos::FakeClock clock_{{2024, 1, 2}, {10, 0, 0, 0}};
};

TEST_F(WindowTest, CellAddressAndAttribute) {
  EXPECT_EQ(CellAddress(1, 1), 0);
  EXPECT_EQ(CellAddress(80, 25), 3998);
  EXPECT_EQ(CellAddress(3, 2), 164);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(4, 12), 0xC4);  // a background of 8 or more sets the blink bit
}

TEST_F(WindowTest, RepeatChar) {
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  EXPECT_EQ(RepeatChar(-3, 'x'), "");
  EXPECT_EQ(RepeatChar(3, 'x'), "xxx");
  EXPECT_EQ(RepeatChar(80, 'x'), std::string(80, 'x'));
  EXPECT_EQ(RepeatChar(81, 'x'), "x");
}

TEST_F(WindowTest, VideoWriteRunsOnToTheNextLineAndLeavesTheCursor) {
  pc::GotoXY(10, 10);
  VideoWrite(79, 3, 0x1E, "abcd");
  EXPECT_EQ(Ch(79, 3), 'a');
  EXPECT_EQ(Ch(80, 3), 'b');
  EXPECT_EQ(Ch(1, 4), 'c');
  EXPECT_EQ(Ch(2, 4), 'd');
  EXPECT_EQ(Attr(2, 4), 0x1E);
  EXPECT_EQ(pc::WhereX(), 10);
  EXPECT_EQ(pc::WhereY(), 10);
  VideoWriteChars(80, 3, "XY");
  EXPECT_EQ(Ch(80, 3), 'X');
  EXPECT_EQ(Ch(1, 4), 'Y');
  EXPECT_EQ(Attr(1, 4), 0x1E);  // attributes stay
  VideoWrite(79, 25, 0x07, "end of screen");  // past the last cell: swallowed
  EXPECT_EQ(Ch(80, 25), 'n');
}

TEST_F(WindowTest, GetAndPutBlockCopyRowByRow) {
  Pattern();
  std::vector<uint8_t> buffer;
  GetBlock(3, 2, 5, 3, buffer);
  ASSERT_EQ(buffer.size(), 12u);
  EXPECT_EQ(buffer[0], 'B');
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[6], 'C');
  PutBlock(10, 20, 12, 21, buffer);
  EXPECT_EQ(Ch(10, 20), 'B');
  EXPECT_EQ(Ch(12, 21), 'C');
  EXPECT_EQ(Attr(12, 21), 3);
  EXPECT_EQ(Ch(13, 20), 'T');  // outside the rectangle untouched

  std::vector<uint8_t> short_buffer(4, 'z');  // a short buffer puts only what it holds
  PutBlock(1, 1, 2, 5, short_buffer);
  EXPECT_EQ(Ch(1, 1), 'z');
  EXPECT_EQ(Ch(1, 2), 'B');
}

TEST_F(WindowTest, MoveBlockHandlesOverlap) {
  VideoWrite(1, 1, 0x07, "0123456789");
  MoveBlock(1, 1, 8, 1, 3, 1);  // to the right, over itself
  EXPECT_EQ(pc::Video().LineText(1).substr(0, 10), "0101234567");
  VideoWrite(1, 2, 0x07, "0123456789");
  MoveBlock(3, 2, 10, 2, 1, 2);  // to the left
  EXPECT_EQ(pc::Video().LineText(2).substr(0, 10), "2345678989");
  EXPECT_EQ(LastWinError, 0);
}

TEST_F(WindowTest, ScrollBlockOfTheTextAreaLeavesTheStatusLines) {
  Pattern();
  ScrollBlock(1, 1, 80, 23);
  EXPECT_EQ(Ch(1, 1), 'B');
  EXPECT_EQ(Attr(1, 1), 2);
  EXPECT_EQ(Ch(80, 22), 'W');
  EXPECT_EQ(pc::Video().LineText(23), std::string(80, ' '));
  EXPECT_EQ(Attr(40, 23), 23);  // the blanked line keeps its colours
  EXPECT_EQ(Ch(1, 24), 'X');
  EXPECT_EQ(Ch(80, 25), 'Y');
  EXPECT_EQ(Attr(1, 25), 25);
}

// ScrollBlock against a model of video memory: the rectangle's lines below
// its top are taken (cells off the screen read as blanks), put one line
// higher (cells off the screen swallowed), and the bottom line's characters
// blanked; rows run on from line to line by offset, as in video memory.
TEST_F(WindowTest, ScrollBlockMatchesTheVideoMemoryModelForAnyRectangle) {
  struct Rect {
    int x1, y1, x2, y2;
  };
  for (const Rect& r : {Rect{1, 1, 80, 23}, Rect{10, 5, 20, 9}, Rect{80, 1, 80, 25},
                        Rect{1, 24, 80, 25}, Rect{5, 5, 5, 5}, Rect{70, 3, 85, 6},
                        Rect{1, 20, 80, 27}, Rect{0, 1, 10, 3}, Rect{3, -2, 9, 2}}) {
    SCOPED_TRACE(::testing::Message() << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2);
    std::vector<pc::Cell> model(2000);
    for (int i = 0; i < 2000; ++i) {
      model[i] = pc::Cell{static_cast<uint8_t>('!' + (i * 7) % 90), static_cast<uint8_t>(i % 251)};
      pc::Video().AtIndex(i) = model[i];
    }
    auto index = [](int c, int l) { return (l - 1) * 80 + (c - 1); };
    auto on = [](int i) { return i >= 0 && i < 2000; };
    const int w = r.x2 - r.x1 + 1;
    std::vector<pc::Cell> taken;
    for (int l = r.y1 + 1; l <= r.y2; ++l) {
      for (int i = 0; i < w; ++i) taken.push_back(on(index(r.x1, l) + i) ? model[index(r.x1, l) + i] : pc::Cell());
    }
    for (int l = r.y1; l < r.y2; ++l) {
      for (int i = 0; i < w; ++i) {
        if (on(index(r.x1, l) + i)) model[index(r.x1, l) + i] = taken[(l - r.y1) * w + i];
      }
    }
    for (int i = 0; i < w; ++i) {
      if (on(index(r.x1, r.y2) + i)) model[index(r.x1, r.y2) + i].ch = ' ';
    }

    ScrollBlock(r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ(LastWinError, 0);
    for (int i = 0; i < 2000; ++i) {
      const pc::Cell& got = pc::Video().AtIndex(i);
      ASSERT_TRUE(got.ch == model[i].ch && got.attr == model[i].attr)
          << "cell " << (i % 80 + 1) << "," << (i / 80 + 1) << ": " << got.ch << "/" << int(got.attr)
          << " instead of " << model[i].ch << "/" << int(model[i].attr);
    }
  }
}

TEST_F(WindowTest, VideoCopiesClipAtBothEndsOfTheScreen) {
  Pattern();
  // 4 cells from offset 3996 on: the last two cells, then two blanks.
  uint8_t out[8];
  VideoToMemory(3996, out, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), std::string("YY  ", 8));
  const uint8_t in[6] = {'p', 1, 'q', 2, 'r', 3};
  MemoryToVideo(in, 3996, 3);  // the third cell lies past the screen
  EXPECT_EQ(Ch(79, 25), 'p');
  EXPECT_EQ(Attr(80, 25), 2);
  // A block hanging off the top reads blanks there and puts only its
  // on-screen part back.
  std::vector<uint8_t> block;
  GetBlock(1, 0, 2, 1, block);
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("  " "A" "A", 8));
  block = {'s', 5, 't', 6, 'u', 7, 'v', 8};
  PutBlock(79, 0, 80, 1, block);
  EXPECT_EQ(Ch(79, 1), 'u');
  EXPECT_EQ(Attr(80, 1), 8);
  EXPECT_EQ(Ch(78, 1), 'A');
}

TEST_F(WindowTest, FailedMoveKeepsCodeNineAndShowsNothing) {
  Pattern();
  std::string local;
  RecordLocalChannelForTests(&local);
  MoveBlock(1, 1, 2000000, 30000, 1, 1);
  EXPECT_EQ(LastWinError, 9);
  EXPECT_EQ(local, "");
  EXPECT_EQ(Ch(1, 1), 'A');
  // Scrolling with no memory for the move still blanks the bottom line's characters.
  ScrollBlock(1, 1, 2000000, 30000);
  EXPECT_EQ(LastWinError, 9);
  EXPECT_EQ(Ch(1, 2), 'B');
  MoveBlock(1, 1, 5, 5, 2, 2);
  EXPECT_EQ(LastWinError, 0);  // the next block operation clears the code
}

TEST_F(WindowTest, FillBlockCapsTheRightEdgeAt80) {
  Pattern();
  FillBlock(75, 2, 200, 3, 15, 1);
  EXPECT_EQ(Ch(75, 2), ' ');
  EXPECT_EQ(Attr(80, 3), 0x1F);
  EXPECT_EQ(Ch(1, 3), 'C');  // nothing ran on to the next line
  EXPECT_EQ(Ch(1, 4), 'D');
  EXPECT_EQ(Ch(74, 2), 'B');
}

TEST_F(WindowTest, DoubleFrameCornersAndEdges) {
  DrawFrame(1, 2, 79, 14, 14, 1, 2);
  EXPECT_EQ(Ch(1, 2), 0xC9);
  EXPECT_EQ(Ch(79, 2), 0xBB);
  EXPECT_EQ(Ch(1, 14), 0xC8);
  EXPECT_EQ(Ch(79, 14), 0xBC);
  EXPECT_EQ(pc::Video().LineText(2).substr(1, 77), std::string(77, '\xCD'));
  EXPECT_EQ(Ch(80, 2), ' ');
  EXPECT_EQ(Ch(1, 8), 0xBA);
  EXPECT_EQ(Ch(79, 8), 0xBA);
  EXPECT_EQ(Ch(2, 8), ' ');  // a frame does not fill
  EXPECT_EQ(Attr(79, 14), 0x1E);
}

TEST_F(WindowTest, FrameStyles) {
  struct Style {
    int style;
    std::string six;  // tl tr bl br h v
  } styles[] = {
      {0, "      "},
      {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
      {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
      {4, "\xD5\xB8\xD4\xBE\xCD\xB3"},
      {42, "******"},
      {0x123, "######"},  // the style's low byte
  };
  for (const Style& s : styles) {
    pc::Video().Clear();
    VideoWrite(5, 5, 0x07, "....");
    DrawFrame(4, 4, 8, 7, 7, 0, s.style);
    const std::string got{static_cast<char>(Ch(4, 4)), static_cast<char>(Ch(8, 4)), static_cast<char>(Ch(4, 7)),
                          static_cast<char>(Ch(8, 7)), static_cast<char>(Ch(6, 7)), static_cast<char>(Ch(8, 5))};
    EXPECT_EQ(got, s.six) << s.style;
    EXPECT_EQ(Ch(5, 5), '.') << s.style;
  }
}

TEST_F(WindowTest, BoxesBlankTheirInsideAndTheStatusBarBoxHasNone) {
  Pattern();
  DrawBox(10, 5, 20, 9, 0, 3, 1);
  EXPECT_EQ(Ch(15, 7), ' ');
  EXPECT_EQ(Attr(15, 7), 0x30);
  EXPECT_EQ(Ch(21, 7), 'G');
  DrawBox(1, 24, 80, 25, 0, 7, 0);
  EXPECT_EQ(pc::Video().LineText(24), std::string(80, ' '));
  EXPECT_EQ(pc::Video().LineText(25), std::string(80, ' '));
  EXPECT_EQ(pc::Video().LineAttrs(25), std::string(80, '\x70'));
  EXPECT_EQ(Ch(80, 23), 'W');
}

// The box each step of ExplodeBox left on the screen: its corners found by
// scanning for the style-1 top-left and bottom-right characters.
struct Box {
  int left, top, right, bottom;
};

TEST_F(WindowTest, ExplodeBoxGrowsFromTheCentreOneStepAtATime) {
  std::vector<Box> boxes;
  const int hook = dos::AddBeforeBlockHook([&boxes] {
    Box b{0, 0, 0, 0};
    for (int l = 1; l <= 25; ++l) {
      for (int c = 1; c <= 80; ++c) {
        if (pc::Video().At(c, l).ch == 0xDA && b.left == 0) b = Box{c, l, 0, 0};
        if (pc::Video().At(c, l).ch == 0xD9) {
          b.right = c;
          b.bottom = l;
        }
      }
    }
    boxes.push_back(b);
  });
  Door.WindowDelay = 100;
  ExplodeBox(1, 2, 79, 14, 15, 1, 1);
  dos::RemoveBeforeBlockHook(hook);
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].left, 39);
  EXPECT_EQ(boxes[0].right, 42);
  EXPECT_EQ(boxes[0].top, 7);
  EXPECT_EQ(boxes[0].bottom, 10);
  EXPECT_EQ(boxes[1].left, 38);  // one column and one line each way per step
  EXPECT_EQ(boxes[1].right, 43);
  EXPECT_EQ(boxes[1].top, 6);
  EXPECT_EQ(boxes[1].bottom, 11);
  EXPECT_EQ(Ch(1, 2), 0xDA);
  EXPECT_EQ(Ch(79, 14), 0xD9);
  EXPECT_EQ(Ch(40, 8), ' ');
  EXPECT_EQ(Attr(40, 8), 0x1F);
  EXPECT_EQ(Ch(80, 8), ' ');
  EXPECT_EQ(Attr(80, 8), 0x07);
}

TEST_F(WindowTest, ExplodeBoxOfATallOrTinyBoxEnds) {
  ExplodeBox(30, 1, 40, 25, 7, 0, 2);  // twice the height beats the width: steps of 2
  EXPECT_EQ(Ch(30, 1), 0xC9);
  EXPECT_EQ(Ch(40, 25), 0xBC);
  ExplodeBox(5, 5, 6, 6, 7, 0, 1);
  EXPECT_EQ(Ch(5, 5), 0xDA);
  EXPECT_EQ(Ch(6, 6), 0xD9);
  EXPECT_EQ(ExplodeStepMs(100), 5);
  EXPECT_EQ(ExplodeStepMs(0), 0);
}

TEST_F(WindowTest, WinErrorMessages) {
  EXPECT_EQ(WinErrorMessage(1), "Max screens exceeded");
  EXPECT_EQ(WinErrorMessage(4), "Screen not saved cannot activate.");
  EXPECT_EQ(WinErrorMessage(9), "Insufficient memory for Screen Copy/Move");
  EXPECT_EQ(WinErrorMessage(13), "Can only save 25 screen lines - check CONST SavedLines");
  EXPECT_EQ(WinErrorMessage(12), "?) -- Utterly confused");
  EXPECT_EQ(WinErrorMessage(0), "?) -- Utterly confused");
}

TEST_F(WindowTest, ReportedWinErrorWritesTheLineWaitsAndEndsWithZero) {
  std::string local;
  RecordLocalChannelForTests(&local);
  WinErrorReport = true;
  const int64_t start = clock_.MonotonicMs();
  int code = -1;
  try {
    MoveBlock(1, 1, 2000000, 30000, 1, 1);
  } catch (const dos::HaltRequest& h) {
    code = h.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LastWinError, 9);
  EXPECT_EQ(local, "Fatal Error (Win -- Insufficient memory for Screen Copy/Move\r\n");
  EXPECT_EQ(clock_.MonotonicMs() - start, 5000);
  local.clear();
  try {
    WinError(77);
  } catch (const dos::HaltRequest&) {
  }
  EXPECT_EQ(local, "Fatal Error (Win -- ?) -- Utterly confused\r\n");
}

}  // namespace
