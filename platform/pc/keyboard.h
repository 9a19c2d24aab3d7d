// The BIOS keyboard of the local console: KeyPressed and ReadKey, where an
// extended key reads as 0 followed by its scan code. Keys come from the host
// terminal (tty target, raw mode, host sequences decoded), from standard
// input when it is a pipe or file that is not the caller's, or from nowhere.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

bool KeyPressed();
uint8_t ReadKey();  // call only after KeyPressed() answered true

enum class KeySource { kNone, kTerminal, kStream };
// Opens the local keyboard on descriptor fd (-1: none).
void OpenKeyboard(KeySource source, int fd);
void CloseKeyboard();
// Test support: queue BIOS key bytes (0 + scan code for extended keys).
void QueueKeysForTests(const std::string& bios_bytes);
void ResetKeyboardForTests();

}  // namespace pc
