// The sysop's status bar on lines 24 and 25 of the local screen: the fixed
// texts of pages 1 and 2 (built once from the drop files), page 3 (rebuilt at
// every drawing), the tilde codes filled in with current values, and the
// drawing itself, straight into the video buffer at black on light grey
// without moving the local cursor.
#include "kit/console/status_line.h"

#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/multi_node.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/window.h"
#include "kit/terminal/startup.h"
#include "platform/pc/console.h"

namespace {

constexpr int kBarWidth = 78;
constexpr uint8_t kBarAttr = 0x70;
constexpr int kFirstBarLine = kStatusFirstLine;

// What the last drawing put on lines 24 and 25 (from column 2), so that the
// bar can be put back when local text ran over it.
std::string g_drawn[2];
bool g_drawn_valid = false;

std::string Cut(const std::string& s, size_t width) {
  return s.size() > width ? s.substr(0, width) : s;
}

// The value a tilde code stands for, or false when the letter is no code.
bool CodeValue(char letter, std::string* value) {
  switch (letter) {
    case 'R':
      *value = PadRight(IntToText(Door.TimeLeft) + " Min", 8);
      return true;
    case 'S':
      *value = PadRight(IntToText(Door.SecurityLevel), 5);
      return true;
    case 'C':
      *value = LeftText(TimeString(), 5);
      return true;
    case 'A':
      *value = Door.AnsiGraphics ? "[ANSI]" : "      ";
      return true;
    case 'B':
      // The speed as the rest of the door takes it ("57600,N,8,1" shows
      // 57600, not the line settings); a text that is no number shows its
      // first word ("Local Bps").
      *value = PadRight(SpeedWordOf(Door.BaudText) + " Bps", 10);
      return true;
    default:
      return false;
  }
}

// Replaces every tilde code of a status text by its value; a tilde that is
// not followed by a code letter (or ends the text) becomes "?". The search
// always starts at the first tilde left, so a value holding a tilde is
// handled too; a value that would bring back its own code at the same place
// is not expanded a second time, so the loop always ends.
std::string ExpandCodes(std::string text) {
  size_t last_expanded = std::string::npos;
  for (;;) {
    const size_t at = text.find('~');
    if (at == std::string::npos) break;
    std::string value;
    if (at != last_expanded && at + 1 < text.size() && CodeValue(text[at + 1], &value)) {
      text = Cut(text.substr(0, at) + value + text.substr(at + 2), kBarWidth);
      last_expanded = at;
    } else {
      text[at] = '?';
    }
  }
  return text;
}

// Page 3: the start of the program, the clock and, when the exit
// information is read, the caller's four flag sets; then the snoop state.
void BuildPageThree() {
  Door.StatusTexts[0][3] = "Program started on: " + Door.StartDate + " at " +
                           LeftText(Door.StartTime, 5) + "   Current Time : ~C   ~R Left";
  std::string flags;
  if (Door.ReadExitInfo) {
    flags = "Flags:  A:[" + Door.UserFlags[1] + "]  B:[" + Door.UserFlags[2] + "]  C:[" +
            Door.UserFlags[3] + "]  D:[" + Door.UserFlags[4] + "]   [Snoop ";
  } else {
    flags = "Flags:  A:[        ]  B:[        ]  C:[        ]  D:[        ]   [Snoop ";
  }
  Door.StatusTexts[1][3] = flags + (Door.SnoopOn ? "ON" : "OFF") + "]";
}

void DrawBar() {
  DrawBox(1, kFirstBarLine, 80, kFirstBarLine + 1, 0, 7, 0);
  VideoWrite(2, kFirstBarLine, kBarAttr, g_drawn[0]);
  VideoWrite(2, kFirstBarLine + 1, kBarAttr, g_drawn[1]);
}

}  // namespace

void BuildStatusTexts() {
  const std::string name = ProperCase(Door.UserName);
  const std::string city = ProperCase(Door.UserCity);
  const int blanks =
      50 - static_cast<int>(Door.UserCity.size()) - static_cast<int>(Door.UserName.size());
  Door.StatusTexts[0][1] = name + " of " + city + " at ~B" +
                           CharString(static_cast<int16_t>(blanks), ' ') + "[Line " +
                           Door.LineNumber + "]";
  Door.StatusTexts[1][1] = "Security: ~S  Time : ~R     ~A              " +
                           PadLeft(TrimRight(LeftText(Door.ProgramTitle, 20)), 20);
  Door.StatusTexts[0][2] = "BBS Name:   " + ProperCase(Door.BbsName);
  Door.StatusTexts[1][2] = "Sysop Name: " + ProperCase(Door.SysopName);
}

void UpdateStatusLine() {
  if (Door.CheckNodeMessages) NodeMessageCheck();
  RaxitCheck();

  const int column = pc::WhereX();
  const int line = pc::WhereY();
  BuildPageThree();
  // A page number outside 1..10 has no texts: the bar is drawn empty.
  const int page = Door.StatusPage;
  const bool known = page >= 1 && page <= 10;
  for (int i = 0; i < 2; ++i) {
    g_drawn[i] = known ? ExpandCodes(Door.StatusTexts[i][page]) : std::string();
  }
  g_drawn_valid = true;
  DrawBar();
  pc::GotoXY(column, line);
}

void RepairStatusBar() {
  if (!g_drawn_valid) return;
  std::vector<uint8_t> cells(2 * 80 * 2);
  GetBlock(1, kFirstBarLine, 80, kFirstBarLine + 1, cells);
  // The bar as drawn: a blank in column 1, the text from column 2, blanks to
  // column 80, everything in the bar's attribute.
  bool intact = cells.size() == 2 * 80 * 2;
  for (int i = 0; intact && i < 2; ++i) {
    for (int c = 1; c <= 80; ++c) {
      const size_t at = static_cast<size_t>((i * 80 + c - 1) * 2);
      const size_t k = static_cast<size_t>(c - 2);
      const uint8_t want =
          (c >= 2 && k < g_drawn[i].size()) ? static_cast<uint8_t>(g_drawn[i][k]) : ' ';
      if (cells[at] != want || cells[at + 1] != kBarAttr) {
        intact = false;
        break;
      }
    }
  }
  if (!intact) DrawBar();
}

void ForgetStatusBarForTests() {
  g_drawn[0].clear();
  g_drawn[1].clear();
  g_drawn_valid = false;
}
