// The topic menu.
#include "app/menu.h"

// These functions draw nothing and read no keys; the choices returned are kNone, entry 0.
void TopicMenu() {}
void DrawMenuPage() {}
void MenuPrompt() {}
Choice CursorMenu() { return Choice(); }
int NumberEntry(uint8_t first_key) { return 0; }
Choice TypedChoice() { return Choice(); }
void ClearToEol(uint8_t background, uint8_t foreground, uint8_t blink) {}
