// The topic menu: numbered pages of the catalogue, the highlight bar for ANSI
// callers and typed choices for the others.
#pragma once

#include <cstdint>

enum class ChoiceKind { kNone, kEntry, kExit, kMore, kTop };
struct Choice {
  ChoiceKind kind = ChoiceKind::kNone;
  int entry = 0;
};

void TopicMenu();
void DrawMenuPage();
void MenuPrompt();
Choice CursorMenu();
int NumberEntry(uint8_t first_key);  // 0 = none
Choice TypedChoice();
void ClearToEol(uint8_t background, uint8_t foreground, uint8_t blink);
