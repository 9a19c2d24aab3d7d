// Takes pictures of what a caller sees: runs the built door on the sample
// library with a caller on a socket (as the end-to-end tests do), waits at
// the menu, in an ANSI topic and in a plain topic until the screen is still,
// and writes the caller's screen as the terminal emulator holds it (cells and
// colours) as an ANSI picture: 25 rows of exactly 80 cells, no line ends, one
// colour sequence wherever the colours change. tools/screenshots.sh renders
// the pictures with ansilove.
//
//   tavlin_screenshot DOOR LIBRARY OUTDIR
//
// LIBRARY is examples/ (TAVLIN.CFG, help/, DORINFO1.DEF, EXITINFO.BBS); the
// call runs in a scratch copy of it. Writes OUTDIR/menu.ans,
// OUTDIR/ansi-topic.ans and OUTDIR/plain-topic.ans; exit status 1 when a
// screen did not come.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

using e2e::BbsFixture;
using e2e::CallerScreen;
using e2e::Cell;
using e2e::Door;
using e2e::DoorOptions;

constexpr int kRows = 25;
constexpr int kCols = 80;

// PC colour number -> ANSI colour digit (the orders swap red and blue).
const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bytes an ANSI art renderer reads as controls rather than glyphs (tab, line
// feed, carriage return, the end-of-file mark, ESC) are drawn as the nearest
// glyph it does show.
unsigned char Drawable(unsigned char ch) {
  switch (ch) {
    case 0x09:
      return 'o';  // white circle
    case 0x0A:
      return 0xDB;  // inverse circle: a full block
    case 0x0D:
      return 0x0E;  // one note: two notes
    case 0x1A:
      return 0xAF;  // right arrow: >>
    case 0x1B:
      return 0xAE;  // left arrow: <<
    default:
      return ch;
  }
}

// The whole screen as an ANSI picture.
std::string Picture(const CallerScreen& screen) {
  std::string out;
  int fg = -1, bg = -1;
  bool blink = false;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      Cell c = screen.At(col, row);
      int cell_fg = c.fg < 0 ? 7 : c.fg;
      int cell_bg = c.bg < 0 ? 0 : c.bg & 7;
      if (cell_fg != fg || cell_bg != bg || c.blink != blink) {
        fg = cell_fg;
        bg = cell_bg;
        blink = c.blink;
        out += "\x1b[0;";
        if (fg > 7) out += "1;";
        if (blink) out += "5;";
        out += "3" + std::to_string(kPcToAnsi[fg & 7]) + ";4" + std::to_string(kPcToAnsi[bg]) + "m";
      }
      out += static_cast<char>(Drawable(c.ch));
    }
  }
  return out + "\x1b[0m";
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The sample library in a scratch BBS tree, its DORINFO1.DEF turned into a
// remote call on COM1 (the socket) by a caller with or without ANSI.
void CopyLibrary(const BbsFixture& bbs, const std::string& library, bool ansi) {
  std::string cmd = "cp -R '" + library + "'/. '" + bbs.root() + "'/";
  if (system(cmd.c_str()) != 0) std::cerr << "screenshot: copying " << library << " failed\n";
  std::string dorinfo = bbs.Read("DORINFO1.DEF");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < dorinfo.size()) {
    size_t end = dorinfo.find("\r\n", start);
    if (end == std::string::npos) end = dorinfo.size();
    lines.push_back(dorinfo.substr(start, end - start));
    start = end + 2;
  }
  if (lines.size() >= 10) {
    lines[3] = "COM1";
    lines[4] = "38400 BAUD,N,8,1";
    lines[9] = ansi ? "1" : "0";
  }
  bbs.Write("DORINFO1.DEF", e2e::CrLfLines(lines));
}

// Waits for the text, then until nothing has arrived for a while: the screen
// is finished.
bool Settle(Door& door, const std::string& text) {
  if (!door.caller().WaitForText(text)) {
    std::cerr << "screenshot: \"" << text << "\" did not come\n" << door.Describe();
    return false;
  }
  for (;;) {
    size_t before = door.caller().received().size();
    door.Pump([] { return false; }, 400);
    if (door.caller().received().size() == before) return true;
  }
}

struct Shot {
  const char* wait_for;  // on the screen when it is the one to take
  const char* file;      // written in OUTDIR; empty: no picture, only the keys
  const char* send;      // then these keys
};

bool Call(const std::string& door_binary, const std::string& library, const std::string& outdir,
          bool ansi, const std::vector<Shot>& shots) {
  BbsFixture bbs;
  CopyLibrary(bbs, library, ansi);
  DoorOptions options;
  options.binary = door_binary;
  options.local = "none";
  options.rows = kRows;
  Door door(bbs, options);
  for (const Shot& shot : shots) {
    if (!Settle(door, shot.wait_for)) return false;
    if (*shot.file) {
      std::string path = outdir + "/" + shot.file;
      if (!WriteFile(path, Picture(door.caller().screen()))) {
        std::cerr << "screenshot: cannot write " << path << "\n";
        return false;
      }
    }
    door.caller().Send(shot.send);
  }
  e2e::ExitStatus status = door.WaitExit();
  if (!status.exited || status.code != 0) {
    std::cerr << "screenshot: the door ended with " << status.Describe() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tavlin_screenshot DOOR LIBRARY OUTDIR\n";
    return 2;
  }
  // The door runs in the scratch tree: its path must not be relative.
  char* resolved = realpath(argv[1], nullptr);
  const std::string door = resolved ? resolved : argv[1];
  free(resolved);
  const std::string library = argv[2], outdir = argv[3];
  // An ANSI caller: the menu with its highlight bar, then the second topic
  // (the bar moved down once, Enter) in the viewer.
  bool ok = Call(door, library, outdir, true,
                 {{"[M] for more choices", "menu.ans", "2"},
                  {"New here? Start with this", "", "\r"},
                  {"[T] for Topics", "ansi-topic.ans", "T"},
                  {"[M] for more choices", "", "E"},
                  {"Are you sure", "", "Y"},
                  {"Returning to ", "", ""}});
  // A caller without ANSI: the same topic typed by number, shown by
  // ShowFile from its plain variant.
  ok = ok && Call(door, library, outdir, false,
                  {{"[E] to exit", "", "2\r"},
                   {"to continue:", "plain-topic.ans", "\r"},
                   {"[E] to exit", "", "E\r"},
                   {"Are you sure", "", "Y"},
                   {"Returning to ", "", ""}});
  return ok ? 0 : 1;
}
