// The topic menu: numbered pages of the catalogue, the highlight bar for ANSI
// callers and typed choices for the others.
#pragma once

#include <cstdint>
#include <string>

// kKey: one of the keys a tool added (entry is its place in the table).
enum class ChoiceKind { kNone, kEntry, kExit, kMore, kTop, kKey };
struct Choice {
  ChoiceKind kind = ChoiceKind::kNone;
  int entry = 0;
};

// What a tool's menu key asks of the menu once it has run.
enum class MenuKeyEnd {
  kPageAgain,  // the page on screen is drawn again
  kLeave,      // the caller leaves the door
  kEndLoop,    // MenuLoop ends with MenuEnd::kAgain (the listing it shows is replaced)
};

// A key a tool adds to the menu pages; the start-up wires them in (the
// caller's search adds F). The prompts name the keys on offer.
struct MenuKey {
  char Key = 0;                    // an upper-case letter; typed in either case
  const char* Words = "";          // how the prompts name it: "[F] to find"
  bool (*Offered)() = nullptr;     // whether the key is on offer now
  MenuKeyEnd (*Run)() = nullptr;   // what it does
};
// Adds a key to the menu, or replaces the one with the same letter.
void AddMenuKey(const MenuKey& key);

// The menu's position between pages and choices (one menu at a time).
struct MenuState {
  int PageCapacity = 0;  // S: entries per page plus one
  int PageDrawn = 0;     // entries on the page last drawn, plus one
  int CursorEntry = 1;   // entry under the highlight bar
  int CursorRow = 1;     // list row of the bar, 1 = the first entry row
  bool Highlight = false;  // the bar is to be drawn before the next key
  bool NewList = true;     // the cursor starts again at entry 1, row 1
  // The menu shows a tool's results instead of a catalogue: the header
  // below, [E] goes back without a question, and a topic chosen is opened
  // by OpenEntry (with its entry number) instead of the viewer.
  bool Results = false;
  std::string Header;
  void (*OpenEntry)(int entry) = nullptr;
};
extern MenuState Menu;

// How a menu ended: the caller leaves the door, goes back from the results
// with [E], or a tool's key replaced the results (MenuKeyEnd::kEndLoop).
enum class MenuEnd { kLeave, kBack, kAgain };

void TopicMenu();
// The menu's loops on the table in Catalogue; TopicMenu runs it for the
// catalogue, a tool for its results.
MenuEnd MenuLoop();
void DrawMenuPage();
void MenuPrompt();
Choice CursorMenu();
int NumberEntry(uint8_t first_key);  // 0 = none
Choice TypedChoice();
// Clears the menu's two prompt lines (L-2 and L-1) in the given colour; the
// cursor ends at the start of the second.
void ClearPromptLines(uint8_t foreground);
