// The topic menu: the loaded catalogue as numbered pages under the configured
// header. ANSI callers move a highlight bar with 8 and 2 (or Up and Down)
// and may type a two-digit number; other callers type their choice on a line. Topics go to
// the viewer, "*" entries load a sub-catalogue.
#include "app/door/menu.h"

#include <string>
#include <vector>

#include "app/door/door.h"
#include "app/door/usage_events.h"
#include "app/door/viewer.h"
#include "app/library/catalogue.h"
#include "app/library/library.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/caller_terminal.h"
#include "kit/terminal/escape_keys.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/line_input.h"
#include "kit/terminal/output.h"
#include "platform/dos/wait.h"

MenuState Menu;

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDelete = 127;  // what today's Backspace key sends
constexpr uint8_t kEnter = 13;
constexpr int kMessageMs = 2000;
const char kCursorUp[] = "\x1B[A";

int L() { return Door.ScreenLength; }
int N() { return Catalogue.EntryCount; }

bool ListLongerThanOnePage() { return N() > L() - 7; }
bool LastPageOnScreen() { return FirstShown > N(); }
bool EntriesFollowPage() { return FirstShown <= N(); }

std::string Centred(const std::string& text) { return CenterText(text, 79); }

std::string EntryNumber(int entry) { return " " + PadLeft(IntToText(entry), 2) + ". "; }

// The keys tools added, in the order they were added.
std::vector<MenuKey>& MenuKeys() {
  static std::vector<MenuKey> keys;
  return keys;
}

bool KeyOffered(const MenuKey& key) { return key.Offered == nullptr || key.Offered(); }

// The place in MenuKeys of the offered key typed (either case); -1 when none.
int OfferedKey(uint8_t typed) {
  const char upper = UpperChar(static_cast<char>(typed));
  const std::vector<MenuKey>& keys = MenuKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].Key == upper && KeyOffered(keys[i])) return static_cast<int>(i);
  }
  return -1;
}

// The prompts name the keys on offer ("[F] to find, "); in the results [E]
// goes back.
std::string KeyWords() {
  std::string words;
  for (const MenuKey& key : MenuKeys()) {
    if (KeyOffered(key)) words += std::string(key.Words) + ", ";
  }
  return words;
}
std::string ExitWords() { return Menu.Results ? "[E] to go back" : "[E] to exit"; }

const std::string& Description(int entry) {
  static const std::string none;
  if (entry < 1 || entry > kMaxEntries) return none;
  return Catalogue.EntryDescription[entry];
}

// The page capacity S: one more than the entries a page holds. A screen too
// short for the layout still gets one entry per page.
void ComputePageCapacity() {
  Menu.PageCapacity = N() + 1 < L() - 6 ? N() + 1 : L() - 6;
  if (Menu.PageCapacity < 2) Menu.PageCapacity = 2;
}

// The highlight bar must show the entry listed on its row. When the list is
// drawn from another start than the cursor expects (after a topic or [T]
// answered N on a later page), an entry still on the page keeps the bar and
// gets its row; otherwise the bar goes to the page's first entry.
void FitCursorToPage() {
  const int first = FirstShown;
  int last = first + Menu.PageCapacity - 2;
  if (last > N()) last = N();
  if (Menu.CursorEntry >= first && Menu.CursorEntry <= last) {
    Menu.CursorRow = Menu.CursorEntry - first + 1;
  } else {
    Menu.CursorEntry = first;
    Menu.CursorRow = 1;
  }
}

void DrawHighlight() {
  AnsiGotoXY(Menu.CursorRow + 3, 0);
  Print(1, 7, 0, EntryNumber(Menu.CursorEntry) + Description(Menu.CursorEntry) + " ");
}

void DrawRowUnhighlighted() {
  AnsiGotoXY(Menu.CursorRow + 3, 0);
  Print(0, Config.PromptColor, 0, EntryNumber(Menu.CursorEntry));
  Print(0, Config.DescColor, 0, Description(Menu.CursorEntry) + " ");
}

// Keys upper-cased and dropped until Y or N; true for Y.
bool AskYesNo(const std::string& question) {
  Print(0, Config.PromptColor, 0, question);
  for (;;) {
    const uint8_t key = static_cast<uint8_t>(UpperChar(static_cast<char>(GetKey())));
    if (key == 'Y') {
      PrintLn(0, Config.PromptColor, 0, "Yes");
      return true;
    }
    if (key == 'N') {
      PrintLn(0, Config.PromptColor, 0, "No");
      return false;
    }
  }
}

// Moves the cursor up over the prompt lines before a question.
void CursorUpTwoAndClear() {
  Print(0, Config.PromptColor, 0, std::string(kCursorUp) + kCursorUp);
  ClearToEol(0, Config.PromptColor, 0);
  NewLine();
  ClearToEol(0, Config.PromptColor, 0);
}

// The page on screen is drawn again from its first entry, the highlight
// where it was.
void SamePageAgain() {
  const int start = FirstShown - Menu.PageDrawn + 1;
  FirstShown = static_cast<uint8_t>(FirstShown - Menu.PageDrawn < 1 ? 1 : start);
  Menu.NewList = false;
}

// [E]: true when the caller confirms leaving.
bool ConfirmExit() {
  if (Door.AnsiGraphics) {
    if (ListLongerThanOnePage() && LastPageOnScreen()) {
      CursorUpTwoAndClear();
    } else {
      Print(0, Config.PromptColor, 0, kCursorUp);
      ClearToEol(0, Config.PromptColor, 0);
    }
  }
  if (AskYesNo("Are you sure [Y/N] ? ")) return true;
  SamePageAgain();
  return false;
}

// [T]: back to the top, or to the page before the one on screen.
void ReturnToTop() {
  if (Door.AnsiGraphics) CursorUpTwoAndClear();
  if (AskYesNo("Return to top of list? [Y/N] ")) {
    FirstShown = 1;
  } else {
    const int start = FirstShown - Menu.PageCapacity + 1;
    FirstShown = static_cast<uint8_t>(FirstShown - Menu.PageCapacity < 1 ? 1 : start);
  }
}

bool IsAnswer(const Choice& choice) {
  if (choice.kind == ChoiceKind::kEntry) return choice.entry >= 1 && choice.entry <= N();
  return choice.kind != ChoiceKind::kNone;
}

// A typed text as an entry number 1..N; 0 when it is not one.
int EntryFromText(const std::string& text, bool* converts) {
  int32_t value = 0;
  *converts = ParseInteger(text, &value);
  if (!*converts || value < 1 || value > N()) return 0;
  return value;
}

// A character typed at the menu. A lone ESC is dropped (the key after it is
// a key of its own), and so is every sequence that names no cursor key.
// Cursor keys are dropped too unless `cursor_keys`, which takes Up and Down
// as the bar keys 8 and 2 and PgDn as M (which the menu ignores where it is
// not offered); PgUp, Home and End do nothing at the menu.
uint8_t ReadMenuKey(bool cursor_keys) {
  for (;;) {
    const CursorKeyRead read = ReadKeyOrCursor();
    if (read.kind == CursorKeyRead::Kind::kChar) return read.ch;
    if (read.kind != CursorKeyRead::Kind::kCursor || !cursor_keys) continue;
    switch (read.cursor) {
      case pc::CursorKey::kUp:
        return '8';
      case pc::CursorKey::kDown:
        return '2';
      case pc::CursorKey::kPgDn:
        return 'M';
      default:
        break;
    }
  }
}

}  // namespace

void AddMenuKey(const MenuKey& key) {
  for (MenuKey& known : MenuKeys()) {
    if (known.Key == key.Key) {
      known = key;
      return;
    }
  }
  MenuKeys().push_back(key);
}

void ClearPromptLines(uint8_t foreground) {
  AnsiGotoXY(L() - 2, 0);
  ClearToEol(0, foreground, 0);
  NewLine();
  ClearToEol(0, foreground, 0);
}

void DrawMenuPage() {
  ComputePageCapacity();
  ClearScreen();
  if (FirstShown < 1 || FirstShown > N()) FirstShown = 1;
  const int page_start = FirstShown;
  const std::string& header = Menu.Results ? Menu.Header : Config.MenuHeader.str();
  PrintLn(0, Config.HeaderColor, 0, Centred(header));
  PrintLn(0, Config.UnderlineColor, 0,
          Centred(CharString(static_cast<int16_t>(header.size()), '-')));
  NewLine();
  int row = 1;
  do {
    Print(0, Config.PromptColor, 0, EntryNumber(FirstShown));
    PrintLn(0, Config.DescColor, 0, Description(FirstShown));
    ++FirstShown;
    ++row;
  } while (row < Menu.PageCapacity && FirstShown <= N());
  Menu.PageDrawn = FirstShown - page_start + 1;
}

void MenuPrompt() {
  AnsiGotoXY(L() - 2, 0);
  PrintLn(0, Config.PromptColor, 0,
          Centred("Enter your choice, " + KeyWords() + "or " + ExitWords()));
  if (!ListLongerThanOnePage()) return;
  if (LastPageOnScreen()) {
    PrintLn(0, Config.PromptColor, 0, Centred("[T] will take you to the top of the list"));
  } else {
    PrintLn(0, Config.PromptColor, 0,
            Centred("[T] will take you to the top of the list, [M] for more choices"));
  }
}

int NumberEntry(uint8_t first_key) {
  const uint8_t prompt = Config.PromptColor;
  DrawRowUnhighlighted();
  ClearPromptLines(7);
  AnsiGotoXY(L() - 2, 0);
  Print(0, prompt, 0, "Enter File Number to View: ");
  Print(1, 0, 0, "   ");
  AnsiGotoXY(L() - 2, 28);
  const std::string first(1, static_cast<char>(first_key));
  Print(1, 7, 0, first);

  std::string text;
  const uint8_t second = ReadMenuKey(false);
  if (second == kBackspace || second == kDelete) {
    Print(1, 7, 0, "\b \b");
    text = InputLine("", 0, 2);
  } else if (second == kEnter) {
    text = first;
  } else {
    text = first + static_cast<char>(second);
  }

  bool converts = false;
  const int entry = EntryFromText(text, &converts);
  if (!converts) {
    ClearPromptLines(7);
    AnsiGotoXY(L() - 2, 0);
    AnsiGotoXY(L() - 2, 0);
    Print(0, prompt, 0, Centred("Error in user input!"));
    dos::Delay(kMessageMs);
    AnsiGotoXY(L() - 2, 0);
    MenuPrompt();
    return 0;
  }
  if (entry == 0) {
    ClearPromptLines(7);
    AnsiGotoXY(L() - 2, 0);
    AnsiGotoXY(L() - 2, 0);
    PrintLn(0, prompt, 0, Centred("Not a valid File Number"));
    dos::Delay(kMessageMs);
    AnsiGotoXY(L() - 2, 0);
    ClearToEol(0, 7, 0);
    AnsiGotoXY(L() - 2, 0);
    MenuPrompt();
    return 0;
  }
  return entry;
}

Choice CursorMenu() {
  Choice choice;
  MenuPrompt();
  while (!IsAnswer(choice)) {
    if (Menu.Highlight) DrawHighlight();
    const uint8_t key = ReadMenuKey(true);
    if (key == '8') {
      if (Menu.CursorRow > 1) {
        DrawRowUnhighlighted();
        --Menu.CursorEntry;
        --Menu.CursorRow;
        Menu.Highlight = true;
      } else {
        Menu.Highlight = false;
      }
    } else if (key == '2') {
      if (Menu.CursorEntry < N() && Menu.CursorRow + 1 < Menu.PageCapacity) {
        DrawRowUnhighlighted();
        ++Menu.CursorEntry;
        ++Menu.CursorRow;
        Menu.Highlight = true;
      } else {
        Menu.Highlight = false;
      }
    } else if (key == kEnter) {
      choice = {ChoiceKind::kEntry, Menu.CursorEntry};
    } else if (key == 'M' || key == 'm') {
      if (EntriesFollowPage()) {
        choice.kind = ChoiceKind::kMore;
        Menu.CursorEntry = Menu.CursorEntry + Menu.PageCapacity - Menu.CursorRow;
        Menu.CursorRow = 1;
      }
    } else if (key == 'E' || key == 'e') {
      ClearPromptLines(Config.PromptColor);
      choice.kind = ChoiceKind::kExit;
    } else if (key == 'T' || key == 't') {
      ClearPromptLines(Config.PromptColor);
      Menu.CursorRow = 1;
      Menu.CursorEntry = 1;
      choice.kind = ChoiceKind::kTop;
    } else if (OfferedKey(key) >= 0) {
      choice = {ChoiceKind::kKey, OfferedKey(key)};
    } else {
      const int entry = NumberEntry(key);
      if (entry != 0) choice = {ChoiceKind::kEntry, entry};
      // The number entry took the bar off its row: put it back.
      Menu.Highlight = true;
    }
  }
  return choice;
}

Choice TypedChoice() {
  const uint8_t prompt = Config.PromptColor;
  if (ListLongerThanOnePage() && LastPageOnScreen()) {
    PrintLn(0, prompt, 0, "Enter your choice, " + KeyWords() + ExitWords() + ",");
    Print(0, prompt, 0, "[T] returns to top of list");
  } else if (!ListLongerThanOnePage()) {
    Print(0, prompt, 0, "Enter your choice, " + KeyWords() + ExitWords() + ": ");
  } else {
    Print(0, prompt, 0, "Enter your choice, [M] for more, " + KeyWords() + ExitWords() + ": ");
  }
  const std::string text = UpperText(InputLine("", 0, 2));
  if (text == "E") return {ChoiceKind::kExit, 0};
  if (text.size() == 1 && OfferedKey(static_cast<uint8_t>(text[0])) >= 0) {
    return {ChoiceKind::kKey, OfferedKey(static_cast<uint8_t>(text[0]))};
  }
  if (text == "M") return EntriesFollowPage() ? Choice{ChoiceKind::kMore, 0} : Choice();
  if (text == "T") return {ChoiceKind::kTop, 0};
  bool converts = false;
  const int entry = EntryFromText(text, &converts);
  if (entry != 0) return {ChoiceKind::kEntry, entry};
  return Choice();
}

MenuEnd MenuLoop() {
  Menu.NewList = true;
  for (;;) {
    if (Menu.NewList) Menu.CursorEntry = 1;
    bool leave = false;
    for (;;) {
      // A page is laid out with one screen length, taken as it starts.
      TakeCallerScreenLength();
      ComputePageCapacity();
      if (Menu.NewList) Menu.CursorRow = 1;
      Menu.Highlight = true;
      if (FirstShown < 1 || FirstShown > N()) FirstShown = 1;
      FitCursorToPage();
      DrawMenuPage();
      NewLine();

      Choice choice;
      do {
        choice = Door.AnsiGraphics ? CursorMenu() : TypedChoice();
      } while (!IsAnswer(choice));

      if (choice.kind == ChoiceKind::kExit) {
        if (Menu.Results) return MenuEnd::kBack;
        if (ConfirmExit()) {
          leave = true;
          break;
        }
      } else if (choice.kind == ChoiceKind::kTop) {
        ReturnToTop();
      } else if (choice.kind == ChoiceKind::kKey) {
        const MenuKeyEnd end = MenuKeys()[static_cast<size_t>(choice.entry)].Run();
        if (end == MenuKeyEnd::kEndLoop) return MenuEnd::kAgain;
        if (end == MenuKeyEnd::kLeave) return MenuEnd::kLeave;
        SamePageAgain();
      } else if (choice.kind == ChoiceKind::kEntry) {
        const std::string name = Catalogue.EntryName[choice.entry];
        if (IsSubCatalogueEntry(name)) {
          const std::string from = LoadedCatalogueName();
          const std::string sub = SubCatalogueName(name);
          LoadCatalogue(sub);
          if (Usage != nullptr) Usage->CatalogueEntered(sub, from, choice.entry);
          Menu.NewList = true;
          Menu.CursorEntry = 1;
          FirstShown = 1;
        } else {
          if (Menu.OpenEntry != nullptr) {
            Menu.OpenEntry(choice.entry);
          } else {
            ShowTopic(name, {TopicFrom::kMenu, LoadedCatalogueName(), choice.entry, name,
                             Description(choice.entry)});
          }
          const int start = FirstShown - Menu.PageCapacity;
          FirstShown = static_cast<uint8_t>(start < 1 ? 1 : start);
          leave = LeaveFlag;
          break;
        }
      }
      // [M]: the next page starts at FirstShown.
    }
    if (leave) return MenuEnd::kLeave;
  }
}

void TopicMenu() {
  MenuLoop();
  LeaveFlag = true;
}
