// ShowFile: a BBS display file shown to the caller and on the local console
// one character at a time, with its control characters and Ctrl-F / Ctrl-K
// codes (facts about the caller, the system and the call, prompts, colours),
// paging with three pause styles, and stop keys from either keyboard.
//
// Every character of a line is looked up in a table of control characters;
// the codes' letters are looked up in two tables of values. Processing of a
// line never looks past its end: a code cut off by the end of the line shows
// "N/A" (a letter that is missing is no letter of the table), a prompt number
// cut short shows the digits that are there, and a colour code cut short
// changes nothing.
#include "kit/console/show_file.h"

#include <memory>

#include "kit/bbs/door_state.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/status_line.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/line_input.h"
#include "kit/terminal/output.h"
#include "kit/terminal/startup.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/wait.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/utf8_to_cp437.h"

namespace {

constexpr size_t kLineMax = 255;
constexpr size_t kPieceMax = 80;
constexpr int kLastTextLine = 23;
constexpr uint8_t kCr = 13;
constexpr uint8_t kEsc = 27;
const char kNotAvailable[] = "N/A";

// The working state of one display.
struct Display {
  std::unique_ptr<dos::TextReader> file;
  std::string line;
  size_t p = 0;       // index of the character being looked at
  std::string piece;  // what the characters looked at turn into
  bool no_pause = false;
  bool utf8 = false;  // the file is read as UTF-8 (ShowFileReadsUtf8)
  uint16_t line_counter = 0;
  uint8_t text_color = 0, pause_style = 0, prompt_color = 0;
  std::string flags1, flags2;  // pictures of AttributeBits and AttributeBits2
  // An outline (OutlineDisplayLine): the line is only looked at, nothing is
  // sent, waited for or cleared, and codes give no value of the call.
  DisplayLineOutline* outline = nullptr;
};

uint8_t UpCase(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

const uint8_t* Record() {
  return Door.ExitInfoRecord.bytes;
}

std::string YesNo(bool yes) {
  return yes ? "YES" : "NO";
}
std::string Unsigned(size_t offset) {
  return IntToText(GetWord(Record(), offset));
}
std::string Signed(size_t offset) {
  return IntToText(GetSignedWord(Record(), offset));
}

// --- Code values -----------------------------------------------------------

// A code's value. `exit_info` marks values taken from the exit-information
// record (and the flag sets), which show "N/A" while ReadExitInfo is off.
struct CodeRow {
  char letter;
  bool exit_info;
  std::string (*value)(const Display&);
};

std::string AnsiYes(const Display&) {
  return YesNo(Door.AnsiGraphics);
}
std::string Bit2(const Display& d) {
  return YesNo(d.flags1[2] == 'X');
}
std::string Bit1(const Display& d) {
  return YesNo(d.flags1[1] == 'X');
}
std::string Bit6(const Display& d) {
  return YesNo(d.flags1[6] == 'X');
}
std::string Bit7(const Display& d) {
  return YesNo(d.flags1[7] == 'X');
}
std::string Bit0Of2(const Display& d) {
  return YesNo(d.flags2[0] == 'X');
}

std::string DateFormatPattern(const Display&) {
  switch (Record()[exitinfo::kDateFormat]) {
    case 0:
      return "DD-MM-YY ";
    case 1:
      return "MM-DD-YY ";
    case 2:
      return "YY-MM-DD ";
    case 3:
      return "DD-Mmm-YY";
    default:
      return std::string();
  }
}

const CodeRow kCtrlFCodes[] = {
    {'A', false, [](const Display&) { return ProperCase(Door.UserName); }},
    {'B', false, [](const Display&) { return ProperCase(Door.UserCity); }},
    {'C', false, [](const Display&) { return std::string("Hidden"); }},
    {'D', true, [](const Display&) { return GetText(Record(), exitinfo::kDataPhone, 12); }},
    {'E', true, [](const Display&) { return GetText(Record(), exitinfo::kVoicePhone, 12); }},
    {'F', true, [](const Display&) { return GetText(Record(), exitinfo::kLastCallDate, 8); }},
    {'G', true, [](const Display&) { return GetText(Record(), exitinfo::kLastCallTime, 5); }},
    {'H', true, [](const Display&) { return Door.UserFlags[1].str(); }},
    {'I', true, [](const Display&) { return Door.UserFlags[2].str(); }},
    {'J', true, [](const Display&) { return Door.UserFlags[3].str(); }},
    {'K', true, [](const Display&) { return Door.UserFlags[4].str(); }},
    {'L', true, [](const Display&) { return Unsigned(365); }},
    {'M', true, [](const Display&) { return Unsigned(369); }},
    {'N', true, [](const Display&) { return Unsigned(371); }},
    {'O', true, [](const Display&) { return Unsigned(373); }},
    {'P', true, [](const Display&) { return Unsigned(375); }},
    {'Q', true, [](const Display&) { return Unsigned(377); }},
    {'R', true, [](const Display&) { return Unsigned(381); }},
    {'S', true, [](const Display&) { return Unsigned(379); }},
    {'T', true, [](const Display&) { return Unsigned(383); }},
    {'U', true, [](const Display&) { return Signed(387); }},
    {'V', true, [](const Display&) { return Unsigned(389); }},
    {'W', false, [](const Display&) { return ProperCase(Door.UserFirstName); }},
    {'X', false, AnsiYes},
    {'Y', true, Bit2},
    {'Z', true, Bit1},
    {'0', true, Bit6},
    {'1', true, Bit7},
    {'2', true, Bit0Of2},
    {'3', true, [](const Display&) { return GetText(Record(), exitinfo::kHandle, 35); }},
    {'4', true, [](const Display&) { return GetText(Record(), exitinfo::kFirstCallDate, 8); }},
    {'5', true, [](const Display&) { return GetText(Record(), exitinfo::kBirthDate, 8); }},
    {'6', true, [](const Display&) { return GetText(Record(), exitinfo::kSubscriptionDate, 8); }},
    {'<', true, DateFormatPattern},
};

std::string Fixed(const char* text) {
  return text;
}
// The value of the codes that show "N/A" whatever the drop file says.
std::string AlwaysNotAvailable(const Display&) {
  return kNotAvailable;
}

const CodeRow kCtrlKCodes[] = {
    {'A', true, [](const Display&) { return IntToText(GetLong(Record(), exitinfo::kTotalCalls)); }},
    {'B', false, AlwaysNotAvailable},
    {'C', false, AlwaysNotAvailable},
    {'D', false, AlwaysNotAvailable},
    {'E', false, AlwaysNotAvailable},
    {'F', true, [](const Display&) { return Unsigned(exitinfo::kPageCount); }},
    {'G', false, AlwaysNotAvailable},
    {'H', false, AlwaysNotAvailable},
    {'I', false, [](const Display&) { return TimeString(); }},
    {'J', false, [](const Display&) { return DateString(); }},
    {'K', false, AlwaysNotAvailable},
    {'L', false, [](const Display&) { return Fixed("0"); }},
    {'M', true, [](const Display&) { return Signed(387); }},
    {'N', false, [](const Display&) { return Fixed("0"); }},
    {'O', false, [](const Display&) { return IntToText(Door.TimeLeft); }},
    {'P', false, [](const Display&) { return Fixed("0"); }},
    {'Q', false, AlwaysNotAvailable},
    {'R', false, [](const Display&) { return SpeedShownOf(Door.BaudText); }},
    {'S', true, [](const Display&) { return Unsigned(379); }},
    {'T', true, [](const Display&) { return Unsigned(383); }},
    {'U', true, [](const Display&) { return Signed(387); }},
    {'V', true, [](const Display&) { return Unsigned(389); }},
    {'W', false, [](const Display&) { return Door.UserFirstName.str(); }},
    {'X', false, AnsiYes},
    {'Y', true, Bit2},
    {'Z', true, Bit1},
    {'0', true, Bit6},
    {'1', true, Bit7},
    {'2', true, Bit0Of2},
};

// In an outline, the code at `start` shows "N/A" for every caller.
void NoteNotAvailable(const Display& d, size_t start) {
  if (d.outline) d.outline->NotAvailable.push_back(start);
}

// The value of the code whose control character is at `start`. In an
// outline a value of the call is left out (it is not known) and only the
// codes that always show "N/A" give it.
template <size_t N>
std::string LookUpCode(const CodeRow (&table)[N], char letter, const Display& d, size_t start) {
  for (const CodeRow& row : table) {
    if (row.letter != letter) continue;
    if (d.outline) {
      if (row.value != AlwaysNotAvailable) return std::string();
      NoteNotAvailable(d, start);
      return kNotAvailable;
    }
    if (row.exit_info && !Door.ReadExitInfo) return kNotAvailable;
    std::string value = row.value(d);
    if (value.size() > kPieceMax) value.resize(kPieceMax);
    return value;
  }
  NoteNotAvailable(d, start);
  return kNotAvailable;
}

// Ctrl-K "]": the prompt texts by number.
std::string PromptText(const std::string& number) {
  if (number == "497") return "***MESSAGE*** from";
  if (number == "496") return "on node";
  if (number == "258") return "Press (RETURN) to continue:";
  return number;
}

// --- Control characters ----------------------------------------------------

bool LastOfLine(const Display& d) {
  return d.p + 1 >= d.line.size();
}

void Nothing(Display&) {}
void WaitForEnter(Display& d) {
  if (d.outline) return;
  while (GetKey() != kCr) {
  }
}
void ResumePaging(Display& d) {
  d.no_pause = false;
}
void SuspendPaging(Display& d) {
  d.no_pause = true;
}
void ClearBothScreens(Display& d) {
  if (!d.outline) ClearScreen();
}
void WaitASecond(Display& d) {
  if (!d.outline) dos::Delay(1000);
}

void CtrlFCode(Display& d) {
  if (LastOfLine(d)) {
    NoteNotAvailable(d, d.p);
    d.piece += kNotAvailable;
    return;
  }
  const size_t start = d.p++;
  d.piece += LookUpCode(kCtrlFCodes, d.line[d.p], d, start);
}

void CtrlKCode(Display& d) {
  if (LastOfLine(d)) {
    NoteNotAvailable(d, d.p);
    d.piece += kNotAvailable;
    return;
  }
  const size_t start = d.p++;
  const char letter = d.line[d.p];
  if (letter == ']' || letter == '[') {
    // The digits that follow, as many as the line holds (three or two).
    const std::string digits = d.line.substr(d.p + 1, letter == ']' ? 3 : 2);
    d.p += digits.size();
    if (letter == ']') {
      d.piece += PromptText(digits);
    } else if (digits.size() == 2 && !d.outline) {
      SetHexColor(digits);
    }
    return;
  }
  d.piece += LookUpCode(kCtrlKCodes, letter, d, start);
}

void Escape(Display& d) {
  if (d.p + 3 < d.line.size() && UpperText(d.line.substr(d.p + 1, 3)) == "[2J") {
    d.p += 3;
    if (!d.outline) ClearScreen();
    return;
  }
  d.piece += static_cast<char>(kEsc);
}

struct ControlRow {
  uint8_t character;
  void (*apply)(Display&);
};

// Checked in this order, each on the character at the current position,
// which the Ctrl-F, Ctrl-K and ESC rows may have moved on; a character that
// no row takes is its own piece. A Ctrl-W by itself meets both of its rows.
// clang-format off
const ControlRow kControlTable[] = {
    {1, WaitForEnter},        // Ctrl-A: wait for Enter
    {2, Nothing},             // Ctrl-B
    {3, Nothing},             // Ctrl-C
    {4, ResumePaging},        // Ctrl-D
    {5, SuspendPaging},       // Ctrl-E
    {12, ClearBothScreens},   // Ctrl-L
    {23, WaitASecond},        // Ctrl-W
    {6, CtrlFCode},           // Ctrl-F and its letter
    {11, CtrlKCode},          // Ctrl-K and its letter
    {27, Escape},             // ESC: [2J clears, anything else passes
    {23, WaitASecond},        // Ctrl-W, a second time
};
// clang-format on

void TurnCharacter(Display& d) {
  bool taken = false;
  for (const ControlRow& row : kControlTable) {
    if (static_cast<uint8_t>(d.line[d.p]) == row.character) {
      row.apply(d);
      taken = true;
    }
  }
  if (!taken) d.piece += d.line[d.p];
  if (d.piece.size() > kPieceMax) d.piece.resize(kPieceMax);
}

// --- Output, stop keys, paging ---------------------------------------------

// One stop-key poll. True when a stop key was read.
bool StopKeyPressed() {
  uint8_t key;
  if (!Door.LocalMode && CharWaiting()) {
    key = ReadRawKey();
  } else if (pc::KeyPressed()) {
    key = pc::ReadKey();
    if (key == 0) {
      Door.ExtendedKey = true;
      key = pc::KeyPressed() ? pc::ReadKey() : 0;
    }
  } else {
    return false;
  }
  key = UpCase(key);
  if (Door.StopKeys.test(key)) {
    Door.OutputStopped = true;
    Door.StackedKey = Door.DropStopKey ? 0 : key;
    return true;
  }
  Door.OutputStopped = false;
  Door.StackedKey = 0;
  return false;
}

// Sends a piece to the caller and, when snooping, to the local channel,
// keeping the local cursor above the status lines. True when a stop key
// ended the display.
bool SendPiece(const std::string& piece, bool poll_stop_keys) {
  for (char ch : piece) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (!Door.LocalMode) SendChar(c);
    if (Door.SnoopOn) {
      LocalChannelWrite(c);
      if (Door.StatusLineOn && pc::WhereY() > kLastTextLine) {
        LocalScrollCheck();
        pc::GotoXY(pc::WhereX(), kLastTextLine);
      }
    }
    if (poll_stop_keys && Door.StopKeysOn && StopKeyPressed()) return true;
  }
  return false;
}

void RestoreTextColor(const Display& d) {
  if (d.text_color != 0) SetColor(0, d.text_color, 0);
}

// The page check after a line. True when the caller answered N.
bool PageCheck(Display& d) {
  if (d.prompt_color == 0 || d.no_pause || d.line_counter + 1 <= Door.ScreenLength) return false;
  d.line_counter = 0;
  if (d.pause_style == 1) {
    if (Door.StatusLineOn) LocalScrollCheck();
    SetColor(0, d.prompt_color, 0);
    PromptKey("---PAUSED---", d.prompt_color);
    RestoreTextColor(d);
  } else if (d.pause_style == 2) {
    SetColor(0, d.prompt_color, 0);
    Print(0, d.prompt_color, 0, "More? (Y,n) ");
    uint8_t answer;
    do {
      answer = UpCase(GetKey());
      if (answer == kCr) answer = 'Y';
    } while (answer != 'Y' && answer != 'N');
    for (int i = 0; i < 12; ++i) BackErase(' ');
    RestoreTextColor(d);
    return answer == 'N';
  }
  return false;
}

// Reads one line: it ends at CR, at LF or at CR LF (a file written on
// Linux ends its lines with LF alone, and the viewer, TAVLIN.CFG and the
// catalogues read it that way too). The first 255 characters are kept, the
// rest of a longer line is skipped. The reader's end of file comes at the end
// of the data or at a Ctrl-Z. A file read as UTF-8 is decoded to CP437
// before the cut, so no character is split and its codes stay as written.
std::string ReadDisplayLine(dos::TextReader& file, bool utf8) {
  if (!utf8) return file.ReadLine(kLineMax);
  return pc::Utf8LineToCp437(file.ReadLine(pc::kUtf8LineBytes), kLineMax);
}

void ReloadExitInfo() {
  // Not cut to a DOS path length: a host BBS directory may be longer. The
  // spelling read at start is read again, never another one beside it.
  const std::string name =
      Door.ExitInfoPath.empty() ? Cut255(Door.BbsDirectory + "exitinfo.bbs") : Door.ExitInfoPath;
  if (!FileExists(name)) dos::Halt(5);
  std::unique_ptr<dos::RecordFile> file =
      dos::RecordFile::Open(name, kExitInfoSize, dos::OpenMode::kReadOnly);
  file->Read(Door.ExitInfoRecord.bytes);
  file->Close();
}

// The file to open: directory and name, upper case, and ".ANS" (for an ANSI
// caller, when it exists; colours and paging then off) or ".ASC" added to a
// name without a dot.
std::string ResolveName(const std::string& file_name, const std::string& directory, Display& d) {
  bool ansi_variant = false;
  const std::string name = DisplayFileName(file_name, directory, Door.AnsiGraphics, &ansi_variant);
  if (ansi_variant) d.text_color = d.pause_style = d.prompt_color = 0;
  return name;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

size_t ShowFileCodeLength(const std::string& line, size_t p) {
  if (p >= line.size()) return 0;
  const uint8_t c = static_cast<uint8_t>(line[p]);
  if (c != 6 && c != 11) return 0;
  // A code cut off by the end of the line is the control character alone.
  if (p + 1 >= line.size()) return 1;
  const char letter = line[p + 1];
  if (c == 11 && (letter == ']' || letter == '[')) {
    const size_t wanted = letter == ']' ? 3 : 2;
    const size_t left = line.size() - (p + 2);
    return 2 + (left < wanted ? left : wanted);
  }
  return 2;
}

std::string DisplayFileName(const std::string& file_name, const std::string& directory, bool ansi,
                            bool* ansi_variant) {
  *ansi_variant = false;
  std::string name = file_name;
  if (!directory.empty()) name = AddBackslash(directory) + name;
  name = UpperText(name);
  if (name.find('.') != std::string::npos) return name;
  if (ansi && FileExists(Cut255(name + ".ANS"))) {
    *ansi_variant = true;
    return Cut255(name + ".ANS");
  }
  return Cut255(name + ".ASC");
}

DisplayLineOutline OutlineDisplayLine(const std::string& line) {
  DisplayLineOutline outline;
  Display d;
  d.outline = &outline;
  d.line = line.substr(0, kLineMax);
  for (d.p = 0; d.p < d.line.size(); ++d.p) {
    d.piece.clear();
    TurnCharacter(d);
    outline.Text += d.piece;
  }
  return outline;
}

void SetHexColor(const std::string& code) {
  // A digit that is not hexadecimal leaves its half of the colour (the
  // background with blink, or the foreground) as it is.
  Color color = Door.CurrentColor;
  const int background = code.size() > 0 ? HexDigit(code[0]) : -1;
  const int foreground = code.size() > 1 ? HexDigit(code[1]) : -1;
  if (background >= 0) {
    color.blink = background >= 8 ? 1 : 0;
    color.background = static_cast<uint8_t>(background >= 8 ? background - 8 : background);
  }
  if (foreground >= 0) color.foreground = static_cast<uint8_t>(foreground);
  Door.CurrentColor = color;
  SetColor(color.background, color.foreground, color.blink);
}

bool (*ShowFileReadsUtf8)(const std::string& path) = nullptr;

void ShowFile(uint8_t text_color, uint8_t pause_style, uint8_t prompt_color,
              const std::string& file_name, const std::string& directory) {
  Display d;
  d.text_color = text_color > 15 ? 0 : text_color;
  d.pause_style = pause_style > 2 ? 0 : pause_style;
  d.prompt_color = prompt_color > 15 ? 0 : prompt_color;

  if (Door.StatusLineOn) UpdateStatusLine();
  if (Door.ReadExitInfo) ReloadExitInfo();
  d.flags1 = FlagsToString(Record()[exitinfo::kAttributeBits]);
  d.flags2 = FlagsToString(Record()[exitinfo::kAttributeBits2]);

  const std::string name = ResolveName(Cut255(file_name), Cut255(directory), d);
  try {
    d.file = dos::TextReader::Open(name);
    d.utf8 = ShowFileReadsUtf8 != nullptr && ShowFileReadsUtf8(name);
  } catch (const dos::RunTimeFault&) {
    Print(0, 1, 0, "ShowFile Error: missing file: ");
    PrintLn(0, 5, 0, name);
    return;
  }

  RestoreTextColor(d);
  while (!d.file->Eof()) {
    ++d.line_counter;
    d.line = ReadDisplayLine(*d.file, d.utf8);
    if (d.line.empty()) {
      SendPiece("\r\n", false);
    } else {
      for (d.p = 0; d.p < d.line.size(); ++d.p) {
        d.piece.clear();
        TurnCharacter(d);
        if (LastOfLine(d)) d.piece += "\r\n";
        // A stop key ends the display at once; the file closes with d.
        if (SendPiece(d.piece, true)) return;
      }
    }
    // Local text that ran over the status bar does not stay there.
    if (Door.StatusLineOn) RepairStatusBar();
    if (PageCheck(d)) return;
  }
  d.file->Close();
  d.file.reset();
  if (Door.StatusLineOn) UpdateStatusLine();
}
