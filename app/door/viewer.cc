// The topic viewer. ANSI callers get a full-screen pager: a header with the
// caller's name, place, speed and minutes, a page of the file and two footer
// bars with the key help; they move by page, by line on fast connections, to
// the top or the bottom (keypad digits, or the cursor keys of today's
// terminals and of the sysop's keyboard), and leave with T (topics) or S /
// ESC ESC (the door).
// Other callers get the file through ShowFile.
//
// While the file is sized the offset of every line is recorded (line_index),
// so every page costs the same wherever it lies in the file; the pages shown
// are those of reopening the file and reading past TopLine lines.
#include "app/door/viewer.h"

#include <memory>
#include <string>
#include <vector>

#include "app/door/door.h"
#include "app/library/library.h"
#include "app/library/line_index.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/show_file.h"
#include "kit/console/status_line.h"
#include "kit/terminal/caller_terminal.h"
#include "kit/terminal/escape_keys.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/line_input.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/wait.h"

ViewerState Viewer;
ViewerMarker* ViewerSearch = nullptr;

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kArrowUp = 0x18;
constexpr uint8_t kArrowDown = 0x19;
constexpr int kNotFoundMs = 1000;

const char kFastHelp[] =
    "(8,\x18)Up, (2,\x19)Down, (9)PgUp, (3)PgDn, (7,Home)Top, (1,End)Bottom";
const char kSlowHelp[] = "(9)PgUp, (3)PgDn, (7,Home)Top, (1,End)Bottom";
const char kExitHelp[] = "Press (S) or [ESC] twice to Exit, [T] for Topics";
const char kFindHelp[] = "Press (S) or [ESC] twice to Exit, [T] for Topics, [F] Find next";

int L() { return Door.ScreenLength; }

std::string Centred(const std::string& text) { return CenterText(text, 79); }

// Line-by-line scrolling is offered locally and from MinScrollSpeed up.
bool FastLine() { return Door.LocalMode || ConnectSpeed >= Config.MinScrollSpeed; }

int32_t LastTop() {
  const int32_t top = Viewer.TotalLines - Viewer.PageLines;
  return top < 0 ? 0 : top;
}

bool IsViewerKey(uint8_t key) {
  switch (key) {
    case kArrowUp:
    case kArrowDown:
    case '1':
    case '2':
    case '3':
    case '7':
    case '8':
    case '9':
    case 'S':
    case 'T':
    case 's':
    case 't':
      return true;
    case 'F':
    case 'f':
      return ViewerSearch != nullptr;
    default:
      return false;
  }
}

// The line of the file a search put on top: redrawn without its colour
// codes in the highlight colours, until the next key redraws the page.
int32_t MarkedLine = -1;
// The line the last jump of F went to.
int32_t FoundLine = -1;
bool FindNextAsked = false;

void PutLineOnTop(int32_t line) {
  Viewer.TopLine = line < LastTop() ? line : LastTop();
  MarkedLine = line;
  FoundLine = line;
}

void DrawMark(TopicLines* lines) {
  const int32_t row = MarkedLine - Viewer.TopLine;
  if (MarkedLine < 0 || row < 0 || row >= Viewer.PageLines) return;
  std::string text = ViewerSearch != nullptr
                         ? ViewerSearch->PlainText(ReadLineAt(lines, MarkedLine))
                         : std::string();
  if (text.size() > 78) text.resize(78);
  AnsiGotoXY(static_cast<int>(row) + 2, 1);
  ClearToEol(0, Config.ViewTextColor, 0);
  Print(1, 7, 0, text + " ");
}

// An ESC that started no sequence: a second ESC leaves the door, any other
// key after it does nothing.
void EscapeAlone() {
  if (GetKey() == kEsc) {
    Viewer.LeaveViewer = true;
    LeaveFlag = true;
  }
}

// The action of a key (a character the viewer takes); `fast` says whether
// line-by-line scrolling is offered.
void ActOnKey(uint8_t key, bool fast) {
  switch (key) {
    case 'S':
    case 's':
      Viewer.LeaveViewer = true;
      LeaveFlag = true;
      break;
    case 'T':
    case 't':
      Viewer.LeaveViewer = true;
      LeaveFlag = false;
      break;
    case '2':
    case kArrowDown:
      if (fast) ScrollBy(+1);
      break;
    case '8':
    case kArrowUp:
      if (fast) ScrollBy(-1);
      break;
    case '7':
      Viewer.TopLine = 0;
      break;
    case '1':
      Viewer.TopLine = LastTop();
      break;
    case '9':
      ScrollBy(static_cast<int16_t>(-Viewer.PageLines));
      break;
    case '3':
      ScrollBy(Viewer.PageLines);
      // Not yet at the last page: the next page follows on from this one.
      if (Viewer.TopLine < Viewer.TotalLines - Viewer.PageLines) Viewer.NeedSeek = false;
      break;
    case 'F':
    case 'f':
      FindNextAsked = true;
      break;
    default:
      break;
  }
}

// A cursor key does what its keypad digit does; Up and Down scroll whatever
// the line's speed, as the ANSI cursor sequences always did.
void ActOnCursorKey(pc::CursorKey key) {
  switch (key) {
    case pc::CursorKey::kUp:
      ScrollBy(-1);
      break;
    case pc::CursorKey::kDown:
      ScrollBy(+1);
      break;
    case pc::CursorKey::kPgUp:
      ActOnKey('9', true);
      break;
    case pc::CursorKey::kPgDn:
      ActOnKey('3', true);
      break;
    case pc::CursorKey::kHome:
      ActOnKey('7', true);
      break;
    case pc::CursorKey::kEnd:
      ActOnKey('1', true);
      break;
    case pc::CursorKey::kNone:
      break;
  }
}

// One page from the line at `next`: file text in the viewer colour, then
// blank rows when the file ends before the page does.
void DrawPage(TopicLines* lines, int32_t* next) {
  int rows = 0;
  bool at_end = false;
  do {
    const std::string line = ReadLineAt(lines, *next);
    if (*next < Viewer.TotalLines) ++*next;
    at_end = *next >= Viewer.TotalLines;
    ClearToEol(0, Config.ViewTextColor, 0);
    PrintLn(0, Config.ViewTextColor, 0, line);
    ++rows;
    if (*next > Viewer.FurthestLine) Viewer.FurthestLine = *next;
  } while (!at_end && rows < Viewer.PageLines);
  if (at_end) {
    while (rows < Viewer.PageLines) {
      ClearToEol(0, 7, 0);
      NewLine();
      ++rows;
    }
  }
}

}  // namespace

void ClearToEol(uint8_t background, uint8_t foreground, uint8_t blink) {
  Print(background, foreground, blink, "\x1B[K");
}

namespace {

// Tells the usage log a topic was opened, and, however the viewer is left
// (a key, or a hang-up or time-out unwinding through it), that it was left.
class TopicVisit {
 public:
  explicit TopicVisit(const TopicOpening& opening) : opening_(opening) {
    if (Usage == nullptr) return;
    started_ = dos::CurrentClock().MonotonicMs();
    Usage->TopicOpened(opening_);
  }
  ~TopicVisit() {
    if (Usage == nullptr) return;
    TopicStay stay;
    stay.Milliseconds = dos::CurrentClock().MonotonicMs() - started_;
    if (Door.AnsiGraphics) {
      stay.FurthestLine = Viewer.FurthestLine;
      stay.LineCount = Viewer.TotalLines;
    }
    // A destructor that may run while a hang-up unwinds: nothing leaves it.
    try {
      Usage->TopicLeft(opening_, stay);
    } catch (...) {
    }
  }
  TopicVisit(const TopicVisit&) = delete;
  TopicVisit& operator=(const TopicVisit&) = delete;

 private:
  const TopicOpening& opening_;
  int64_t started_ = 0;
};

}  // namespace

void ShowTopic(const std::string& name) {
  TopicOpening opening;
  opening.Name = name;
  ShowTopic(name, opening);
}

void ShowTopic(const std::string& name, const TopicOpening& opening) {
  TopicVisit visit(opening);
  ClearScreen();
  if (Door.AnsiGraphics) {
    DisplayFile(name);
  } else {
    ShowPlainTopic(name);
  }
  Door.StatusLineOn = true;
  UpdateStatusLine();
}

void ShowPlainTopic(const std::string& name) {
  PrintLn(0, 15, 0, Centred("Press [S] to Stop"));
  NewLine();
  KeySet stop;
  stop.set('S');
  EnableStopKeys(false, stop);
  ShowFile(7, 1, 7, TrimRight(name), Config.TextPath);
  NewLine();
  DisableStopKeys();
  PromptKey("Press (Enter) to continue:", 7);
}

bool FileOpens(const std::string& path) {
  try {
    if (dos::IsDirectory(path)) return false;
    std::unique_ptr<dos::TextReader> file = dos::TextReader::Open(path);
    file->Close();
    return true;
  } catch (const dos::RunTimeFault&) {
    return false;
  }
}

std::vector<std::string> TopicFileNames(const std::string& name) {
  const std::string base = Config.TextPath + TrimRight(name);
  return {base, base + ".ANS", base + ".ASC"};
}

std::string ResolveTopicFile(const std::string& name) {
  const std::vector<std::string> names = TopicFileNames(name);
  if (FileOpens(names[0])) return names[0];
  if (FileOpens(names[1])) return names[1];
  return names[2];
}

void ScrollBy(int16_t delta) {
  int32_t top = Viewer.TopLine + delta;
  if (top > Viewer.TotalLines - Viewer.PageLines) top = Viewer.TotalLines - Viewer.PageLines;
  if (top < 0) top = 0;
  Viewer.TopLine = top;
}

void DrawFooterBars() {
  AnsiGotoXY(L() - 1, 1);
  ClearToEol(7, 0, 0);
  AnsiGotoXY(L(), 1);
  ClearToEol(7, 0, 0);
}

void ShowTimeLeft() {
  if (Viewer.TimeShown && Door.TimeLeft == Viewer.TimeLastShown) return;
  AnsiGotoXY(1, 71);
  // Three columns: more than 999 minutes shows as 999, never as a cut number.
  const int32_t shown = Door.TimeLeft > 999 ? 999 : Door.TimeLeft;
  Print(7, 0, Door.TimeLeft < 5 ? 1 : 0, PadLeft(IntToText(shown), 3));
  Viewer.TimeShown = true;
  Viewer.TimeLastShown = Door.TimeLeft;
}

void DrawViewerHeader() {
  Door.StatusLineOn = false;
  ClearScreen();
  AnsiGotoXY(1, 1);
  ClearToEol(7, 0, 0);
  AnsiGotoXY(1, 1);
  // A drop file without a city (DOOR32.SYS, an empty DORINFO line 9) leaves
  // no gap: "NAME at SPEED baud".
  const std::string from =
      Door.UserCity.empty() ? std::string() : " from " + ProperCase(Door.UserCity);
  PrintLn(7, 0, 0, ProperCase(Door.UserName) + from + " at " + IntToText(ConnectSpeed) + " baud");
  AnsiGotoXY(1, 65);
  PrintLn(7, 0, 0, "Time:");
  ShowTimeLeft();
  DrawFooterBars();
}

void ViewerPrompt() {
  Viewer.NeedSeek = true;
  const bool fast = FastLine();
  AnsiGotoXY(L() - 1, 1);
  ClearToEol(7, 0, 0);
  Print(7, 0, 0, Centred(fast ? kFastHelp : kSlowHelp));
  AnsiGotoXY(L(), 1);
  ClearToEol(7, 0, 0);
  Print(7, 0, 0, Centred(ViewerSearch != nullptr ? kFindHelp : kExitHelp));

  // Keys are dropped until one the viewer takes: a viewer key, a cursor key
  // (from the caller's line or the sysop's cursor block), or an ESC with
  // what follows it.
  CursorKeyRead read;
  do {
    read = ReadKeyOrCursor();
  } while (read.kind == CursorKeyRead::Kind::kChar && !IsViewerKey(read.ch));

  switch (read.kind) {
    case CursorKeyRead::Kind::kChar:
      ActOnKey(read.ch, fast);
      break;
    case CursorKeyRead::Kind::kCursor:
      ActOnCursorKey(read.cursor);
      break;
    case CursorKeyRead::Kind::kEscape:
      EscapeAlone();
      break;
    case CursorKeyRead::Kind::kIgnored:
      break;  // a sequence of no key of ours: the same page again
  }
  AnsiGotoXY(2, 1);
}

void DisplayFile(const std::string& name) {
  TakeCallerScreenLength();
  Viewer = ViewerState();
  // A screen too short for the layout still shows one line per page.
  Viewer.PageLines = static_cast<int16_t>(L() - 3 < 1 ? 1 : L() - 3);
  const std::string path = ResolveTopicFile(name);
  if (!FileOpens(path)) {
    ClearScreen();
    PrintLn(0, Config.PromptColor, 1, "DisplayFile Error! File not Found!");
    dos::Delay(kNotFoundMs);
    return;
  }

  DrawViewerHeader();
  AnsiGotoXY(L(), 1);
  Print(7, 0, 0, "\x1B[K" + Centred("Sizing File..."));
  TopicLines lines;
  // Sizing a large topic takes a while: the caller sees the message first,
  // and a hang-up or a signal meanwhile ends the door at once, as in any
  // wait.
  dos::RunBeforeBlockHooks();
  OpenTopicLines(path, &lines, [] {
    dos::LookForHangUp();
    CheckTime();
  });
  Viewer.TotalLines = LineCount(lines);
  Viewer.TopLine = 0;
  MarkedLine = FoundLine = -1;
  FindNextAsked = false;
  const int32_t open_line = ViewerSearch != nullptr ? ViewerSearch->OpenLine() : -1;
  if (open_line >= 0 && open_line < Viewer.TotalLines) PutLineOnTop(open_line);

  int32_t next = 0;  // the line the next page read would give
  while (!Viewer.LeaveViewer) {
    if (Viewer.NeedSeek) {
      next = Viewer.TopLine < Viewer.TotalLines ? Viewer.TopLine : Viewer.TotalLines;
    }
    ShowTimeLeft();
    AnsiGotoXY(L(), 1);
    DrawFooterBars();
    Print(7, 0, 0, "\x1B[K" + Centred("Displaying File..."));
    AnsiGotoXY(2, 1);
    DrawPage(&lines, &next);
    DrawMark(&lines);
    MarkedLine = -1;
    ViewerPrompt();
    if (FindNextAsked && ViewerSearch != nullptr) {
      FindNextAsked = false;
      const int32_t line = ViewerSearch->NextLine(&lines, FoundLine);
      if (line >= 0) PutLineOnTop(line);
    }
  }
  AnsiClearScreen(7);
  NewLine();
  CloseTopicLines(&lines);
}
