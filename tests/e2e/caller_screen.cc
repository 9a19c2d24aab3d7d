// The caller's terminal: code page 437 in, libvterm's screen out.
#include "e2e/caller_screen.h"

#include <vterm.h>

#include <cstdio>
#include <map>
#include <utility>

namespace e2e {
namespace {

// Code page 437 as Unicode, the glyphs a BBS terminal shows for every byte.
const uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// ANSI colour digit -> PC colour number (the ANSI order swaps red and blue).
const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Builds at most three bytes, which covers everything in kCp437 because its entries are 16-bit.
// U+2588 becomes E2 96 88: the top 4 bits go into the lead byte, then two groups of 6.
std::string Utf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Bold adds 8 only to the eight base colours: index 1 with bold gives 4 + 8 = 12. Indexes 8 to 15
// are bright already, so bold is ignored there and the result stays within 15. RGB colours and
// indexes from 16 up have no PC number and yield the fallback.
int PcColour(const VTermColor& c, bool bold, int fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&c)) return fallback;
  int idx = c.indexed.idx;
  if (idx < 8) return kAnsiToPc[idx] + (bold ? 8 : 0);
  if (idx < 16) return kAnsiToPc[idx - 8] + 8;
  return fallback;
}

}  // namespace

uint32_t CallerScreen::ToUnicode(unsigned char ch) { return kCp437[ch]; }

// The reverse map is built once, on the first call. A code point outside the table comes back as
// '?', which a caller cannot tell from a real question mark.
unsigned char CallerScreen::FromUnicode(uint32_t cp) {
  static const std::map<uint32_t, unsigned char> reverse = [] {
    std::map<uint32_t, unsigned char> m;
    // Counting down lets the lowest byte win when a code point occurs twice. U+0020 stands at both
    // 0x00 and 0x20, so the loop leaves it on byte 0 and the next line has to put it right.
    for (int b = 255; b >= 0; --b) m[kCp437[b]] = static_cast<unsigned char>(b);
    m[0x20] = ' ';  // the blank, not byte 0
    return m;
  }();
  auto it = reverse.find(cp);
  return it == reverse.end() ? '?' : it->second;
}

CallerScreen::CallerScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  // Emit sends glyphs as UTF-8, so libvterm must decode its input that way; otherwise one glyph
  // would arrive as several characters.
  vterm_set_utf8(vt_, 1);
  // libvterm keeps this raw pointer, so the object must stay at its address; the deleted copy
  // operations help to ensure that.
  vterm_output_set_callback(vt_, &CallerScreen::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the VTerm and goes with it, so screen_ needs no release of its own.
CallerScreen::~CallerScreen() { vterm_free(vt_); }

// Static, to fit libvterm's C callback; user is the pointer given in the constructor. Replies pile
// up in replies_ until TakeReplies collects them.
void CallerScreen::OnOutput(const char* s, size_t len, void* user) {
  static_cast<CallerScreen*>(user)->replies_.append(s, len);
}

// The swap empties replies_, so a reply is handed out once and the next call returns only newer
// ones.
std::string CallerScreen::TakeReplies() {
  std::string r;
  r.swap(replies_);
  return r;
}

void CallerScreen::Emit(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

// state_ and csi_params_ outlive the call, which is what lets a sequence cut between two calls
// carry on in the next.
void CallerScreen::Feed(const std::string& bytes) {
  for (unsigned char b : bytes) FeedControlAware(b);
}

// Inside escape sequences bytes pass unchanged; in text, bytes that an ANSI
// BBS terminal shows as glyphs become their Unicode characters.
void CallerScreen::FeedControlAware(unsigned char b) {
  switch (state_) {
    case State::kText:
      switch (b) {
        case 0x00:
          return;  // NUL shows nothing
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0D:
          Emit(std::string(1, static_cast<char>(b)));
          return;
        case 0x0C:
          Emit("\x1b[2J\x1b[H");  // form feed clears and homes
          return;
        case 0x1B:
          state_ = State::kEscape;
          Emit("\x1b");
          return;
        default:
          // High bytes must not go out raw, as libvterm would read them as pieces of UTF-8. Byte
          // 0xDB goes out as U+2588, in three bytes.
          if (b < 0x20 || b >= 0x7F) {
            Emit(Utf8(ToUnicode(b)));
          } else {
            Emit(std::string(1, static_cast<char>(b)));
          }
          return;
      }
    case State::kEscape:
      Emit(std::string(1, static_cast<char>(b)));
      if (b == '[') {
        state_ = State::kCsi;
        // Parameters left from the previous sequence would otherwise spoil the comparison with "2"
        // below.
        csi_params_.clear();
      } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
        state_ = State::kOtherSequence;
      } else if (b >= 0x20 && b <= 0x2F) {
        // an intermediate byte: the final byte follows
      } else {
        state_ = State::kText;
      }
      return;
    case State::kCsi:
      Emit(std::string(1, static_cast<char>(b)));
      // A byte from 0x40 to 0x7E ends the sequence. For ESC[2J, '2' is collected, then 'J' finds
      // "2" and the cursor is homed; ESC[J and ESC[0J leave the cursor where it is.
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::kText;
        // ANSI.SYS and the BBS terminals home the cursor on a full clear.
        if (b == 'J' && csi_params_ == "2") Emit("\x1b[H");
      } else if (b >= 0x20) {
        csi_params_ += static_cast<char>(b);
      }
      return;
    case State::kOtherSequence:
      Emit(std::string(1, static_cast<char>(b)));
      // Ends at BEL or at the backslash of ESC \, whose ESC has passed through without a change of
      // state.
      if (b == 0x07 || b == '\\') state_ = State::kText;
      return;
  }
}

Cell CallerScreen::At(int col, int row) const {
  Cell out;
  // A position off the screen gives the default cell, a grey blank on black, not an error.
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return out;
  VTermScreenCell c;
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(screen_, pos, &c)) return out;
  // libvterm reports a cell nothing was written to as character 0, which reads back as a blank.
  out.ch = c.chars[0] ? FromUnicode(c.chars[0]) : ' ';
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  // Default colours have no palette index here, so they are set to grey, or white when bold, on
  // black. A -1 marks a colour without a PC number. Bold is withheld from the background because
  // it brightens the foreground alone.
  out.fg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? (out.bold ? 15 : 7) : PcColour(c.fg, out.bold, -1);
  out.bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? 0 : PcColour(c.bg, false, -1);
  // Swapped last, after bold has taken effect: bold reverse text in default colours reads as 0 on
  // 15.
  if (c.attrs.reverse) std::swap(out.fg, out.bg);
  return out;
}

// One byte is added per column, so an index into the string plus 1 is the screen column.
std::string CallerScreen::Row(int row) const {
  std::string s;
  for (int col = 1; col <= cols_; ++col) s += static_cast<char>(At(col, row).ch);
  return s;
}

std::string CallerScreen::RowTrimmed(int row) const {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string CallerScreen::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    char num[16];
    snprintf(num, sizeof num, "%2d|", row);
    out += num + RowTrimmed(row) + "\n";
  }
  return out;
}

bool CallerScreen::Contains(const std::string& text) const { return FindRow(text) != 0; }

// Searches untrimmed rows, so trailing blanks in the text can match, but text that wraps onto a
// second row is not found. The text must be CP437 bytes. An empty text matches row 1.
int CallerScreen::FindRow(const std::string& text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// The position comes from libvterm's state layer, which counts from 0; adding 1 brings it in line
// with At and Row.
int CallerScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int CallerScreen::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace e2e
