// The topic menu: numbered pages of the catalogue, the highlight bar for ANSI
// callers and typed choices for the others.
#pragma once

#include <cstdint>

enum class ChoiceKind { kNone, kEntry, kExit, kMore, kTop };
struct Choice {
  ChoiceKind kind = ChoiceKind::kNone;
  int entry = 0;
};

// The menu's position between pages and choices (one menu at a time).
struct MenuState {
  int PageCapacity = 0;  // S: entries per page plus one
  int PageDrawn = 0;     // entries on the page last drawn, plus one
  int CursorEntry = 1;   // entry under the highlight bar
  int CursorRow = 1;     // list row of the bar, 1 = the first entry row
  bool Highlight = false;  // the bar is to be drawn before the next key
  bool NewList = true;     // the cursor starts again at entry 1, row 1
};
extern MenuState Menu;

void TopicMenu();
void DrawMenuPage();
void MenuPrompt();
Choice CursorMenu();
int NumberEntry(uint8_t first_key);  // 0 = none
Choice TypedChoice();
void ClearToEol(uint8_t background, uint8_t foreground, uint8_t blink);
