// The caller's terminal as a BBS caller's ANSI terminal shows it: libvterm
// does the emulation; this layer feeds it code page 437 bytes the way a BBS
// terminal reads them (C0 bytes other than the line controls are glyphs, form
// feed and ESC[2J clear the screen and home the cursor) and reads the screen
// back as CP437 text rows and PC colours. No I/O of its own.
#pragma once

#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

namespace e2e {

// One screen cell: the CP437 byte shown and its colours in PC numbering
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey; the
// bright colours are 8-15, which an ANSI terminal shows for bold).
struct Cell {
  unsigned char ch = ' ';
  int fg = 7;
  int bg = 0;
  bool blink = false;
  bool bold = false;
};

class CallerScreen {
 public:
  CallerScreen(int rows, int cols);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // Feeds bytes as they came off the line; sequences may be split anywhere.
  void Feed(const std::string& bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Rows and columns count from 1, as the door counts them.
  std::string Row(int row) const;         // the whole row, 80 bytes
  std::string RowTrimmed(int row) const;  // without trailing blanks
  Cell At(int col, int row) const;
  // Every row, trimmed, one per line: for failure messages.
  std::string Dump() const;
  // True when some row holds the text.
  bool Contains(const std::string& text) const;
  // Row (from 1) of the first row holding the text, or 0.
  int FindRow(const std::string& text) const;
  int CursorRow() const;
  int CursorCol() const;
  // Bytes the terminal answered (to cursor-position reports and the like).
  std::string TakeReplies();

  // The CP437 byte <-> Unicode mapping the screen uses.
  static uint32_t ToUnicode(unsigned char ch);
  static unsigned char FromUnicode(uint32_t cp);

 private:
  void FeedControlAware(unsigned char b);
  void Emit(const std::string& bytes);
  static void OnOutput(const char* s, size_t len, void* user);

  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  // Where the byte stream stands: plain text, after ESC, inside CSI.
  enum class State { kText, kEscape, kCsi, kOtherSequence } state_ = State::kText;
  std::string csi_params_;
  std::string replies_;
};

}  // namespace e2e
