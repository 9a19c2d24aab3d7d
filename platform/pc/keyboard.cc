// Stub.
#include "platform/pc/keyboard.h"
namespace pc {
bool KeyPressed() { return false; }
uint8_t ReadKey() { return 0; }
void OpenKeyboard(KeySource, int) {}
void CloseKeyboard() {}
void QueueKeysForTests(const std::string&) {}
void ResetKeyboardForTests() {}
}  // namespace pc
