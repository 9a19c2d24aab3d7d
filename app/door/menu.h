// The topic menu: numbered pages of the catalogue, the highlight bar for ANSI
// callers and typed choices for the others.
#pragma once

#include <cstdint>
#include <string>

enum class ChoiceKind { kNone, kEntry, kExit, kMore, kTop, kFind };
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
  // The menu shows a search's results (app/find.h): the header below, [E]
  // goes back without a question.
  bool Results = false;
  std::string Header;
};
extern MenuState Menu;

// How a menu ended: the caller leaves the door, goes back from the results
// with [E], or found new results with F there.
enum class MenuEnd { kLeave, kBack, kFindAgain };

void TopicMenu();
// The menu's loops on the table in Catalogue; TopicMenu runs it for the
// catalogue, the search for its results.
MenuEnd MenuLoop();
void DrawMenuPage();
void MenuPrompt();
Choice CursorMenu();
int NumberEntry(uint8_t first_key);  // 0 = none
Choice TypedChoice();
void ClearToEol(uint8_t background, uint8_t foreground, uint8_t blink);
// Clears the menu's two prompt lines (L-2 and L-1) in the given colour; the
// cursor ends at the start of the second.
void ClearPromptLines(uint8_t foreground);
